/*
 * Shows one month calendar in a modal dialog built from template 258. The dialog is enlarged when
 * the calendar's texts need more room, and the calendar gets its day states from HolidayDayStates.
 * RunCalendar opens the dialog with the tray clicks switched off.
 */
#include "gui/calendar/CCalendrier.h"

#include "browse/Holidays.h"
#include "core/Globals.h"
#include "gui/widgets/MonthCalendar.h"
#include "platform/Platform.h"

#include <QShowEvent>

#include <algorithm>

CCalendrier::CCalendrier(Platform& platform, QWidget* parent) : ResourceDialog(IDD, parent), m_platform(platform)
{
    m_calendar = control<MonthCalendar>(IDC_CALENDAR);
    if (!m_calendar)
        return;
    // The template gives the dialog's size; the calendar's texts may need more room.
    const QSize need = m_calendar->sizeHint().expandedTo(m_calendar->minimumSizeHint());
    // The calendar and the dialog grow by the same amount, so the template's margins stay as they
    // are. For example, a need of 300×220 for a 280×220 calendar widens both by 20 pixels.
    if (need.width() > m_calendar->width() || need.height() > m_calendar->height()) {
        const QSize grow(std::max(0, need.width() - m_calendar->width()), std::max(0, need.height() - m_calendar->height()));
        m_calendar->resize(m_calendar->size() + grow);
        setFixedSize(size() + grow);
    }
    m_calendar->setDayStateHandler(
        [this](int y0, int m0, int n) { return HolidayDayStates(m_platform, y0, m0, n); });
}

void CCalendrier::showEvent(QShowEvent* event)
{
    ResourceDialog::showEvent(event);
    // Only a show the program asked for raises and activates the window.
    if (!event->spontaneous()) {
        raise();
        activateWindow();
    }
}

void RunCalendar(Platform& platform, QWidget* owner)
{
    g_trayEnabled = false;
    CCalendrier dialog(platform, owner);
    dialog.exec();
    // The flag is set back after exec returns, however the dialog was closed.
    g_trayEnabled = true;
}
