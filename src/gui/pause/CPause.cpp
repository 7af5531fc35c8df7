/*
 * Shows the pause dialog and turns its answer into the global pause state. The constructor binds
 * the controls, limits the spin to 1..24 and preselects pausing without a reminder. OnOK runs
 * ReadHours on the hour field before it writes g_pauseReminderTime and g_pauseReminderHours.
 * PauseCommand either lifts a running pause or runs the dialog, and it pauses only when the dialog
 * returns non-zero.
 */
#include "gui/pause/CPause.h"

#include "alarm/AlarmWatch.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "res/Strings.h"
#include "gui/widgets/UpDownControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CPause::CPause(Platform& platform, QWidget* parent) : ResourceDialog(IDD, parent), m_platform(platform)
{
    m_hoursEdit = control<QLineEdit>(IDC_HOURS);
    m_spin = control<UpDownControl>(IDC_HOURS_SPIN);
    m_without = control<QRadioButton>(IDC_WITHOUT_REMINDER);
    m_with = control<QRadioButton>(IDC_WITH_REMINDER);

    if (m_spin) {
        m_spin->setRange(kLowestHours, kHighestHours);
        m_spin->setPosition(1);
    }
    // The field gets m_hours (1) only when it starts empty, so text already in the field stays.
    if (m_hoursEdit && m_hoursEdit->text().isEmpty())
        m_hoursEdit->setText(QString::number(m_hours));
    if (m_without)
        m_without->setChecked(true);

    if (auto* ok = control<QPushButton>(IDOK))
        connect(ok, &QPushButton::clicked, this, &CPause::OnOK);
    if (auto* cancel = control<QPushButton>(IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CPause::ReadHours()
{
    if (!m_hoursEdit)
        return true;
    bool whole = false;
    // toInt reports failure through whole, so "abc" or "2.5" get the first message, while "30"
    // parses but falls outside 1..24 and gets the range message.
    const int value = m_hoursEdit->text().trimmed().toInt(&whole);
    std::string message;
    if (!whole)
        message = LoadString(61712);
    else if (value < kLowestHours || value > kHighestHours)
        message = FormatString(61714, std::to_string(int(kLowestHours)), std::to_string(int(kHighestHours)));
    if (!message.empty()) {
        m_platform.messageBox(message, "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
        m_hoursEdit->setFocus();
        m_hoursEdit->selectAll();
        return false;
    }
    // m_hours changes only on a valid read, so hours() keeps the last good value.
    m_hours = value;
    return true;
}

void CPause::OnOK()
{
    if (!ReadHours())
        return;
    if (m_with && m_with->isChecked()) {
        // For example, 3 hours puts the reminder 10800 seconds after now.
        g_pauseReminderTime = m_platform.now() + std::time_t(m_hours) * 3600;
        g_pauseReminderHours = m_hours;
    } else {
        g_pauseReminderTime = NoPauseReminderTime();
    }
    done(IDOK);
}

void PauseCommand(Platform& platform, QWidget* owner)
{
    // While paused, the command clears the reminder time and ends the pause without showing the
    // dialog.
    if (g_paused) {
        g_pauseReminderTime = 0;
        g_paused = false;
        return;
    }
    CPause dialog(platform, owner);
    // Cancel returns 0 and leaves g_paused false, while OnOK's done(IDOK) sets it true.
    g_paused = dialog.exec() != 0;
}
