#pragma once
// When the 750 ms chime timer next needs to run.
//
// The chime sounds only in the seconds 0 and 1 of a chiming minute, and with the animation
// off the tray icon changes only when the pause starts or ends. So the timer need not wake
// every 750 ms: it keeps the 750 ms period while the icon is animated and inside a chime
// window (so that the two seconds of the window are ticked exactly as a plain 750 ms timer
// ticks them), and otherwise sleeps until the start of the next chiming minute.
//
// Whoever arms the timer re-plans it after every tick, and at once when a chime setting,
// IconeAnimee or the pause changes. The timer should be a precise one; even so a long sleep
// is aimed a little early (timers may fire a few percent late) and then finished with a
// short one, and no sleep is longer than kMaxChimeSleepMs, so that a wall clock that was
// set or a machine that was suspended (timers count running time only) is noticed soon.

#include <ctime>

constexpr int kChimeTickMs = 750;
constexpr int kMaxChimeSleepMs = 60'000;

// now: whole seconds; msIntoSecond: 0..999, the milliseconds past now.
int NextChimeTimerDelayMs(std::time_t now, int msIntoSecond, bool animating, bool hourly,
                          bool halfHourly, bool quarterHourly);

// The same with the settings in force (SonnerieHeure, DemiHeure, QuartHeure) and the icon
// animated when IconeAnimee is on and the program is not paused.
int NextChimeTimerDelayMs(std::time_t now, int msIntoSecond);
