/*
 * Turns a holiday file into per-day bitmasks for the month calendar, and writes such a file for
 * any year. Reading and writing share one layout: a year section, then one section per month keyed
 * by day number, with sections named from kMonthSections. The movable holidays are placed from
 * EasterSunday.
 */
#include "browse/Holidays.h"

#include "browse/DataFiles.h"
#include "platform/Cp1252.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "settings/SettingsStore.h"

#include <QDate>

#include <algorithm>
#include <map>

std::vector<std::uint32_t> HolidayDayStates(const Platform& platform, int y0, int m0, int n)
{
    // One zero mask per requested month is returned on every early exit; a negative n gives none.
    std::vector<std::uint32_t> masks(static_cast<std::size_t>(std::max(n, 0)), 0u);
    if (m0 < 1 || m0 > 12 || !IsFrenchLocaleName(platform.userLocaleName()))
        return masks;
    const std::string file = DataFilePath(platform, kHolidayFile);
    const int year = GetPrivateProfileInt(platform, "Année", "An", 0, file);
    // With An=2024, a request starting in March 2024 or in December 2023 is served; one starting
    // in December 2024 is not.
    const bool served = (y0 == year && m0 != 12) || (y0 == year - 1 && m0 == 12);
    if (!served)
        return masks;
    for (int i = 0; i < n; ++i) {
        // Wraps past December: m0 = 12 with i = 1 reads the January section.
        const char* section = kMonthSections[(m0 - 1 + i) % 12];
        for (int d = 1; d <= 31; ++d) {
            if (!ReadDataEntry(platform, file, section, d).empty())
                masks[static_cast<std::size_t>(i)] |= std::uint32_t(1) << (d - 1);
        }
    }
    return masks;
}

MonthDay EasterSunday(int year)
{
    // The anonymous Gregorian computus (Meeus, Jones, Butcher).
    const int a = year % 19;
    const int b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2024: h = 4, l = 5 and m = 0, so 123 / 31 gives March and 123 % 31 + 1 gives day 31.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {month, day};
}

std::string HolidayFileText(int year)
{
    const MonthDay easter = EasterSunday(year);
    const QDate sunday(year, easter.month, easter.day);
    std::map<std::pair<int, int>, std::string> days;
    auto add = [&days](int month, int day, const std::string& name) {
        std::string& entry = days[{month, day}];
        entry += entry.empty() ? name : ", " + name;
    };
    auto addDate = [&add](QDate date, const std::string& name) { add(date.month(), date.day(), name); };
    add(1, 1, "Jour de l'an");
    // Easter 2024 falls on March 31, so these three offsets give April 1, May 9 and May 20.
    addDate(sunday.addDays(1), "Lundi de Pâques");
    add(5, 1, "Fête du travail");
    addDate(sunday.addDays(39), "Ascension");
    add(5, 8, "Victoire 1945");
    addDate(sunday.addDays(50), "Lundi de Pentecôte");
    add(7, 14, "Fête nationale");
    add(8, 15, "Assomption");
    add(11, 1, "Toussaint");
    add(11, 11, "Armistice 1918");
    add(12, 25, "Noël");

    std::string text = "[Année]\r\nAn=" + std::to_string(year) + "\r\n";
    for (int month = 1; month <= 12; ++month) {
        text += "\r\n[";
        text += kMonthSections[month - 1];
        text += "]\r\n";
        // The map is ordered by (month, day), so this walks the month's days in ascending order.
        for (auto it = days.lower_bound({month, 0}); it != days.end() && it->first.first == month; ++it)
            text += std::to_string(it->first.second) + "=" + it->second + "\r\n";
    }
    // Every character above is in Windows-1252.
    return Utf8ToCp1252(text).value_or(std::string());
}
