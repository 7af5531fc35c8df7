// The calendar window: holidays in bold, asked for the way the month calendar
// control asks, in French and in English.
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/widgets/MonthCalendar.h"
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/DataFileFixture.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>

namespace {

// The holiday file describes 2005 only. Each month section's keys are day numbers. May's "5=" has
// an empty value, and the tests expect 5 May not to be bold.
class CalendarTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setUserLocaleName("fr_FR.UTF-8");
        WriteDataFile(dir.path() + QStringLiteral("/Fériés.dat"),
                      "[Année]\nAn=2005\n[janvier]\n1=Jour de l'an\n[février]\n2=Chandeleur\n"
                      "[mai]\n1=Fête du travail\n5=\n8=Victoire 1945\n[décembre]\n28=x\n");
    }

    // Walks every date of the grid, including the days of the neighbouring months shown around the
    // page.
    static std::vector<QDate> BoldDays(MonthCalendar* c)
    {
        std::vector<QDate> bold;
        for (QDate d = c->firstShownDate(); d <= c->lastShownDate(); d = d.addDays(1))
            if (c->isBold(d))
                bold.push_back(d);
        return bold;
    }
};

// Setting the handler asks at once for the page already shown (January 2005), hence the first
// entry {2004, 12, 3}. Each request starts one month before the page and covers 3 months.
TEST_F(CalendarTest, AsksForThreeMonthsFromThePartlyShownPreviousOne)
{
    MonthCalendar calendar;
    calendar.setFirstDayOfWeek(Qt::Monday);
    calendar.setCurrentPage(2005, 1);
    std::vector<std::array<int, 3>> asked;
    calendar.setDayStateHandler([&](int y0, int m0, int n) {
        asked.push_back({y0, m0, n});
        // One mask per month asked, with bit n−1 standing for day n. 1u << 27 marks the 28th of
        // the first month, 1u << 0 the 1st of the second, and 1u << 1 the 2nd of the third.
        return std::vector<std::uint32_t>{1u << 27, 1u << 0, 1u << 1};
    });
    calendar.setCurrentPage(2005, 5);
    calendar.setCurrentPage(2006, 1);
    const std::vector<std::array<int, 3>> expected = {{2004, 12, 3}, {2005, 4, 3}, {2005, 12, 3}};
    EXPECT_EQ(asked, expected);
    // January 2006 starts on a Sunday: the grid shows 26 to 31 December and 1 to 5 February.
    EXPECT_EQ(calendar.firstShownDate(), QDate(2005, 12, 26));
    EXPECT_EQ(BoldDays(&calendar), (std::vector<QDate>{QDate(2005, 12, 28), QDate(2006, 1, 1), QDate(2006, 2, 2)}));
    // A month starting on a Monday still shows a week of the month before.
    calendar.setCurrentPage(2005, 8);
    // 1 August 2005 is a Monday, yet the grid starts on 25 July, a full week earlier.
    EXPECT_EQ(calendar.firstShownDate(), QDate(2005, 7, 25));
}

TEST_F(CalendarTest, HolidaysOfTheFileInBoldAsTheUserPagesThrough)
{
    CCalendrier dlg(platform);
    EXPECT_EQ(dlg.windowTitle(), "Calendrier");
    MonthCalendar* calendar = dlg.calendar();
    ASSERT_TRUE(calendar);
    // Week numbers are ISO ones, which fits the Monday-first weeks of the French locale set in
    // `SetUp`.
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    calendar->setCurrentPage(2004, 12);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(BoldDays(calendar).empty()) << "December 2004 is outside the file's year";

    // These names are the ones Qt gives the navigation buttons inside `QCalendarWidget`. They are
    // used to find and click them where they are drawn.
    auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    ClickWhereDrawn(next);
    EXPECT_EQ(calendar->monthShown(), 1);
    // January 2005 from 27 December: December's and February's shown days take their sections' bits.
    EXPECT_EQ(BoldDays(calendar), (std::vector<QDate>{QDate(2004, 12, 28), QDate(2005, 1, 1), QDate(2005, 2, 2)}));
    for (int i = 0; i < 4; ++i)
        ClickWhereDrawn(next);
    EXPECT_EQ(calendar->monthShown(), 5);
    // 5 May is not bold: its entry in the file is empty.
    EXPECT_EQ(BoldDays(calendar), (std::vector<QDate>{QDate(2005, 5, 1), QDate(2005, 5, 8)}));

    calendar->setCurrentPage(2005, 12);
    // Bold days follow the year of the page, as the pages here show. The 2005 pages mark even days
    // of 2004 or 2006 shown on them, while the December 2004 and January 2006 pages mark none.
    EXPECT_EQ(BoldDays(calendar), (std::vector<QDate>{QDate(2005, 12, 28), QDate(2006, 1, 1)}));
    ClickWhereDrawn(next);
    EXPECT_TRUE(BoldDays(calendar).empty()) << "January 2006";
    ClickWhereDrawn(previous);
    EXPECT_EQ(calendar->monthShown(), 12);
    EXPECT_FALSE(BoldDays(calendar).empty());

    calendar->setToday(QDate(2005, 5, 17));
    // The French label puts a space before the colon. The date is in the current `QLocale`'s short
    // format.
    EXPECT_EQ(calendar->todayLine()->text(), "Aujourd'hui : " + QLocale().toString(QDate(2005, 5, 17), QLocale::ShortFormat));
    dlg.reject();
}

TEST_F(CalendarTest, EnglishResourcesAndLocale)
{
    ASSERT_TRUE(LoadEnglishResources());
    platform.setUserLocaleName("en_US.UTF-8");
    CCalendrier dlg(platform);
    EXPECT_EQ(dlg.windowTitle(), "Calendar");
    MonthCalendar* calendar = dlg.calendar();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->todayLine()->text().startsWith("Today: "));
    calendar->setCurrentPage(2005, 4);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ClickWhereDrawn(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")));
    EXPECT_EQ(calendar->monthShown(), 5);
    // With the locale switched to English, the same file gives no bold day at all.
    EXPECT_TRUE(BoldDays(calendar).empty()) << "an English user sees no bold day";
    platform.setUserLocaleName("fr_FR.UTF-8");
    // The days are asked again for the page already shown, so changing the locale to French brings
    // May's holidays back without paging.
    calendar->refreshDayStates();
    EXPECT_EQ(BoldDays(calendar), (std::vector<QDate>{QDate(2005, 5, 1), QDate(2005, 5, 8)}));
    dlg.reject();
}

TEST_F(CalendarTest, TheWholeCalendarFitsTheWindow)
{
    // The body runs once per language. When `SABLO_ARTEFACTS` names a folder, a picture of the
    // window is saved there.
    InBothLanguages([&](bool english) {
        CCalendrier dlg(platform);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        MonthCalendar* calendar = dlg.calendar();
        calendar->setCurrentPage(2005, 5);
        if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
            dlg.grab().save(artefacts + (english ? "/calendar-en.png" : "/calendar-fr.png"));
        // The calendar must lie inside the window and be at least its minimum size. The today line
        // must be wide enough for its whole text in either language.
        EXPECT_TRUE(dlg.rect().contains(calendar->geometry()));
        EXPECT_GE(calendar->width(), calendar->minimumSizeHint().width());
        EXPECT_GE(calendar->height(), calendar->minimumSizeHint().height());
        EXPECT_GE(calendar->todayLine()->width(),
                  calendar->todayLine()->fontMetrics().horizontalAdvance(calendar->todayLine()->text()));
        dlg.reject();
    });
}

}   // namespace

// --- every control of the calendar window, driven where it is drawn, in both languages ------

#include "../support/WindowWatch.h"

#include <QMenu>
#include <QSpinBox>

#include <functional>

namespace {

// The same holiday file as above, without the empty "5=" entry.
class CalendarWindow : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setUserLocaleName("fr_FR.UTF-8"); // bold days are a French user's
        WriteDataFile(dir.path() + QStringLiteral("/Fériés.dat"),
                      "[Année]\nAn=2005\n[janvier]\n1=Jour de l'an\n[février]\n2=Chandeleur\n"
                      "[mai]\n1=Fête du travail\n8=Victoire 1945\n[décembre]\n28=x\n");
    }
};

// A plain `EXPECT` is used because gtest allows `ASSERT` only in functions returning void. A
// missing part yields nullptr after the failure is recorded.
QToolButton* Part(MonthCalendar* c, const char* name)
{
    auto* part = c->findChild<QToolButton*>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}

std::vector<QDate> Bold(MonthCalendar* c)
{
    std::vector<QDate> bold;
    for (QDate d = c->firstShownDate(); d <= c->lastShownDate(); d = d.addDays(1))
        if (c->isBold(d))
            bold.push_back(d);
    return bold;
}

// `year` and `month` give the page set before `drive` runs. `shownYear`, `shownMonth` and `bold`
// are what the row expects afterwards.
struct CalendarRow {
    const char* effect;
    int year, month; // shown when the row starts
    std::function<void(CCalendrier&, MonthCalendar*)> drive;
    int shownYear, shownMonth;   // 0: the window closed
    std::vector<QDate> bold;
};

TEST_P(CalendarWindow, EveryControlDoesItsJob)
{
    // Each row starts on its own page and drives one control. For example, the "today line" row
    // starts on December 2004 and must land on May 2005.
    const CalendarRow rows[] = {
        {"next-month arrow: May, its holidays in bold", 2005, 4,
         [](CCalendrier&, MonthCalendar* c) { ClickWhereDrawn(Part(c, "qt_calendar_nextmonth")); }, 2005, 5,
         {QDate(2005, 5, 1), QDate(2005, 5, 8)}},
        {"previous-month arrow: January, with the shown days of December and February", 2005, 2,
         [](CCalendrier&, MonthCalendar* c) { ClickWhereDrawn(Part(c, "qt_calendar_prevmonth")); }, 2005, 1,
         {QDate(2004, 12, 28), QDate(2005, 1, 1), QDate(2005, 2, 2)}},
        {"month button: May chosen from its menu", 2005, 1,
         [](CCalendrier&, MonthCalendar* c) {
             QToolButton* button = Part(c, "qt_calendar_monthbutton");
             // The timer is queued before the click so it runs from the event loop once the month
             // menu is up. It clicks the action whose data is 5; if none matches, it closes the
             // menu so the click returns.
             QTimer::singleShot(0, [] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 ASSERT_NE(menu, nullptr);
                 for (QAction* a : menu->actions())
                     if (a->data().toInt() == 5)
                         return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                 menu->close();
             });
             ClickWhereDrawn(button);
             // The short wait lets the chosen month take effect before the page is read.
             QTest::qWait(10);
         },
         2005, 5, {QDate(2005, 5, 1), QDate(2005, 5, 8)}},
        {"year button: 2006 typed, a year the file does not describe", 2005, 5,
         [](CCalendrier&, MonthCalendar* c) {
             ClickWhereDrawn(Part(c, "qt_calendar_yearbutton"));
             auto* year = c->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
             ASSERT_TRUE(year && year->isVisible());
             year->selectAll();
             QTest::keyClicks(year, "2006");
             QTest::keyClick(year, Qt::Key_Return);
         },
         2006, 5, {}},
        {"today line: today's month", 2004, 12,
         [](CCalendrier&, MonthCalendar* c) {
             c->setToday(QDate(2005, 5, 17));
             ClickWhereDrawn(c->todayLine());
         },
         2005, 5, {QDate(2005, 5, 1), QDate(2005, 5, 8)}},
        {"Escape: the calendar closes", 2005, 5,
         [](CCalendrier& d, MonthCalendar*) { QTest::keyClick(&d, Qt::Key_Escape); }, 0, 0, {}},
    };
    for (const CalendarRow& row : rows) {
        SCOPED_TRACE(row.effect);
        // The values start out wrong (-1, tray on, closed), so a watch callback that never ran
        // cannot pass for a correct result.
        int year = -1, month = -1;
        std::vector<QDate> bold;
        bool trayWhileOpen = true, stillOpen = false;
        WindowWatch watch([&](QDialog* d) {
            auto* dlg = qobject_cast<CCalendrier*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), english ? "Calendar" : "Calendrier");
            // Read while the dialog is open: tray clicks must be off then.
            trayWhileOpen = g_trayEnabled;
            MonthCalendar* c = dlg->calendar();
            c->setCurrentPage(row.year, row.month);
            row.drive(*dlg, c);
            stillOpen = dlg->isVisible();
            year = c->yearShown();
            month = c->monthShown();
            // Everything is copied into locals so it can be checked after `RunCalendar` returns.
            bold = Bold(c);
        });
        RunCalendar(platform, nullptr);
        // Exactly one dialog appeared, and it was the calendar.
        EXPECT_EQ(watch.seen, std::vector<std::string>{"CCalendrier"});
        EXPECT_FALSE(trayWhileOpen);
        EXPECT_TRUE(g_trayEnabled) << "tray clicks heard again once it closed";
        // `stillOpen` was read right after `drive`. Only the Escape row, with `shownYear` 0,
        // expects the window closed by then.
        EXPECT_EQ(stillOpen, row.shownYear != 0);
        if (row.shownYear) {
            EXPECT_EQ(year, row.shownYear);
            EXPECT_EQ(month, row.shownMonth);
            EXPECT_EQ(bold, row.bold);
        }
    }
}

// `Bool()` gives false then true, named "French" and "English".
INSTANTIATE_TEST_SUITE_P(Languages, CalendarWindow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
