// The name-day window, the "Fêtes" page and their openers, as a user meets them,
// in French and in English.
#include "core/DateTime.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/app/CSabloDlg.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/nameday/CFetes.h"
#include "gui/widgets/BitmapButton.h"
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/DataFileFixture.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

namespace {

// Returns the first label under dlg whose text begins with start, or null; tests find labels by
// their words in either language.
QLabel* LabelStartingWith(QWidget* dlg, const QString& start)
{
    for (QLabel* label : dlg->findChildren<QLabel*>())
        if (label->text().startsWith(start))
            return label;
    return nullptr;
}

// Returns the visible name-day window among top-level widgets, or null; hidden instances are
// skipped.
CAfficheFetes* ShownNameDayWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CAfficheFetes*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Each test starts at 10:00 on Friday 1 May 2026 in a French locale, with a name-day file and a
// holiday file in the fixture's folder.
class NameDayWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A fatal failure in the base setup leaves the folder unusable, so no data file is
        // written.
        if (HasFatalFailure())
            return;
        platform.setUserLocaleName("fr_FR.UTF-8");
        platform.setNow(DateTime::fromFields(2026, 5, 1, 10, 0, 0).toTime());
        // Sections are French month names holding day=names lines; 2 and 3 May give the names
        // shown as tomorrow and the day after.
        WriteDataFile(dir.path() + "/Fetes.dat",
                      "[juillet]\n26=Anne, Joachim\n[janvier]\n19=Annie\n"
                      "[mai]\n1=Fête du travail\n2=Boris\n3=Philippe, Jacques\n");
        // Marks 1 May 2026 as a holiday, which is why today's line ends in "(jour férié)".
        WriteDataFile(dir.path() + QStringLiteral("/Fériés.dat"), "[Année]\nAn=2026\n[mai]\n1=Fête du travail\n");
    }
    // Runs act once the name-day window is on screen, from the modal loop started by open;
    // a window act leaves open is closed so that no test hangs. Returns whether act ran
    // and whether the window was still open after it.
    struct Run {
        bool acted = false;
        bool leftOpen = false;
    };
    // The single-shot timer is started before open, so its zero delay fires inside the modal loop
    // open starts; if no window is visible at that one tick, act never runs and acted stays false.
    Run whileShown(const std::function<void(CAfficheFetes&)>& act, const std::function<void()>& open)
    {
        Run r;
        // A timer of this call: when nothing opens, it dies with the call.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CAfficheFetes* dlg = ShownNameDayWindow();
            if (!dlg)
                return;
            r.acted = true;
            // Focus moves only in the active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            act(*dlg);
            // Lets a close that act triggered finish before the window is looked for again.
            QApplication::processEvents();
            // Still on screen means act kept it open; done(0) ends the loop so open can return.
            if (ShownNameDayWindow() == dlg) {
                r.leftOpen = true;
                dlg->done(0);
            }
        });
        timer.start(0);
        open();
        return r;
    }
    Run whileShown(const std::function<void(CAfficheFetes&)>& act)
    {
        // Opens through the shared opener with no parent window.
        return whileShown(act, [this] { OpenNameDayWindow(platform, nullptr); });
    }
};

TEST_F(NameDayWindowTest, ShowsTheDateAndTheNamesOfThreeDays)
{
    QString date, today, tomorrow, after, firstName;
    bool flag = false, hasPicture = false, focusOnName = false;
    const Run r = whileShown([&](CAfficheFetes& dlg) {
        date = dlg.control<QLineEdit>(CAfficheFetes::IDC_DATE)->text();
        today = dlg.control<QLineEdit>(CAfficheFetes::IDC_TODAY)->text();
        tomorrow = dlg.control<QLineEdit>(CAfficheFetes::IDC_TOMORROW)->text();
        after = dlg.control<QLineEdit>(CAfficheFetes::IDC_AFTER_TOMORROW)->text();
        firstName = dlg.control<QLineEdit>(CAfficheFetes::IDC_FIRST_NAME)->text();
        // The flag must be set while the window shows and cleared once it closes.
        flag = g_nameDayOpen;
        hasPicture = dlg.control<BitmapButton>(CAfficheFetes::IDC_ICON)->hasBitmaps();
        focusOnName = dlg.focusWidget() == dlg.control(CAfficheFetes::IDC_FIRST_NAME);
        // Frameless, with a hand cursor over the clickable surfaces, an arrow over the search
        // button and a text cursor in the name box.
        EXPECT_EQ(dlg.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint) << "no caption bar";
        EXPECT_EQ(dlg.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(dlg.control(CAfficheFetes::IDC_TODAY)->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(dlg.control(CAfficheFetes::IDC_ICON)->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(dlg.control(CAfficheFetes::IDC_FIND)->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(dlg.control(CAfficheFetes::IDC_FIRST_NAME)->cursor().shape(), Qt::IBeamCursor);
    });
    EXPECT_TRUE(r.acted);
    EXPECT_EQ(date, "vendredi 1 mai 2026");
    EXPECT_EQ(today, "Fête du travail (jour férié)");
    EXPECT_EQ(tomorrow, "Boris");
    EXPECT_EQ(after, "Philippe, Jacques");
    EXPECT_EQ(firstName, "");
    EXPECT_TRUE(flag);
    EXPECT_FALSE(g_nameDayOpen);
    EXPECT_TRUE(hasPicture);
    EXPECT_TRUE(focusOnName);
    EXPECT_TRUE(platform.messages().empty());
}

// Every control and key of the window with its effect, in both languages: the window closed
// or kept, and the boxes of the first-name search (text and caption from the module in use,
// over the window).
TEST_F(NameDayWindowTest, EveryControlAndKeyByItsEffect)
{
    // Runs the cases once per language; every expected text switches with english.
    InBothLanguages([&](bool english) {
        const QString tomorrowLabel = english ? "Tomorrow" : "Demain";
        const QString reminder = english ? "Remember" : "Rappelez-vous";
        // Builds the expected box text, for 26 July "Celebrated on July 26" in English and "Se
        // fête le 26 juillet" in French.
        const auto celebrated = [english](const char* day, const char* monthFr, const char* monthEn) {
            return english ? std::string("Celebrated on ") + monthEn + " " + day
                           : std::string("Se fête le ") + day + " " + monthFr;
        };
        const std::string noAnswer =
            english ? "No answer for XAVIERE. Try with a part of the name, for example Ann for Annie. You may also edit "
                      "the file Fetes.dat as you like, but change only the first names: the months and the days must "
                      "stay as they are..."
                    : "Pas de réponse pour XAVIERE. Essayez avec une partie du nom. Par exemple Ann pour Annie. Vous "
                      "pouvez aussi modifier à votre convenance le fichier Fetes.dat. Mais attention ne modifiez que "
                      "les prénoms, les mois et les dates sont intangibles...";
        // Returns an act that clicks the name box, types, then searches either by Tab and Return
        // on the "?" button or by a click on it.
        const auto search = [](const char* typed, bool byEnter) {
            return [typed, byEnter](CAfficheFetes& d) {
                auto* name = d.control<QLineEdit>(CAfficheFetes::IDC_FIRST_NAME);
                ClickWhereDrawn(name);
                QTest::keyClicks(name, typed);
                if (byEnter) {
                    // Tab must move from the name box to the "?" button, which the assert checks
                    // before Return is sent.
                    QTest::keyClick(name, Qt::Key_Tab);   // onto the "?" button
                    ASSERT_EQ(d.focusWidget(), d.control(CAfficheFetes::IDC_FIND));
                    QTest::keyClick(d.control(CAfficheFetes::IDC_FIND), Qt::Key_Return);
                } else {
                    ClickWhereDrawn(d.control(CAfficheFetes::IDC_FIND));
                }
            };
        };
        using Box = std::pair<std::string, std::string>;   // text, caption
        // closes says whether the act ends the window; boxes lists the expected message boxes in
        // order, as text and caption.
        struct Case {
            const char* way;
            std::function<void(CAfficheFetes&)> act;
            bool closes;
            std::vector<Box> boxes;
        } cases[] = {
            {"the picture", [](CAfficheFetes& d) { ClickWhereDrawn(d.control(CAfficheFetes::IDC_ICON)); }, true, {}},
            {"the date line", [](CAfficheFetes& d) { ClickWhereDrawn(d.control(CAfficheFetes::IDC_DATE)); }, true, {}},
            {"tomorrow's line", [](CAfficheFetes& d) { ClickWhereDrawn(d.control(CAfficheFetes::IDC_TOMORROW)); },
             true, {}},
            {"a label", [&](CAfficheFetes& d) { ClickWhereDrawn(LabelStartingWith(&d, tomorrowLabel)); }, true, {}},
            {"the reminder", [&](CAfficheFetes& d) { ClickWhereDrawn(LabelStartingWith(&d, reminder)); }, true, {}},
            {"the window's surface",
             [](CAfficheFetes& d) {
                 // A click 3 pixels in from the bottom-right corner lands on the window itself,
                 // not on a child.
                 QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(d.width() - 3, d.height() - 3));
             },
             true, {}},
            {"Escape", [](CAfficheFetes& d) { QTest::keyClick(d.control(CAfficheFetes::IDC_FIRST_NAME), Qt::Key_Escape); },
             true, {}},
            {"Enter in the name box",
             [](CAfficheFetes& d) { QTest::keyClick(d.control(CAfficheFetes::IDC_FIRST_NAME), Qt::Key_Return); }, true,
             {}},
            {"Tab onto a line of text",
             [](CAfficheFetes& d) {
                 // Focus starts on the picture so Tab moves onto a line of text, which must close
                 // the window.
                 d.control(CAfficheFetes::IDC_ICON)->setFocus();
                 QTest::keyClick(d.control(CAfficheFetes::IDC_ICON), Qt::Key_Tab);
             },
             true, {}},
            {"a click in the name box",
             [](CAfficheFetes& d) { ClickWhereDrawn(d.control(CAfficheFetes::IDC_FIRST_NAME)); }, false, {}},
            {"a right click on a label",
             [&](CAfficheFetes& d) {
                 // A right click on a label keeps the window, where a left click closes it.
                 QLabel* l = LabelStartingWith(&d, tomorrowLabel);
                 QTest::mouseClick(l, Qt::RightButton, Qt::NoModifier, l->rect().center());
             },
             false, {}},
            {"? with a part of a name",
             search(" ann", false),
             false,
             {{celebrated("19", "janvier", "January"), "Annie"}, {celebrated("26", "juillet", "July"), "Anne, Joachim"}}},
            {"Enter on ? with an unknown name", search("xaviere", true), false, {{noAnswer, "XAVIERE"}}},
            {"? with blanks only", search("   ", false), false, {}},
        };
        // " ann" still matches despite its leading blank and gives Annie then Anne, Joachim; an
        // unknown name gives one box captioned with it upper-cased; blanks only give none.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.way);
            // Cleared so each case sees only its own boxes.
            platform.forgetMessages();
            CAfficheFetes* shown = nullptr;
            const Run r = whileShown([&](CAfficheFetes& d) {
                shown = &d;
                c.act(d);
            });
            EXPECT_TRUE(r.acted);
            EXPECT_EQ(r.leftOpen, !c.closes);
            EXPECT_FALSE(g_nameDayOpen);
            std::vector<Box> boxes;
            for (const auto& m : platform.messages()) {
                boxes.emplace_back(m.text, m.caption);
                // Each box must be owned by the window that was shown, so it comes up over it.
                EXPECT_EQ(m.owner, shown) << "over the window";
                EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONINFORMATION));
            }
            EXPECT_EQ(boxes, c.boxes);
        }
    });
}

// Two searches for " ann", by click and by Return on the focused button, give two boxes each: four
// in all, Annie first each time.
TEST_F(NameDayWindowTest, TheQuestionMarkLooksTheFirstNameUp)
{
    QString typedAfter;
    const Run r = whileShown([&](CAfficheFetes& d) {
        auto* name = d.control<QLineEdit>(CAfficheFetes::IDC_FIRST_NAME);
        ClickWhereDrawn(name);
        QTest::keyClicks(name, " ann");
        ClickWhereDrawn(d.control(CAfficheFetes::IDC_FIND));
        // Enter on the focused "?" button searches again and keeps the window.
        d.control(CAfficheFetes::IDC_FIND)->setFocus();
        QTest::keyClick(d.control(CAfficheFetes::IDC_FIND), Qt::Key_Return);
        // Read after both searches: searching must leave the name box as typed.
        typedAfter = name->text();
        for (const auto& m : platform.messages())
            EXPECT_EQ(m.owner, &d);
    });
    EXPECT_TRUE(r.leftOpen);
    EXPECT_EQ(typedAfter, " ann") << "the name box keeps what was typed";
    ASSERT_EQ(platform.messages().size(), 4u);
    EXPECT_EQ(platform.messages()[0].caption, "Annie");
    EXPECT_EQ(platform.messages()[0].text, "Se fête le 19 janvier");
    EXPECT_EQ(platform.messages()[1].caption, "Anne, Joachim");
    EXPECT_EQ(platform.messages()[1].text, "Se fête le 26 juillet");
    EXPECT_EQ(platform.messages()[2].caption, "Annie");
}

// Loads the English module and locale; the file keeps its French month sections, so today's line
// finds nothing.
TEST_F(NameDayWindowTest, EnglishResources)
{
    ASSERT_TRUE(LoadEnglishResources());
    platform.setUserLocaleName("en_US.UTF-8");
    QString date, today, label;
    const Run r = whileShown([&](CAfficheFetes& d) {
        date = d.control<QLineEdit>(CAfficheFetes::IDC_DATE)->text();
        today = d.control<QLineEdit>(CAfficheFetes::IDC_TODAY)->text();
        QLabel* tomorrowLabel = LabelStartingWith(&d, "Tomorrow");
        ASSERT_TRUE(tomorrowLabel);
        label = tomorrowLabel->text();
        auto* name = d.control<QLineEdit>(CAfficheFetes::IDC_FIRST_NAME);
        ClickWhereDrawn(name);
        QTest::keyClicks(name, "xaviere");
        // The unknown name's box uses the English module's words; the label click then closes the
        // window.
        ClickWhereDrawn(d.control(CAfficheFetes::IDC_FIND));
        ClickWhereDrawn(tomorrowLabel);
    });
    EXPECT_TRUE(r.acted);
    EXPECT_FALSE(r.leftOpen) << "a click on a label closes";
    EXPECT_EQ(date, "Friday 1 May 2026");
    EXPECT_EQ(today, "") << "the month names are not the file's sections";
    EXPECT_EQ(label, "Tomorrow, we will celebrate");
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_EQ(platform.messages()[0].caption, "XAVIERE");
    // rfind at position 0 checks only that the text begins with the English sentence.
    EXPECT_EQ(platform.messages()[0].text.rfind("No answer for XAVIERE. ", 0), 0u) << "the module's words";
}

// Every direct child must lie inside the window and touch no other child, and labels must show
// their whole text, in both languages.
TEST_F(NameDayWindowTest, TextsAreNotCutAndControlsDoNotOverlap)
{
    InBothLanguages([&](bool english) {
        CAfficheFetes dlg(platform);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QList<QWidget*> children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : children) {
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString();
            }
            EXPECT_TRUE(dlg.rect().contains(w->geometry())) << w->objectName().toStdString();
            for (QWidget* other : children) {
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->objectName().toStdString() << " and " << other->objectName().toStdString();
                }
            }
        }
        // When SABLO_ARTEFACTS names a folder, a picture of the window is saved there per
        // language.
        if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
            dlg.grab().save(artefacts + (english ? "/name-day-en.png" : "/name-day-fr.png"));
        for (int id : {CAfficheFetes::IDC_DATE, CAfficheFetes::IDC_TODAY, CAfficheFetes::IDC_TOMORROW}) {
            auto* line = dlg.control<QLineEdit>(id);
            // The 4 pixels leave room for the line edit's frame.
            EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width() - 4) << id;
        }
        dlg.done(0);
    });
}

TEST_F(NameDayWindowTest, PictureMissingIsReportedAndTheWindowStillWorks)
{
    // The resource script is copied with the picture's name changed to a name it does not define,
    // then loaded as the resource library.
    QFile script(QStringLiteral(SABLO_SOURCE_DIR "/src/res/Sablo.rcs"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    text.replace("bitmapbutton \"IconFete\"", "bitmapbutton \"NoPicture\"");
    const QString path = dir.path() + "/res.dll";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    ASSERT_TRUE(LoadResourceLibrary(path.toStdString()));
    QString tomorrow;
    const Run r = whileShown([&](CAfficheFetes& d) {
        tomorrow = d.control<QLineEdit>(CAfficheFetes::IDC_TOMORROW)->text();
        ClickWhereDrawn(d.control(CAfficheFetes::IDC_ICON));
    });
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(tomorrow, "Boris");
    ASSERT_EQ(platform.messages().size(), 1u);
    // The missing picture is reported in one plain box naming the member, while the lines are
    // still filled and the picture still closes the window.
    EXPECT_EQ(platform.messages()[0].text, "m_IconFete");
    EXPECT_EQ(platform.messages()[0].caption, "Pb !");
    EXPECT_EQ(platform.messages()[0].style, unsigned(MB_OK));
}

// --- the openers -----------------------------------------------------------------

TEST_F(NameDayWindowTest, TheMenuCommandOpensOneWindowAtATime)
{
    // The first command opens the window; the second, sent while it shows, must open nothing.
    CSabloDlg main(platform);
    int nested = 0;
    const Run r = whileShown(
        [&](CAfficheFetes&) {
            main.OnCommand(CSabloDlg::ID_NAME_DAY);   // while it is shown: nothing
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CAfficheFetes*>(w) && w->isVisible())
                    ++nested;
        },
        [&] { main.OnCommand(CSabloDlg::ID_NAME_DAY); });
    EXPECT_TRUE(r.leftOpen);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(g_nameDayOpen);
    // g_lastNameDay stays 0 after the menu command.
    EXPECT_EQ(g_lastNameDay, 0) << "the menu command leaves the daily popup alone";
}

// The alarm watch's timer opens the popup; its ticks go on inside the popup's loop and open no
// second one.
TEST_F(NameDayWindowTest, TheAlarmWatchOpensTheDailyPopupOnce)
{
    CSabloDlg main(platform);
    // Name days on at 9:30; the stored date is 1 January 1970 while the ticks fall in 2026, so the
    // popup must follow the time of day.
    g_fetesActives = 1;
    g_heureFete = DateTime::fromFields(1970, 1, 1, 9, 30, 0).toTime();
    int shown = 0, ticks = 0, windowsWhileShown = 0;
    // Each fake-timer tick runs the alarm check; advancing the clock by 10 runs it twice, as the
    // poll asserts.
    platform.setTimer(5000, [&] {
        ++ticks;
        main.OnAlarmTimer();
    });
    // Sets the clock 5 before t and advances 5, so one tick runs with the clock at t.
    const auto tickAt = [&](std::time_t t) {
        platform.setNow(t - 5);
        platform.advance(5);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CAfficheFetes* d = ShownNameDayWindow()) {
            ++shown;
            // The popup runs inside the tick that opened it; ticks in its loop must not open a
            // second window.
            EXPECT_TRUE(g_nameDayOpen);
            const int before = ticks;
            platform.advance(10);
            EXPECT_EQ(ticks, before + 2);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CAfficheFetes*>(w) && w->isVisible())
                    ++windowsWhileShown;
            d->done(0);
        }
    });
    poll.start(5);
    // 9:29 is before 9:30: no popup; 9:31 opens it, 9:40 the same day does not, and 9:30 the next
    // day opens it again.
    tickAt(DateTime::fromFields(2026, 5, 1, 9, 29, 0).toTime());
    EXPECT_EQ(shown, 0);
    tickAt(DateTime::fromFields(2026, 5, 1, 9, 31, 0).toTime());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(windowsWhileShown, 1);
    // Holds 1 after the popup of 1 May.
    EXPECT_EQ(g_lastNameDay, 1);
    tickAt(DateTime::fromFields(2026, 5, 1, 9, 40, 0).toTime());
    EXPECT_EQ(shown, 1) << "once a day";
    tickAt(DateTime::fromFields(2026, 5, 2, 9, 30, 0).toTime());
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(g_nameDayOpen);
}

// --- the page ---------------------------------------------------------------------

class NameDayPageTest : public NameDayWindowTest {
protected:
    // Reads Sablo.ini, section Fêtes; "<missing>" tells an absent key from a written one.
    std::string setting(const char* key) const
    {
        return GetPrivateProfileString(platform, "Fêtes", key, "<missing>", "Sablo.ini");
    }
};

TEST_F(NameDayPageTest, StartsFromTheEpochAndOkWritesBothKeys)
{
    CFetes page(platform);
    EXPECT_EQ(page.title(), "Fêtes");
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* check = qobject_cast<QCheckBox*>(page.control(CFetes::IDC_OPTION));
    auto* picker = qobject_cast<QTimeEdit*>(page.control(CFetes::IDC_TIME));
    ASSERT_TRUE(check && picker);
    EXPECT_FALSE(check->isChecked());
    // The stored 0 is shown in Paris time, one hour ahead of UTC in January, so 01:00.
    EXPECT_EQ(picker->time(), QTime(1, 0)) << "the 1970 epoch in Paris";
    // OK on an untouched page writes both keys as loaded, both "0".
    page.OnOK();
    EXPECT_EQ(setting("fetesActives"), "0");
    EXPECT_EQ(setting("heureFete"), "0");
}

TEST_F(NameDayPageTest, TickAndTimeThenOkWritesThemAndLeavesTheRunningValues)
{
    InBothLanguages([&](bool english) {
        // Cache and file cleared so values written in the first language don't show in the second.
        ClearProfileCache();
        QFile::remove(dir.path() + "/Sablo.ini");
        CFetes page(platform);
        EXPECT_EQ(page.title(), english ? "Name days" : "Fêtes");
        // Counts the page's SetModified signals, one per change by the user.
        QSignalSpy modified(&page, &CFetes::SetModified);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        auto* check = qobject_cast<QCheckBox*>(page.control(CFetes::IDC_OPTION));
        auto* picker = qobject_cast<QTimeEdit*>(page.control(CFetes::IDC_TIME));
        if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
            page.grab().save(artefacts + (english ? "/name-day-page-en.png" : "/name-day-page-fr.png"));
        // The check box and the show button must be wide enough for their text.
        for (QWidget* w : {static_cast<QWidget*>(check), page.control(CFetes::IDC_SHOW)}) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
        ClickWhereDrawn(check);
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(modified.count(), 1);
        // Digits typed where the hours are drawn, as a user types a time.
        TypeWhereDrawn(picker, QStringLiteral("0745"));
        EXPECT_EQ(picker->time().hour(), 7);
        EXPECT_EQ(picker->time().minute(), 45);
        EXPECT_GE(modified.count(), 2);
        EXPECT_TRUE(page.OnApply());
        // The tick is written as 1, the time as 6 × 3600 + 45 × 60 = 24300 seconds since the
        // epoch.
        EXPECT_EQ(setting("fetesActives"), "1");
        // 07:45 on 1 January 1970 in Paris is 06:45 UTC.
        EXPECT_EQ(setting("heureFete"), "24300");
        // OnApply writes the file only; the globals keep 0.
        EXPECT_EQ(g_fetesActives, 0) << "the running values wait for the next start";
        EXPECT_EQ(g_heureFete, 0);
        // A new page is filled from the globals, not the file, so it starts unchecked.
        CFetes again(platform);
        EXPECT_FALSE(qobject_cast<QCheckBox*>(again.control(CFetes::IDC_OPTION))->isChecked());
    });
}

// A page is filled from the globals when built, but OnApply writes only once it has been shown.
TEST_F(NameDayPageTest, APageNeverShownWritesNothing)
{
    g_fetesActives = 1;
    g_heureFete = DateTime::fromFields(2001, 6, 1, 18, 5, 0).toTime();
    CFetes page(platform);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(page.control(CFetes::IDC_OPTION))->isChecked());
    EXPECT_EQ(qobject_cast<QTimeEdit*>(page.control(CFetes::IDC_TIME))->time(), QTime(18, 5));
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(setting("fetesActives"), "<missing>");
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.OnApply();
    EXPECT_EQ(setting("fetesActives"), "1");
    // The written time equals the global, unchanged.
    EXPECT_EQ(setting("heureFete"), std::to_string(g_heureFete)) << "unchanged: the moment as loaded";
}

// The show button hides the page while the window runs and shows it again after.
TEST_F(NameDayPageTest, TheButtonHidesThePageWhileTheWindowShows)
{
    CFetes page(platform);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    bool pageHidden = false, flag = false;
    const Run r = whileShown(
        [&](CAfficheFetes&) {
            pageHidden = !page.isVisible();
            flag = g_nameDayOpen;
        },
        [&] { ClickWhereDrawn(page.control(CFetes::IDC_SHOW)); });
    EXPECT_TRUE(r.acted);
    EXPECT_TRUE(pageHidden);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(g_nameDayOpen);

    // With the flag set the button opens nothing and the page stays on screen.
    g_nameDayOpen = true;   // the daily popup is on screen
    const Run none = whileShown([](CAfficheFetes&) {}, [&] { ClickWhereDrawn(page.control(CFetes::IDC_SHOW)); });
    EXPECT_FALSE(none.acted);
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(g_nameDayOpen);
}

}   // namespace
