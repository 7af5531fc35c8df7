/*
 * Checks the preview pane on a bare parent widget driven by a fake platform: its own animation
 * cycle, the paused frame, stopping and restarting as it is hidden and shown, the single timer it
 * owns, and what it paints. SetUp resets the globals and settings and then sets IconeAnimee and
 * SonnerieHeure to 1 before the pane is built, so both the animation and the chime indicator start
 * switched on. Tests call OnTimer directly to step frames, or advance the fake clock so the pane's
 * own timer does it.
 */
#include "gui/properties/CPreviewWnd.h"
#include "alarm/Chime.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        IconeAnimee = 1;
        SonnerieHeure = 1;
        sheet.resize(200, 200);
        // The pane is a child of sheet, so closing or destroying the sheet takes the pane and its
        // timer with it.
        preview = new CPreviewWnd(platform, &sheet);
        preview->setGeometry(125, 25, 50, 125);
    }

    // Grabs the whole pane and crops r, given in the pane's own coordinates, so two grabs can be
    // compared pixel for pixel.
    QImage Area(const QRect& r) { return preview->grab().toImage().copy(r); }

    FakePlatform platform;
    QWidget sheet;
    CPreviewWnd* preview = nullptr;
};

// Both areas lie inside the 50 by 125 pane set in SetUp; frames are drawn in the first, the chime
// indicator in the second.
const QRect kIconArea(10, 70, 32, 32);
const QRect kChimeArea(15, 20, 32, 32);

TEST_F(PreviewTest, AnimatesItsOwnCycleFromFrameTwoWhenShown)
{
    sheet.show();
    EXPECT_TRUE(preview->ticking());
    EXPECT_EQ(preview->frameCounter(), 2);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        preview->OnTimer();
        frames.push_back(preview->currentIcon());
    }
    EXPECT_EQ(frames, (std::vector<int>{196, 128, 168, 159, 158, 283}));
    EXPECT_EQ(g_iconFrame, 1);

    g_paused = true;
    preview->OnTimer();
    EXPECT_EQ(preview->currentIcon(), IconPaused);

    // Hidden, it stops; shown again, the cycle starts again at frame 2.
    preview->hide();
    EXPECT_FALSE(preview->ticking());
    preview->show();
    EXPECT_TRUE(preview->ticking());
    EXPECT_EQ(preview->frameCounter(), 2);

    // The pane's own timer moves the animation, one step every 750 ms.
    g_paused = false;
    ASSERT_EQ(platform.timers().size(), 1u) << "one timer, however often the pane was shown";
    EXPECT_EQ(platform.timers()[0].periodMs, CPreviewWnd::kTickMs);
    // With a 750 ms period, 749 ms leaves the counter at 2; the 750th ms fires one tick, which
    // shows the first frame of the cycle.
    platform.advanceMs(749);
    EXPECT_EQ(preview->frameCounter(), 2);
    platform.advanceMs(1);
    EXPECT_EQ(preview->currentIcon(), 196);
    platform.advanceMs(750);
    EXPECT_EQ(preview->currentIcon(), 128);

    // Closed with its sheet, it leaves no timer behind.
    sheet.close();
    EXPECT_TRUE(platform.timers().empty());
}

TEST_F(PreviewTest, PaintsTheFrameAndTheChimeIndicator)
{
    sheet.show();
    preview->OnTimer(); // 196
    const QImage frameA = Area(kIconArea);
    const QImage chimeOn = Area(kChimeArea);
    preview->OnTimer(); // 128
    EXPECT_NE(Area(kIconArea), frameA) << "a new frame is drawn at (10, 70)";
    EXPECT_EQ(Area(kChimeArea), chimeOn);

    SonnerieHeure = 0;
    preview->OnTimer();
    EXPECT_NE(Area(kChimeArea), chimeOn) << "the indicator follows the hourly chime setting";

    // Outside both icons the pane shows the sheet's background.
    const QImage whole = preview->grab().toImage();
    // (2, 2) and (45, 120) fall outside both icon areas.
    EXPECT_EQ(whole.pixelColor(2, 2), sheet.palette().color(QPalette::Window));
    EXPECT_EQ(whole.pixelColor(45, 120), sheet.palette().color(QPalette::Window));
}

} // namespace
