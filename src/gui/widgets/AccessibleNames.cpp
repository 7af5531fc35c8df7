/*
 * Builds the names screen readers speak. AccessibleText cuts a caption down to its spoken words.
 * SetAccessibleName puts a name on a control and on the child widgets that take focus inside
 * composite controls. InstallAccessibleLines registers a factory that reports frames drawn as
 * lines as separators, once per process through a static initialiser.
 */
#include "gui/widgets/AccessibleNames.h"

#include "gui/widgets/DatePicker.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>

QString AccessibleText(const QString& caption)
{
    const qsizetype tab = caption.indexOf(u'\t');
    const QStringView text = QStringView(caption).left(tab < 0 ? caption.size() : tab);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "Sa&ve\tCtrl+S" gives "Save" and "A && B" gives "A & B", because the first "&"
        // is skipped and the character after it is copied.
        if (text[i] == u'&' && ++i == text.size())
            break;   // a lone "&" at the end
        out += text[i];   // the letter after a lone "&", or the second "&" of "&&"
    }
    return out.trimmed();
}

void SetAccessibleName(QWidget* control, const QString& name)
{
    if (!control)
        return;
    control->setAccessibleName(name);
    if (auto* picker = qobject_cast<DatePicker*>(control)) {
        if (picker->checkBox())
            picker->checkBox()->setAccessibleName(name);
        SetAccessibleName(picker->dateEdit(), name);
    } else if (auto* field = qobject_cast<QAbstractSpinBox*>(control)) {
        // Only a direct child line edit is named.
        if (auto* line = field->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            line->setAccessibleName(name);
    } else if (auto* calendar = qobject_cast<QCalendarWidget*>(control)) {
        // The grid of days is what takes the focus.
        if (auto* grid = calendar->findChild<QTableView*>())
            grid->setAccessibleName(name);
    }
}

namespace {

QAccessibleInterface* LineFactory(const QString& className, QObject* object)
{
    // Returning null leaves every other object to Qt's other factories and its default handling.
    if (className == QLatin1String("QFrame"))
        if (auto* frame = qobject_cast<QFrame*>(object))
            if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
                return new QAccessibleWidget(frame, QAccessible::Separator);
    return nullptr;
}

}   // namespace

void InstallAccessibleLines()
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(LineFactory);
        return true;
    }();
}
