// The platform contract: timers and the clipboard behave alike on the fake and on Qt.
// Runs offscreen with the window tests, and on a real X server in e2e/test_x11_platform.sh.

#include "PlatformContract.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// --- timers --------------------------------------------------------------------------------

// The alarm watch: its tick opens a note window, ticks go on inside that window's loop, and
// one of them (after the help button) opens a second window inside the first. Every other
// timer runs in those loops too.
TEST_P(PlatformContract, TimerProcedureIsReenteredFromTheModalLoopsItOpens)
{
    int depth = 0, maxDepth = 0;
    int callsAt[4] = {}; // calls at depth 1, 2 and 3
    bool outerOpened = false, innerOpened = false, outerReturned = false;
    int otherInsideLoops = 0;
    const int id = platform().setTimer(40, [&] {
        maxDepth = std::max(maxDepth, ++depth);
        ++callsAt[std::min(depth, 3)];
        if (!outerOpened) {
            outerOpened = true;
            driver().runModalLoop(600);
            outerReturned = true;
        } else if (depth == 2 && !innerOpened) {
            innerOpened = true;
            driver().runModalLoop(200);
        }
        --depth;
    });
    ASSERT_NE(id, 0);
    ASSERT_NE(platform().setTimer(30, [&] {
        if (depth > 0)
            ++otherInsideLoops;
    }), 0);
    driver().runLoop(900);

    EXPECT_TRUE(outerReturned);
    EXPECT_EQ(maxDepth, 3) << "re-entered from its own loop, and again from the loop of the re-entered call";
    EXPECT_GE(callsAt[2], 2) << "ticks inside the loop the first call opened";
    EXPECT_GE(callsAt[3], 2) << "ticks inside the loop the re-entered call opened";
    EXPECT_GE(otherInsideLoops, 2) << "another timer inside those loops";
    EXPECT_GE(callsAt[1], 2) << "and the timer goes on once the loops are closed";
}

// The tray's single-click wait: a timer stopped by its own procedure, which then shows the
// menu (a loop), runs once. Stopped with a zero period instead, it can be started again.
TEST_P(PlatformContract, TimerStoppedByItsOwnProcedureRunsOnce)
{
    int killedCalls = 0, stoppedCalls = 0;
    int killed = 0, stopped = 0;
    killed = platform().setTimer(30, [&] {
        ++killedCalls;
        platform().killTimer(killed);
        driver().runModalLoop(200);
    });
    stopped = platform().setTimer(30, [&] {
        ++stoppedCalls;
        platform().setTimerInterval(stopped, 0);
        driver().runModalLoop(200);
    });
    ASSERT_NE(killed, 0);
    ASSERT_NE(stopped, 0);
    driver().runLoop(500);
    EXPECT_EQ(killedCalls, 1);
    EXPECT_EQ(stoppedCalls, 1);

    platform().setTimerInterval(killed, 30); // a killed timer is gone for good
    platform().killTimer(killed);
    platform().setTimerInterval(stopped, 30);
    driver().runLoop(200);
    EXPECT_EQ(killedCalls, 1);
    EXPECT_GE(stoppedCalls, 2);
}

// The preview pane closed while a procedure waits in a loop: a timer killed from another
// procedure is never called again, and its own call in progress comes back unharmed.
TEST_P(PlatformContract, TimerKilledWhileItsProcedureWaitsInALoopIsNotCalledAgain)
{
    int calls = 0, callsAfterKill = 0;
    bool killedIt = false, returned = false;
    const std::string kept = "the procedure's own state, used after its loop";
    std::string seenAfter;
    int victim = 0, killer = 0;
    victim = platform().setTimer(40, [&, kept] {
        ++calls;
        if (killedIt)
            ++callsAfterKill;
        if (calls == 1) {
            driver().runModalLoop(500);
            seenAfter = kept;
            returned = true;
        }
    });
    killer = platform().setTimer(150, [&] {
        platform().killTimer(victim);
        killedIt = true;
        platform().killTimer(killer);
    });
    driver().runLoop(700);
    EXPECT_TRUE(killedIt);
    EXPECT_TRUE(returned);
    EXPECT_EQ(seenAfter, kept);
    EXPECT_GE(calls, 2) << "re-entered before it was killed";
    EXPECT_EQ(callsAfterKill, 0);
}

// A blocking chime: nothing runs while the thread is blocked; afterwards a timer that fell due
// runs once, late, and then keeps its period from that moment (the missed ones are dropped).
TEST_P(PlatformContract, BlockedThreadRunsNothingThenEachLateTimerOnce)
{
    std::vector<std::int64_t> at, other;
    platform().setTimer(100, [&] {
        at.push_back(platform().nowMs());
        if (at.size() == 1)
            driver().blockThread(450);
    });
    platform().setTimer(30, [&] { other.push_back(platform().nowMs()); });
    driver().runLoop(800);

    ASSERT_GE(at.size(), 3u);
    EXPECT_GE(at[1] - at[0], 450);
    EXPECT_GE(at[2] - at[1], 50) << "one late call, not a burst of the missed ones";
    EXPECT_LE(at.size(), 5u);
    for (std::int64_t t : other)
        EXPECT_FALSE(t > at[0] && t < at[0] + 450) << "another timer ran while the thread was blocked";
}

// The chime re-plans its own timer from its procedure: the next call comes one new period later.
TEST_P(PlatformContract, ProcedureChangingItsOwnPeriod)
{
    std::vector<std::int64_t> at;
    int id = 0;
    id = platform().setTimer(30, [&] {
        at.push_back(platform().nowMs());
        if (at.size() == 1)
            platform().setTimerInterval(id, 300);
    });
    driver().runLoop(500);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[1] - at[0], 290);
}

// Periods below 10 ms get 10 ms: a zero period must not spin the thread.
TEST_P(PlatformContract, ShortPeriodsAreRaisedToTenMilliseconds)
{
    for (int period : {0, 1, 50}) {
        SCOPED_TRACE(period);
        int calls = 0;
        const int id = platform().setTimer(period, [&] { ++calls; });
        ASSERT_NE(id, 0);
        driver().runLoop(300);
        platform().killTimer(id);
        EXPECT_GE(calls, 1);
        EXPECT_LE(calls, 300 / std::max(period, 10));
    }
}

// --- clipboard -----------------------------------------------------------------------------

TEST_P(PlatformContract, ClipboardGivesBackWhatWasCopied)
{
    const std::string texts[] = {
        "moi@exemple.fr",
        "",
        "Réunion à 9 h\r\nsalle B — ½ € \xF0\x9F\x98\x80", // CR LF, Latin-1, beyond the BMP
        std::string(255, 'x'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform().setClipboardText(text), 0);
        EXPECT_EQ(platform().clipboardText(), text);
    }
}

TEST_P(PlatformContract, ClipboardReadsWhatAnotherProgramPutThere)
{
    driver().putTextFromOutside("Texte d'ailleurs, accentué");
    EXPECT_EQ(platform().clipboardText(), "Texte d'ailleurs, accentué");
    driver().putImageFromOutside();
    EXPECT_EQ(platform().clipboardText(), std::nullopt) << "an image is no text";
}

SABLO_ON_BOTH_PLATFORMS(PlatformContract);

} // namespace
