/*
 * Checks ChimeTick and ChimesDue on a FakePlatform whose clock each test sets: how many blocking
 * "Carillon.wav" sounds a moment of the hour brings under SonnerieHeure, DemiHeure and QuartHeure,
 * a beep for each chime that cannot play, and the tray icon through its fixed, animated and paused
 * states. NextPreviewIcon is checked apart, with a counter of its own that leaves g_iconFrame
 * alone. SetUp resets globals and settings before each test, so every test starts with the three
 * chime settings and IconeAnimee at 0.
 */
#include "alarm/Chime.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "core/DateTime.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Always the same day, so only the time of day changes between cases.
std::time_t At(int hour, int minute, int second)
{
    return DateTime::fromFields(2026, 6, 15, hour, minute, second).toTime();
}

class ChimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        chimeSoundPath = "Carillon.wav";
        IconeAnimee = 0;
        SonnerieHeure = DemiHeure = QuartHeure = 0;
    }

    // Counts the recorded calls that begin with "trayModify|"; rfind at position 0 is a prefix
    // test.
    int TrayModifies() const
    {
        return int(std::count_if(platform.calls.begin(), platform.calls.end(),
                                 [](const std::string& c) { return c.rfind("trayModify|", 0) == 0; }));
    }

    // Shared fake for the tests that do not build their own.
    FakePlatform platform;
};

TEST_F(ChimeTest, ChimesByTimeAndSettings)
{
    // Chimes come only in the first two seconds of a due minute: at 10:00:00 with all three
    // settings on, the hour, half and quarter each chime (3); at 10:00:02 none does. At 10:30:01
    // only the half and quarter are due (2), and at 10:45 only the quarter (1).
    struct Case {
        int hourly, half, quarter;
        int hour, minute, second;
        int chimes;
    } cases[] = {
        {1, 0, 0, 10, 0, 0, 1},  {1, 0, 0, 10, 0, 1, 1},  {1, 0, 0, 10, 0, 2, 0},
        {1, 0, 0, 10, 30, 0, 0}, {1, 0, 0, 9, 59, 59, 0},
        {1, 1, 0, 10, 0, 0, 2},  {1, 1, 0, 10, 0, 1, 2},  {1, 1, 0, 10, 0, 2, 0},
        {1, 1, 0, 10, 30, 0, 1}, {1, 1, 0, 10, 15, 0, 0},
        {1, 1, 1, 10, 0, 0, 3},  {1, 1, 1, 10, 0, 2, 0},  {1, 1, 1, 10, 30, 1, 2},
        {1, 1, 1, 10, 45, 0, 1}, {1, 1, 1, 10, 46, 0, 0},
        {0, 0, 1, 0, 15, 1, 1},  {0, 1, 0, 23, 30, 0, 1}, {0, 1, 0, 23, 15, 0, 0},
        {0, 0, 0, 10, 0, 0, 0},  {0, 0, 0, 10, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hourly << c.half << c.quarter << " at " << c.hour << ":"
                                        << c.minute << ":" << c.second);
        SonnerieHeure = c.hourly;
        DemiHeure = c.half;
        QuartHeure = c.quarter;
        // A fresh fake per case, so sounds from earlier cases are not counted.
        FakePlatform fake;
        fake.setNow(At(c.hour, c.minute, c.second));
        ChimeTick(fake);
        ASSERT_EQ(int(fake.sounds().size()), c.chimes);
        for (const auto& sound : fake.sounds()) {
            EXPECT_EQ(sound.name, "Carillon.wav");
            EXPECT_TRUE(sound.blocking);
        }
        // ChimesDue must give the same count from the minute and second alone.
        EXPECT_EQ(ChimesDue(c.minute, c.second), c.chimes);
    }
}

TEST_F(ChimeTest, EachChimeThatCannotPlayBeeps)
{
    // At 10:00:00 with all three on, three chimes are due, and each failed sound becomes one beep.
    SonnerieHeure = DemiHeure = QuartHeure = 1;
    platform.setSoundWorks(false);
    platform.setNow(At(10, 0, 0));
    ChimeTick(platform);
    EXPECT_EQ(platform.beeps(), 3);
}

TEST_F(ChimeTest, PausedStillChimes)
{
    SonnerieHeure = 1;
    g_paused = true;
    IconeAnimee = 1;
    platform.setNow(At(10, 0, 1));
    // With g_paused set, the chime still plays, and both the platform icon and g_trayIcon become
    // IconPaused.
    ASSERT_TRUE(platform.trayAdd(128, "Sablo"));
    ChimeTick(platform);
    EXPECT_EQ(platform.sounds().size(), 1u);
    EXPECT_EQ(platform.trayIcon(), IconPaused);
    EXPECT_EQ(g_trayIcon, IconPaused);
}

TEST_F(ChimeTest, TrayIconFrames)
{
    platform.setNow(At(10, 7, 3));
    ASSERT_TRUE(platform.trayAdd(128, "Sablo"));
    // Matches the icon given to trayAdd, so the first tick's change to IconFixed is the only
    // modify.
    g_trayIcon = 128;

    // Fixed icon: one modify, then none while it stays the same.
    for (int i = 0; i < 5; ++i)
        ChimeTick(platform);
    EXPECT_EQ(platform.trayIcon(), IconFixed);
    EXPECT_EQ(TrayModifies(), 1);
    EXPECT_EQ(platform.trayTip(), "Sablo\nMenu : clic\nCréer Note : dblClic\nListe : clic-droit");
    EXPECT_EQ(g_iconFrame, 1) << "the frame counter moves only while animating";

    // Animated: the first animated frame is number 2.
    IconeAnimee = 1;
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        ChimeTick(platform);
        frames.push_back(platform.trayIcon());
    }
    // The cycle is six frames long, so the seventh and eighth values repeat the first two.
    EXPECT_EQ(frames, (std::vector<int>{283, 196, 128, 195, 159, 158, 283, 196}));
    EXPECT_EQ(TrayModifies(), 1 + 8);

    // Paused: the pause icon whatever the animation, sent once.
    g_paused = true;
    for (int i = 0; i < 4; ++i)
        ChimeTick(platform);
    EXPECT_EQ(platform.trayIcon(), IconPaused);
    EXPECT_EQ(TrayModifies(), 1 + 8 + 1);

    // Resumed: the animation goes on where it stopped.
    g_paused = false;
    // The last animated frame was 196; the frame after it in the cycle, 128, comes next.
    ChimeTick(platform);
    EXPECT_EQ(platform.trayIcon(), 128);
}

TEST_F(ChimeTest, PreviewCycleHasItsOwnCounterAndLastFrame)
{
    IconeAnimee = 1;
    // From counter 2 the preview gives the cycle from its second frame, with one frame unlike the
    // tray cycle.
    int counter = 2; // as set when the preview is shown
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i)
        frames.push_back(NextPreviewIcon(counter));
    EXPECT_EQ(frames, (std::vector<int>{196, 128, 168, 159, 158, 283, 196}));
    EXPECT_EQ(g_iconFrame, 1) << "the tray counter is not touched";

    // Animation off gives IconFixed; g_paused wins over animation and gives IconPaused.
    IconeAnimee = 0;
    EXPECT_EQ(NextPreviewIcon(counter), IconFixed);
    g_paused = true;
    IconeAnimee = 1;
    EXPECT_EQ(NextPreviewIcon(counter), IconPaused);
}

} // namespace
