#pragma once
// The local time zone, as the C library keeps it (TZ governs, as everywhere in
// Sablo), said in iCalendar's terms: which instant a local date and time is,
// and the zone's VTIMEZONE over the years an iCalendar text covers.

#include "core/DateTime.h"
#include "ical/ICal.h"

#include <ctime>
#include <string>

struct LocalInstant {
    // RFC 5545's reading of a local time: the first of a time the clock shows
    // twice (autumn), and a time the clock skips (spring) read with the offset
    // in force before the skip.
    std::time_t start = 0;
    // When a clock showing local time first reaches it, which is when Sablo's
    // alarm watch rings: the first of a repeated time, the end of a skip.
    std::time_t ring = 0;
};
LocalInstant ResolveLocalTime(const CalendarFields& local);

// The IANA name of the local time zone: $TZ, /etc/timezone, the /etc/localtime
// link; "UTC" when none is known.
std::string LocalTimeZoneName();

// The VTIMEZONE of the local zone under the name tzid. Every change of the
// offset from a day before 'from' to the end of this year (or of the year of
// 'from', when later) is an observance of its own, so a time of 1995 gets the
// offset of 1995, not today's rules moved back; from the next year on, the
// zone's yearly rule, when its changes follow one (the n-th or last weekday of
// a month, the same for ten years); otherwise every change up to the year
// after 'until' (2200 at most), then the last offset.
ICalComponent LocalTimeZone(const std::string& tzid, std::time_t from, std::time_t until);
