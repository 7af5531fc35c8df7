/*
 * Converts between the day-count value and calendar fields through a count of days since
 * 1970-01-01 in each direction. SplitDateTime does the splitting, and every field accessor calls
 * it again on m_dt. fromFields builds the value from fields, and toTime and fromTime cross to
 * std::time_t through the local clock.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdio>

namespace {
// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March so that a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds the division down for negative years, so that each era is a whole 400-year block.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kEpochOffset = 25569; // days from 1899-12-30 to 1970-01-01
} // namespace

CalendarFields SplitDateTime(double dt)
{
    // Negative values count the date backwards but the time forwards (the
    // original representation): -1.25 is 29 Dec 1899 06:00.
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    long long secs = std::llround(frac * 86400.0);
    long long dayNo = static_cast<long long>(whole);
    // Rounding can reach a full day: 0.9999999 gives 86400 seconds, which carries to the next day
    // at 00:00:00. For a negative value the carry moves one day further back.
    if (secs >= 86400) { secs -= 86400; dayNo += dt < 0 ? -1 : 1; }
    CalendarFields f{};
    civilFromDays(dayNo - kEpochOffset, f.year, f.month, f.day);
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>(secs / 60 % 60);
    f.second = static_cast<int>(secs % 60);
    // Day 25569 gives 1970-01-01, w = 4 and dayOfWeek 5 (Thursday), because of the +1 below.
    long long w = (dayNo - kEpochOffset + 4) % 7; // 1970-01-01 was a Thursday (4, Sunday = 0)
    if (w < 0) w += 7;
    f.dayOfWeek = static_cast<int>(w) + 1;
    return f;
}

DateTime DateTime::fromFields(int year, int month, int day, int hour, int minute, int second)
{
    long long dayNo = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset;
    double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // For dates before day 0 the time still counts forward from midnight.
    double v = dayNo >= 0 ? dayNo + time : dayNo - time;
    return DateTime(v);
}

DateTime DateTime::fromTime(std::time_t t)
{
    std::tm tm{};
    // localtime_r is the POSIX reentrant form and fills tm from the local time zone.
    localtime_r(&t, &tm);
    return fromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int DateTime::year() const { return SplitDateTime(m_dt).year; }
int DateTime::month() const { return SplitDateTime(m_dt).month; }
int DateTime::day() const { return SplitDateTime(m_dt).day; }
int DateTime::hour() const { return SplitDateTime(m_dt).hour; }
int DateTime::minute() const { return SplitDateTime(m_dt).minute; }
int DateTime::second() const { return SplitDateTime(m_dt).second; }
int DateTime::dayOfWeek() const { return SplitDateTime(m_dt).dayOfWeek; }

std::time_t DateTime::toTime() const
{
    CalendarFields f = SplitDateTime(m_dt);
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // The -1 lets mktime decide whether DST applies. mktime also normalises any field that is out
    // of range.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

std::string DateTime::toIso() const
{
    CalendarFields f = SplitDateTime(m_dt);
    char buf[40];
    // Forty bytes hold every int year in this format, including a minus sign.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
    return buf;
}
