/*
 * Cuts a note's text for the list cell and for the print title, and formats an alarm as a
 * localized long date with a 24-hour time.
 */
#include "browse/ListTexts.h"

#include <QDate>

std::string_view ListLeadingText(std::string_view text)
{
    return text.substr(0, text.find_first_of("\\?:*\"<>\r"));
}

std::string_view ListPrintTitle(std::string_view text)
{
    return text.substr(0, text.find_first_of("\\/?:*\"<>|\r"));
}

QString ListDateText(const DateTime& alarm, const QLocale& locale)
{
    if (alarm.isZero())
        return {};
    const CalendarFields f = SplitDateTime(alarm.m_dt);
    return locale.toString(QDate(f.year, f.month, f.day), QLocale::LongFormat) +
           QString::asprintf(" %02d:%02d", f.hour, f.minute);
}
