#include "gui/widgets/DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QStyle>

DatePicker::DatePicker(bool withCheckBox, QWidget* parent) : QWidget(parent)
{
    m_edit = new QDateEdit(QDate::currentDate(), this);
    m_edit->setCalendarPopup(true);
    connect(m_edit, &QDateEdit::dateChanged, this, &DatePicker::changed);
    if (withCheckBox) {
        m_check = new QCheckBox(this);
        m_check->setChecked(true);
        connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
            m_edit->setEnabled(on);
            emit changed();
        });
    }
    setFocusProxy(m_edit);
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
