/*
 * Tests the pause dialog CPause. A plain fixture checks the dialog's starting state and its
 * wrapping hours field. A parameterised fixture, run once per language, opens the dialog through
 * PauseCommand and lets a WindowWatch drive one table row's controls where they are drawn. It then
 * checks g_paused, g_pauseReminderTime, g_pauseReminderHours and the messages the fake platform
 * recorded. Each row resets the globals, the recorded messages and the reminder time first, so
 * rows cannot leak into each other.
 */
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
        // A fixed clock keeps every test independent of the real date and time.
        platform.setNow(DateTime::fromFields(2026, 6, 15, 14, 0, 0).toTime());
    }

    static QLineEdit* Hours(CPause& dlg) { return dlg.control<QLineEdit>(CPause::IDC_HOURS); }
    static void Click(CPause& dlg, int id) { QTest::mouseClick(dlg.control<QPushButton>(id), Qt::LeftButton); }

    FakePlatform platform;
};

// The hours range is 1 to 24 and wraps both ways: Up at 24 gives 1, and Down at 1 gives 24.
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

    // The text is set directly, without a keystroke, so the wrap from the top of the range is
    // reached in a single Up.
    Hours(dlg)->setText("24");
    QTest::keyClick(Hours(dlg), Qt::Key_Up);
    EXPECT_EQ(Hours(dlg)->text(), "1");
    QTest::keyClick(Hours(dlg), Qt::Key_Down);
    EXPECT_EQ(Hours(dlg)->text(), "24");
}

} // namespace

// --- every control of the pause dialog, driven where it is drawn, in both languages ---------

#include "res/Strings.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/WindowFixture.h"
#include "../support/WindowWatch.h"

#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// The language parameter comes from LanguageWindowFixture; its english flag chooses the title
// expected in each row.
class PauseDialog : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        // Stops before touching the clock when the base setup has already failed fatally.
        if (HasFatalFailure())
            return;
        platform.setNow(DateTime::fromFields(2026, 6, 15, 14, 0, 0).toTime());
    }
};

// The arrow of the hours' up-down control: the upper one steps up, the lower one down.
QToolButton* Arrow(CPause& dlg, bool up)
{
    // Exactly two arrows are expected. Sorting them by y makes front() the upper, stepping-up
    // arrow whatever the order of the children.
    auto arrows = dlg.control<UpDownControl>(CPause::IDC_HOURS_SPIN)->findChildren<QToolButton*>();
    EXPECT_EQ(arrows.size(), 2);
    std::sort(arrows.begin(), arrows.end(), [](QToolButton* a, QToolButton* b) { return a->y() < b->y(); });
    return up ? arrows.front() : arrows.back();
}

void TypeHours(CPause& dlg, const char* hours)
{
    auto* field = dlg.control<QLineEdit>(CPause::IDC_HOURS);
    ClickWhereDrawn(field);
    // Selecting all and deleting makes the typed text replace the field rather than append to it.
    // An empty hours string therefore leaves the field empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, hours);
}

struct PauseRow {
    const char* effect;
    std::function<void(CPause&)> drive;
    bool paused;
    std::time_t reminderAfter; // seconds from now; -1: the no-reminder date; -2: unchanged
    int hours;                 // g_pauseReminderHours afterwards
    int message;               // the string of the one message shown, 0 for none
};

TEST_P(PauseDialog, EveryControlDoesItsJob)
{
    // Builds a row driver that clicks the control with this id at the place it is drawn.
    const auto click = [](int id) { return [id](CPause& d) { ClickWhereDrawn(d.control(id)); }; };
    const PauseRow rows[] = {
        {"OK: paused without reminder", click(IDOK), true, -1, 1, 0},
        {"Enter: OK", [](CPause& d) { QTest::keyClick(&d, Qt::Key_Return); }, true, -1, 1, 0},
        {"Avec rappel, 3 typed, OK: a reminder in 3 hours",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             TypeHours(d, "3");
             ClickWhereDrawn(d.control(IDOK));
         },
         true, 3 * 3600, 3, 0},
        {"up arrow twice: 3 hours",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             // The field starts at 1, so two Up clicks give 3: a reminder 3 * 3600 seconds after
             // now, and 3 hours kept.
             ClickWhereDrawn(Arrow(d, true));
             ClickWhereDrawn(Arrow(d, true));
             ClickWhereDrawn(d.control(IDOK));
         },
         true, 3 * 3600, 3, 0},
        {"down arrow at 1: wraps to 24",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             // Down at the lowest value, 1, wraps to 24.
             ClickWhereDrawn(Arrow(d, false));
             ClickWhereDrawn(d.control(IDOK));
         },
         true, 24 * 3600, 24, 0},
        {"Up key in the field: 2, Down twice: 24",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             auto* field = d.control<QLineEdit>(CPause::IDC_HOURS);
             ClickWhereDrawn(field);
             // Up gives 2, then two Downs step 2 to 1 to 24.
             QTest::keyClick(field, Qt::Key_Up);
             EXPECT_EQ(field->text(), "2");
             QTest::keyClick(field, Qt::Key_Down);
             QTest::keyClick(field, Qt::Key_Down);
             ClickWhereDrawn(d.control(IDOK));
         },
         true, 24 * 3600, 24, 0},
        {"Sans rappel clicked again: no reminder",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             TypeHours(d, "5");
             // Choosing Sans rappel again discards the typed 5: no reminder is set and the hours
             // stay 1.
             ClickWhereDrawn(d.control(CPause::IDC_WITHOUT_REMINDER));
             ClickWhereDrawn(d.control(IDOK));
         },
         true, -1, 1, 0},
        {"Cancel: not paused, nothing changed",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             TypeHours(d, "9");
             ClickWhereDrawn(d.control(IDCANCEL));
         },
         false, -2, 1, 0},
        {"Escape: not paused", [](CPause& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, -2, 1, 0},
        {"30 hours, OK: the range message, the dialog stays open",
         [](CPause& d) {
             ClickWhereDrawn(d.control(CPause::IDC_WITH_REMINDER));
             TypeHours(d, "30");
             ClickWhereDrawn(d.control(IDOK));
             EXPECT_TRUE(d.isVisible());
             // After a rejected value, focus goes back to the hours field so the user can correct
             // it.
             EXPECT_EQ(d.focusWidget(), d.control(CPause::IDC_HOURS));
         },
         false, -2, 1, 61714},
        {"0 hours, OK: the range message",
         [](CPause& d) {
             // This row expects the range message without first choosing Avec rappel.
             TypeHours(d, "0");
             ClickWhereDrawn(d.control(IDOK));
             EXPECT_TRUE(d.isVisible());
         },
         false, -2, 1, 61714},
        {"no hours, OK: the whole-number message, the dialog stays open",
         [](CPause& d) {
             TypeHours(d, "");
             ClickWhereDrawn(d.control(IDOK));
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.focusWidget(), d.control(CPause::IDC_HOURS));
         },
         false, -2, 1, 61712},
        {"a number too large, OK: the whole-number message",
         [](CPause& d) {
             // A value too large for a whole number gives string 61712 rather than the range
             // message.
             TypeHours(d, "99999999999");
             ClickWhereDrawn(d.control(IDOK));
             EXPECT_TRUE(d.isVisible());
         },
         false, -2, 1, 61712},
    };
    // kBefore is stored before each row so that rows marked -2 can prove the reminder time was
    // left alone.
    constexpr std::time_t kBefore = 12345;
    for (const PauseRow& row : rows) {
        SCOPED_TRACE(row.effect);
        ResetGlobals();
        platform.forgetMessages();
        g_pauseReminderTime = kBefore;
        // The callback runs on each dialog the watch sees. It checks the type and the language's
        // title, then runs the row's driver.
        WindowWatch watch([&](QDialog* d) {
            auto* pause = qobject_cast<CPause*>(d);
            ASSERT_NE(pause, nullptr);
            EXPECT_EQ(pause->windowTitle().toStdString(), english ? "Pause (no more alerts)" : "Pause (plus d'alertes)");
            row.drive(*pause);
        });
        PauseCommand(platform, nullptr);
        // Even in the rows that show a message, the watch sees only the CPause window. The message
        // shows up in platform.messages() instead.
        EXPECT_EQ(watch.seen, std::vector<std::string>{"CPause"});
        EXPECT_EQ(g_paused, row.paused);
        // For example, 3 * 3600 at the fixed 14:00 expects a reminder at 17:00 that day.
        const std::time_t expected = row.reminderAfter == -1   ? NoPauseReminderTime()
                                     : row.reminderAfter == -2 ? kBefore
                                                               : platform.now() + row.reminderAfter;
        EXPECT_EQ(g_pauseReminderTime, expected);
        EXPECT_EQ(g_pauseReminderHours, row.hours);
        if (row.message) {
            ASSERT_EQ(platform.messages().size(), 1u);
            EXPECT_EQ(platform.messages()[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
            // The range message is formatted with the bounds "1" and "24"; the other message is
            // loaded as is.
            EXPECT_EQ(platform.messages()[0].text, row.message == 61714 ? FormatString(61714, "1", "24") : LoadString(61712));
        } else {
            EXPECT_TRUE(platform.messages().empty());
        }
    }
}

// The bool parameter names each instance English or French.
INSTANTIATE_TEST_SUITE_P(Languages, PauseDialog, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
