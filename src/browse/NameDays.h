#pragma once
// The name days: the first names of a day, with its public-holiday remark, and
// the search for the days of a first name, from the files beside the program.

#include <QLocale>

#include <ctime>
#include <functional>
#include <string>

class Platform;
class QObject;

// The first names of the local day of t from "Fetes.dat" (section: the month's
// name in the locale's words, key: the day of the month), followed by
// " (jour férié)" when "Fériés.dat" holds the same text for that day, or by
// " (jour férié : <holiday>)" when it holds another. The holiday file's year is
// not consulted here.
std::string FillDay(const Platform& platform, std::time_t t, const QLocale& locale);

// The long date of the local day of t in the locale's words: "lundi 6 juin 2005".
std::string LongDateText(std::time_t t, const QLocale& locale);

// Looks the first name up in every entry of "Fetes.dat", month by month from
// January, days 1 to 31: blanks removed, upper-cased by the locale, found
// anywhere in the upper-cased entry. Each matching entry gets its own box
// ("Se fête le 26 juillet", captioned with the entry as written); no match gets
// the "Pas de réponse pour ..." box. A name of blanks only asks nothing.
void FindFirstName(Platform& platform, const std::string& firstName, const QLocale& locale,
                   QObject* owner = nullptr);

// Runs the name-day window modally.
using RunNameDayWindowFn = std::function<void()>;

// The daily name-day popup, run first in every tick of the alarm watch with the
// local day of the month, hour and minute and the user's locale name. It opens
// the window when, tested in this order, the option is on (g_fetesActives), the
// locale is French, no popup came today (g_lastNameDay), no name-day window is
// open (g_nameDayOpen), the hour is at least that of g_heureFete and the minute
// at least its minute (two separate comparisons: set for 09:30, a start at
// 10:15 waits until 10:30). The window runs with g_nameDayOpen set; then the day
// is remembered.
void DailyNameDayCheck(int day, int hour, int minute, const std::string& localeName,
                       const RunNameDayWindowFn& runWindow);
