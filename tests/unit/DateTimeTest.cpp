/*
 * DateTime keeps m_dt as a count of days with the time of day as a fraction, and dayOfWeek runs
 * from 1 for Sunday to 7 for Saturday. The fields must come back from m_dt unchanged, and a time_t
 * must survive a trip through local time.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, KnownDaysAndWeekdays)
{
    // The fraction is the hour over 24: 09:00 gives .375, 12:00 .5, 18:00 .75.
    struct Case { int y, m, d, h, mi; double value; int dow; } cases[] = {
        {1899, 12, 30, 0, 0, 0.0, 7},        // day 0, a Saturday
        {1899, 12, 31, 0, 0, 1.0, 1},
        {2005, 3, 13, 9, 0, 38424.375, 1},   // a Sunday
        {2005, 3, 12, 12, 0, 38423.5, 7},
        {2004, 2, 29, 18, 0, 38046.75, 1},
    };
    for (const auto& c : cases) {
        DateTime v = DateTime::fromFields(c.y, c.m, c.d, c.h, c.mi);
        EXPECT_DOUBLE_EQ(v.m_dt, c.value) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v.dayOfWeek(), c.dow);
        EXPECT_EQ(v.year(), c.y);
        EXPECT_EQ(v.month(), c.m);
        EXPECT_EQ(v.day(), c.d);
        EXPECT_EQ(v.hour(), c.h);
        EXPECT_EQ(v.minute(), c.mi);
    }
}

TEST(DateTime, LocalTimeRoundTripAcrossSummerTime)
{
    // TZ is pinned to Europe/Paris: 2005-03-27 01:30 UTC is 03:30 local (summer time).
    std::time_t t = 1111887000;
    // toTime must give back the same seconds after the trip through local fields.
    DateTime v = DateTime::fromTime(t);
    EXPECT_EQ(v.toIso(), "2005-03-27 03:30:00");
    EXPECT_EQ(v.toTime(), t);
}
