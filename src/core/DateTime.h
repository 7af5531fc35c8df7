#pragma once
// Date-time value: days since 30 December 1899 00:00 on the local clock
// (integer part = date, fraction = time of day), with a status word.

#include <cstdint>
#include <ctime>
#include <string>

struct DateTime {
    enum Status : int32_t { Valid = 0, Invalid = 1, Null = 2 };

    double m_dt = 0.0;   // 0.0 means "no alarm"
    int32_t m_status = Valid;

    DateTime() = default;
    explicit DateTime(double dt, int32_t status = Valid) : m_dt(dt), m_status(status) {}

    // Local calendar fields -> value. Seconds may be 0..59.
    static DateTime fromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Calendar time (seconds since 1970 UTC) -> local date-time value, whole seconds.
    static DateTime fromTime(std::time_t t);

    bool isZero() const { return m_dt == 0.0; }

    // Calendar fields, rounded to the nearest second.
    int year() const;
    int month() const;       // 1..12
    int day() const;         // 1..31
    int hour() const;
    int minute() const;
    int second() const;
    int dayOfWeek() const;   // 1 = Sunday .. 7 = Saturday

    // Local value -> calendar time (mktime: the local clock decides DST).
    std::time_t toTime() const;
    // "YYYY-MM-DD HH:MM:SS"
    std::string toIso() const;

    static double span(double days, double hours, double minutes, double seconds) {
        return days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    }

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct CalendarFields { int year, month, day, hour, minute, second, dayOfWeek; };
CalendarFields SplitDateTime(double dt);
