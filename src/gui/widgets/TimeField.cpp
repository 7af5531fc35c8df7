#include "gui/widgets/TimeField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

TimeField::TimeField(QWidget* parent) : QTimeEdit(parent)
{
    lineEdit()->installEventFilter(this);
}

bool TimeField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()) {
        // The caret is in place once the press is handled: the part under it is the current one.
        const bool handled = QTimeEdit::eventFilter(watched, event);
        setSelectedSection(currentSection());
        m_movedOn = false;
        return handled;
    }
    return QTimeEdit::eventFilter(watched, event);
}

void TimeField::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool printable = text.size() == 1 && text[0].isPrint() &&
                           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (m_movedOn && printable && !text[0].isDigit() && displayFormat().contains(text[0])) {
        // The separator after a part that was full: the field is there already.
        m_movedOn = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    QTimeEdit::keyPressEvent(event);
    m_movedOn = printable && text[0].isDigit() && currentSection() != before && lineEdit()->hasSelectedText();
}

void TimeField::focusOutEvent(QFocusEvent* event)
{
    m_movedOn = false;
    QTimeEdit::focusOutEvent(event);
}
