#include "gui/widgets/DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QStyle>

DatePicker::DatePicker(bool withCheckBox, QWidget* parent) : QWidget(parent)
{
    // Made in the order they are drawn, so that the Tab key meets the box before the date.
    if (withCheckBox)
        m_check = new QCheckBox(this);
    m_edit = new QDateEdit(QDate::currentDate(), this);
    m_edit->setCalendarPopup(true);
    connect(m_edit, &QDateEdit::dateChanged, this, &DatePicker::changed);
    if (m_check) {
        m_check->setChecked(true);
        connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
            m_edit->setEnabled(on);
            emit changed();
        });
    }
    // The focus comes in on the first part drawn (a label's mnemonic, the Tab key); coming
    // back with Shift+Tab it lands on the date, then the box.
    setFocusProxy(m_check ? static_cast<QWidget*>(m_check) : m_edit);
}

bool DatePicker::hasDate() const
{
    return !m_check || m_check->isChecked();
}

void DatePicker::setHasDate(bool on)
{
    if (m_check)
        m_check->setChecked(on);
}

QDate DatePicker::date() const
{
    return m_edit->date();
}

void DatePicker::setDate(QDate date)
{
    m_edit->setDate(date);
}

void DatePicker::setDisplayFormat(const QString& format)
{
    m_edit->setDisplayFormat(format);
}

QString DatePicker::displayFormat() const
{
    return m_edit->displayFormat();
}

void DatePicker::resizeEvent(QResizeEvent*)
{
    int left = 0;
    if (m_check) {
        int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
        m_check->setGeometry(0, 0, box, height());
        left = box;
    }
    m_edit->setGeometry(left, 0, width() - left, height());
}
