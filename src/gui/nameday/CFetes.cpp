/*
 * Builds the "Fêtes" property page from template 265 and copies the two start-up settings into
 * m_option and m_time. UpdateData keeps both in step with the check box and the time picker, and
 * OnOK writes them when the sheet applies. The picker shows only a time, so the day of the loaded
 * moment is kept in m_date and a changed time is rebuilt on that same day.
 */
#include "gui/nameday/CFetes.h"

#include "core/Globals.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/widgets/DialogBuilder.h"
#include "res/ResourceModule.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>

namespace {


}   // namespace

CFetes::CFetes(Platform& platform, QWidget* parent) : QWidget(parent), m_platform(platform)
{
    m_option = g_fetesActives;
    m_time = g_heureFete;
    // Without the template the page stays empty: it has no title and no controls, and OnOK writes
    // the start-up values unchanged.
    if (const DialogTemplate* t = FindDialog(IDD)) {
        DialogBuilder builder(*t);
        m_title = QString::fromStdString(t->caption);
        DialogControls controls = builder.buildControls(this);
        setMinimumSize(builder.clientSize());
        resize(builder.clientSize());
        m_check = controls.control<QCheckBox>(IDC_OPTION);
        m_picker = controls.control<QTimeEdit>(IDC_TIME);
        m_show = controls.control<QPushButton>(IDC_SHOW);
    }

    if (m_check) {
        m_check->setChecked(m_option != 0);
        connect(m_check, &QCheckBox::clicked, this, [this] {
            UpdateData();
            emit SetModified(true);
        });
    }
    if (m_picker) {
        // The stored moment in local time; only the time shows.
        std::tm local{};
        const std::time_t t = m_time;
        // When localtime_r fails, m_date stays invalid and UpdateData never changes m_time.
        if (localtime_r(&t, &local)) {
            m_date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
            m_picker->setTime(QTime(local.tm_hour, local.tm_min, local.tm_sec));
        }
        connect(m_picker, &QTimeEdit::timeChanged, this, [this] {
            UpdateData();
            emit SetModified(true);
        });
    }
    if (m_show)
        connect(m_show, &QPushButton::clicked, this, &CFetes::OnShowNameDay);
}

QWidget* CFetes::control(int id) const
{
    switch (id) {
    case IDC_OPTION: return m_check;
    case IDC_TIME: return m_picker;
    case IDC_SHOW: return m_show;
    default: return nullptr;
    }
}

void CFetes::UpdateData()
{
    if (m_check)
        m_option = m_check->isChecked() ? 1 : 0;
    if (m_picker && m_date.isValid()) {
        const QTime time = m_picker->time();
        std::tm local{};
        local.tm_year = m_date.year() - 1900;
        local.tm_mon = m_date.month() - 1;
        local.tm_mday = m_date.day();
        local.tm_hour = time.hour();
        local.tm_min = time.minute();
        local.tm_sec = time.second();
        // The value -1 lets mktime decide whether summer time applies on that day, so a picked
        // 18:30 stays 18:30 local time.
        local.tm_isdst = -1;
        m_time = std::mktime(&local);
    }
}

void CFetes::OnOK()
{
    WriteSetting(m_platform, SettingId::FetesActives, (m_check ? m_check->isChecked() : m_option != 0) ? 1 : 0);
    WriteSetting(m_platform, SettingId::HeureFete, static_cast<int>(m_time));
}

bool CFetes::OnApply()
{
    // A page never shown cannot have been changed. Returning true without writing lets the sheet
    // carry on.
    if (!m_shown)
        return true;
    OnOK();
    // The standard apply step runs the OK step again.
    OnOK();
    return true;
}

void CFetes::OnShowNameDay()
{
    // This check comes first so that the page is not hidden and shown again when a name-day window
    // is already open.
    if (g_nameDayOpen)
        return;
    // The page stays hidden while the modal name-day window runs, and shows again once it closes.
    hide();
    OpenNameDayWindow(m_platform, window());
    show();
}

void CFetes::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
}
