#pragma once
// Public holidays: the day states the month calendar asks for, from the holiday
// file of one year, and the text of such a file for any year.

#include <cstdint>
#include <string>
#include <vector>

class Platform;

// The answer to a month calendar's request for the day states of n months that
// start with month m0 (1 to 12) of year y0: one mask per month, bit d - 1 set
// when day d is a holiday. Nothing is bold unless the user's locale is French
// and the request is one the holiday file's year ("An" of section "Année")
// describes: it starts in that year in any month but December, or in December
// of the year before (how the calendar asks when the file's January is shown).
// Each month takes the entries of its section whatever year it belongs to, a
// key for a day the month lacks included. The file is read at every request.
std::vector<std::uint32_t> HolidayDayStates(const Platform& platform, int y0, int m0, int n);

struct MonthDay {
    int month = 0;  // 1 to 12
    int day = 0;
};

// Easter Sunday of a Gregorian year (1583 and later).
MonthDay EasterSunday(int year);

inline constexpr int kFirstHolidayYear = 1583;
inline constexpr int kLastHolidayYear = 9999;

// A holiday file for the year, as shipped beside the program: the eleven French
// public holidays (Easter Monday, Ascension and Whit Monday from the date of
// Easter), in Windows-1252 with CR LF line ends. Two holidays on one day share
// its entry, joined by ", ".
std::string HolidayFileText(int year);
