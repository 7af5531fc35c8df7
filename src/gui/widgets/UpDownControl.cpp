/*
 * Two stacked arrow buttons step a whole number within [lowest, highest], either alone or through
 * a buddy line edit whose text they read and rewrite. Clicks and, when arrow keys are on, the
 * buddy's Up and Down keys all go through step. step reads position, then wraps or clamps.
 * setPosition writes the buddy, tells accessibility clients the new value and emits
 * positionChanged.
 */
#include "gui/widgets/UpDownControl.h"

#include "gui/widgets/UpDownAccessible.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent)
{
    UpDownAccessible::Install();
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // The buttons never take focus, so typing and the arrow keys stay with the buddy.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(6, 6));
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownControl::setBuddy(QLineEdit* buddy)
{
    // The filter moves from the old buddy to the new one. A buddy deleted since then reads as null
    // through QPointer and is skipped.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void UpDownControl::setRange(int lowest, int highest)
{
    m_lowest = std::min(lowest, highest);
    m_highest = std::max(lowest, highest);
    // Swapped bounds are accepted. setRange(10, 0) gives the range 0..10, and a position of 50
    // becomes 10.
    m_position = std::clamp(m_position, m_lowest, m_highest);
}

int UpDownControl::position() const
{
    if (m_buddy) {
        bool ok = false;
        int v = m_buddy->text().trimmed().toInt(&ok);
        // Text that is not a whole number, or is out of range, falls back to the stored position.
        // With range 0..100, "abc" and "200" both give m_position.
        if (ok && v >= m_lowest && v <= m_highest)
            return v;
    }
    return m_position;
}

void UpDownControl::setPosition(int value)
{
    m_position = std::clamp(value, m_lowest, m_highest);
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
    QAccessibleValueChangeEvent changed(this, m_position);
    QAccessible::updateAccessibility(&changed);
    emit positionChanged(m_position);
}

void UpDownControl::step(int delta)
{
    if (!isEnabled())
        return;
    // In 64 bits: the range may span the whole int range.
    long long next = (long long)position() + delta;
    // With range 0..100, position 100 and step +1, next is 101. It becomes 0 when wrapping, else
    // 100.
    if (next > m_highest)
        next = m_wrap ? m_lowest : m_highest;
    else if (next < m_lowest)
        next = m_wrap ? m_highest : m_lowest;
    setPosition(int(next));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && m_arrowKeys && event->type() == QEvent::KeyPress && isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? +1 : -1);
            // Consuming the key keeps the line edit from also handling it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent*)
{
    // An odd height goes to the lower button: height 21 gives 10 and 11.
    int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}
