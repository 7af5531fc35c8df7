#pragma once
// The calendar window: one month calendar in which the public holidays of the
// holiday file beside the program are shown in bold.

#include "gui/widgets/ResourceDialog.h"

class MonthCalendar;
class Platform;

class CCalendrier : public ResourceDialog {
    Q_OBJECT
public:
    enum { IDD = 258, IDC_CALENDAR = 1097 };

    explicit CCalendrier(Platform& platform, QWidget* parent = nullptr);

    MonthCalendar* calendar() const { return m_calendar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Platform& m_platform;
    MonthCalendar* m_calendar = nullptr;
};

// The menu command: the calendar, modally, with the tray clicks ignored meanwhile.
void RunCalendar(Platform& platform, QWidget* owner);
