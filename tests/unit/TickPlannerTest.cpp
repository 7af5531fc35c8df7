#include "alarm/Chime.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "alarm/TickPlanner.h"
#include "core/DateTime.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>

namespace {

// Moment (whole second) -> chimes played by a tick in that second.
using ChimeLog = std::map<std::time_t, int>;

struct Run {
    ChimeLog chimes;
    long wakeUps = 0;
};

// Ticks the chime from 'from' (plus a phase in ms) until 'to' on the fake clock, each tick
// followed by a sleep of next(now, msIntoSecond) stretched by lateNum/lateDen (a late timer).
template <class Next>
Run Simulate(std::time_t from, int phaseMs, std::time_t to, Next next, int lateNum = 1, int lateDen = 1)
{
    FakePlatform platform;
    platform.setNow(from);
    std::int64_t wallMs = std::int64_t(from) * 1000;
    platform.advanceMs(phaseMs);
    wallMs += phaseMs;
    Run run;
    while (wallMs < std::int64_t(to) * 1000) {
        EXPECT_EQ(platform.now(), wallMs / 1000);
        const std::size_t before = platform.sounds().size();
        ChimeTick(platform);
        ++run.wakeUps;
        const int played = int(platform.sounds().size() - before);
        if (played > 0) {
            auto [it, fresh] = run.chimes.emplace(platform.now(), played);
            EXPECT_TRUE(fresh || it->second == played) << "ticks of one second play alike";
        }
        const std::int64_t sleep = std::int64_t(next(platform.now(), int(wallMs % 1000))) * lateNum / lateDen;
        EXPECT_GT(sleep, 0);
        platform.advanceMs(sleep);
        wallMs += sleep;
    }
    return run;
}

class TickPlannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        IconeAnimee = 0;
    }
};

TEST_F(TickPlannerTest, PlannedTicksSoundEveryChimeOfAPlainTimer)
{
    struct Case {
        const char* what;
        int hourly, half, quarter;
        int day, month; // a whole local day; 25 October 2026 has 25 hours
        int phaseMs;
    } cases[] = {
        {"hourly, half and quarter", 1, 1, 1, 15, 6, 300},
        {"hourly", 1, 0, 0, 15, 6, 0},
        {"half-hourly", 0, 1, 0, 15, 6, 740},
        {"quarter-hourly", 0, 0, 1, 15, 6, 512},
        {"all, clocks go back", 1, 1, 1, 25, 10, 130},
        {"all, clocks go forward", 1, 1, 1, 29, 3, 999},
        {"none", 0, 0, 0, 15, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SonnerieHeure = c.hourly;
        DemiHeure = c.half;
        QuartHeure = c.quarter;
        const std::time_t from = DateTime::fromFields(2026, c.month, c.day).toTime();
        const std::time_t to = DateTime::fromFields(2026, c.month, c.day + 1).toTime();
        const auto plain = Simulate(from, c.phaseMs, to, [](std::time_t, int) { return kChimeTickMs; });
        const auto planned = Simulate(from, c.phaseMs, to, [](std::time_t now, int ms) {
            return NextChimeTimerDelayMs(now, ms);
        });
        const auto late = Simulate(from, c.phaseMs, to, [](std::time_t now, int ms) {
            return NextChimeTimerDelayMs(now, ms);
        }, 17, 16);

        const int windows = (c.quarter ? 96 : c.half ? 48 : c.hourly ? 24 : 0) * int(to - from) / 86400;
        EXPECT_EQ(int(plain.chimes.size()), 2 * windows) << "seconds 0 and 1 of every chiming minute";
        EXPECT_EQ(planned.chimes, plain.chimes);
        EXPECT_EQ(late.chimes, plain.chimes) << "timers firing 1/16 late";
        EXPECT_LT(planned.wakeUps * 50, plain.wakeUps);
        std::cout << "[ wake-ups ] " << c.what << ": plain " << plain.wakeUps << ", planned "
                  << planned.wakeUps << ", planned and late " << late.wakeUps << "\n";
    }
}

TEST_F(TickPlannerTest, DelaysAtTheEdgesOfAChimeWindow)
{
    const std::time_t ten = DateTime::fromFields(2026, 6, 15, 10, 0, 0).toTime();
    struct Case {
        std::time_t now;
        int ms;
        bool animating;
        int expected;
    } cases[] = {
        {ten, 0, false, 750},                // in the window
        {ten + 1, 900, false, 750},          // still in it
        {ten - 1, 400, false, 600},          // just before it: exactly to its start
        {ten + 2, 0, false, kMaxChimeSleepMs}, // far from the next hour: a capped sleep
        {ten + 2, 0, true, 750},             // animated icon: the plain period
        {ten - 5, 0, false, (5000 - 50) * 16 / 17}, // aimed early, then finished exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now - ten << " s " << c.ms << " ms");
        EXPECT_EQ(NextChimeTimerDelayMs(c.now, c.ms, c.animating, true, false, false), c.expected);
    }

    // Settings in force: paused stops the animation; no chime at all still wakes for the hour.
    SonnerieHeure = DemiHeure = QuartHeure = 0;
    IconeAnimee = 1;
    EXPECT_EQ(NextChimeTimerDelayMs(ten + 2, 0), kChimeTickMs);
    g_paused = true;
    EXPECT_EQ(NextChimeTimerDelayMs(ten + 3600 - 1, 0), 1000);
    EXPECT_EQ(NextChimeTimerDelayMs(ten, 0), kMaxChimeSleepMs) << "no chime: nothing due in this window";
}

} // namespace
