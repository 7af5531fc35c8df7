#include "alarm/TickPlanner.h"

#include "core/Globals.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Chimes(int minute, bool hourly, bool halfHourly, bool quarterHourly)
{
    return (hourly && minute == 0) || (halfHourly && minute % 30 == 0)
        || (quarterHourly && minute % 15 == 0);
}

int LocalMinute(std::time_t t)
{
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields.tm_min;
}

int LocalSecond(std::time_t t)
{
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields.tm_sec;
}

// A sleep that ends before the target even when the timer fires 1/16 of it late.
constexpr std::int64_t kExactBelowMs = 1000;
constexpr std::int64_t kLateMarginMs = 50;

} // namespace

int NextChimeTimerDelayMs(std::time_t now, int msIntoSecond, bool animating, bool hourly,
                          bool halfHourly, bool quarterHourly)
{
    if (animating)
        return kChimeTickMs;
    msIntoSecond = std::clamp(msIntoSecond, 0, 999);
    const bool anyChime = hourly || halfHourly || quarterHourly;
    const int second = LocalSecond(now);
    if (anyChime && second <= 1 && Chimes(LocalMinute(now), hourly, halfHourly, quarterHourly))
        return kChimeTickMs;

    // Minute by minute on the calendar clock and read back in local time, so that a change
    // of daylight-saving time falls where the local clock puts it. Without any chime the
    // timer only wakes at the full hour (and at the cap below).
    const std::time_t minuteStart = now - second;
    std::time_t target = minuteStart + 60;
    for (int i = 0; i < 60; ++i, target += 60) {
        const int minute = LocalMinute(target);
        if (anyChime ? Chimes(minute, hourly, halfHourly, quarterHourly) : minute == 0)
            break;
    }
    const std::int64_t untilTarget = std::int64_t(target - now) * 1000 - msIntoSecond;
    if (untilTarget <= kExactBelowMs)
        return int(std::max<std::int64_t>(untilTarget, 1));
    const std::int64_t early = (untilTarget - kLateMarginMs) * 16 / 17;
    return int(std::min<std::int64_t>(early, kMaxChimeSleepMs));
}

int NextChimeTimerDelayMs(std::time_t now, int msIntoSecond)
{
    return NextChimeTimerDelayMs(now, msIntoSecond, IconeAnimee != 0 && !g_paused, SonnerieHeure != 0,
                                 DemiHeure != 0, QuartHeure != 0);
}
