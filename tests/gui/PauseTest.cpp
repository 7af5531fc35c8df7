#include "alarm/AlarmWatch.h"
#include "gui/pause/CPause.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "core/DateTime.h"
#include "platform/fake/FakePlatform.h"
#include "gui/widgets/UpDownControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        platform.setNow(DateTime::fromFields(2026, 6, 15, 14, 0, 0).toTime());
    }

    static QLineEdit* Hours(CPause& dlg) { return dlg.control<QLineEdit>(CPause::IDC_HOURS); }
    static void Click(CPause& dlg, int id) { QTest::mouseClick(dlg.control<QPushButton>(id), Qt::LeftButton); }

    FakePlatform platform;
};

TEST_F(PauseTest, StartsWithoutReminderAtOneHourAndTheSpinWraps)
{
    CPause dlg(platform);
    EXPECT_EQ(dlg.windowTitle(), "Pause (plus d'alertes)");
    auto* spin = dlg.control<UpDownControl>(CPause::IDC_HOURS_SPIN);
    ASSERT_TRUE(spin && Hours(dlg));
    EXPECT_EQ(spin->lowest(), 1);
    EXPECT_EQ(spin->highest(), 24);
    EXPECT_EQ(Hours(dlg)->text(), "1");
    EXPECT_TRUE(dlg.control<QRadioButton>(CPause::IDC_WITHOUT_REMINDER)->isChecked());
    EXPECT_FALSE(dlg.control<QRadioButton>(CPause::IDC_WITH_REMINDER)->isChecked());

    Hours(dlg)->setText("24");
    QTest::keyClick(Hours(dlg), Qt::Key_Up);
    EXPECT_EQ(Hours(dlg)->text(), "1");
    QTest::keyClick(Hours(dlg), Qt::Key_Down);
    EXPECT_EQ(Hours(dlg)->text(), "24");
}

TEST_F(PauseTest, BadHourFieldKeepsTheDialogOpen)
{
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"30", "Tapez un nombre entier compris entre 1 et 24."},
        {"0", "Tapez un nombre entier compris entre 1 et 24."},
        {"", "Tapez un nombre entier."},
        {"99999999999", "Tapez un nombre entier."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FakePlatform fake;
        CPause dlg(fake);
        dlg.show();
        dlg.control<QRadioButton>(CPause::IDC_WITH_REMINDER)->setChecked(true);
        Hours(dlg)->setText(c.typed);
        dlg.control<QPushButton>(IDOK)->setFocus();
        Click(dlg, IDOK);
        ASSERT_EQ(fake.messages().size(), 1u);
        EXPECT_EQ(fake.messages()[0].text, c.message);
        EXPECT_EQ(fake.messages()[0].owner, &dlg);
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dlg.focusWidget(), Hours(dlg));
        EXPECT_EQ(g_pauseReminderTime, 0);
        EXPECT_EQ(g_pauseReminderHours, 1);
    }
}

TEST_F(PauseTest, OkSetsTheReminderCancelChangesNothing)
{
    {
        CPause dlg(platform);
        dlg.show();
        dlg.control<QRadioButton>(CPause::IDC_WITH_REMINDER)->setChecked(true);
        Hours(dlg)->setText("3");
        Click(dlg, IDOK);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_NE(dlg.result(), 0);
        EXPECT_EQ(g_pauseReminderTime, platform.now() + 3 * 3600);
        EXPECT_EQ(g_pauseReminderHours, 3);
    }
    {
        CPause dlg(platform);
        dlg.show();
        Hours(dlg)->setText("7");
        Click(dlg, IDOK);
        EXPECT_NE(dlg.result(), 0);
        EXPECT_EQ(g_pauseReminderTime, NoPauseReminderTime());
        EXPECT_EQ(g_pauseReminderHours, 3) << "without reminder the hours are not kept";
    }
    {
        g_pauseReminderTime = 12345;
        CPause dlg(platform);
        dlg.show();
        dlg.control<QRadioButton>(CPause::IDC_WITH_REMINDER)->setChecked(true);
        Hours(dlg)->setText("9");
        Click(dlg, IDCANCEL);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(g_pauseReminderTime, 12345);
        EXPECT_EQ(g_pauseReminderHours, 3);
    }
    EXPECT_TRUE(platform.messages().empty());
}

// Answers the next modal dialog by clicking one of its buttons.
void ClickInNextModal(int buttonId, int* seen)
{
    QTimer::singleShot(0, [buttonId, seen] {
        auto* dlg = qobject_cast<CPause*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        ++*seen;
        QTest::mouseClick(dlg->control<QPushButton>(buttonId), Qt::LeftButton);
    });
}

TEST_F(PauseTest, PauseCommandTogglesThePause)
{
    int dialogs = 0;
    ClickInNextModal(IDCANCEL, &dialogs);
    PauseCommand(platform, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(g_paused) << "Cancel leaves the program running";

    ClickInNextModal(IDOK, &dialogs);
    PauseCommand(platform, nullptr);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(g_paused);
    EXPECT_EQ(g_pauseReminderTime, NoPauseReminderTime());

    // Lifting the pause asks nothing.
    PauseCommand(platform, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(g_paused);
    EXPECT_EQ(g_pauseReminderTime, 0);
    EXPECT_EQ(dialogs, 2);
}

} // namespace
