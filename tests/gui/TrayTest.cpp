// Clicks on the tray icon and the commands that need no other window. The single-click
// wait runs on the fake clock: the tests move it instead of waiting.
#include "gui/app/CSabloDlg.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/note/CNote.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets its own FakePlatform and a CSabloDlg bound to it. The platform is declared before
// the dialog, so it is built first and destroyed last, and the dialog never outlives the platform
// it calls. Menus are observed by polling, not by hooks, so the checks read exactly what a user
// would see.
class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog member is built before SetUp runs. These resets therefore affect only what it
        // reads later, when clicks arrive. They clear the pause, tray and double-click globals and
        // any loaded language that an earlier test left behind.
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
        // With 400 ms, a single click's menu is due exactly 400 ms after the button goes down. The
        // tests advance 399 ms and then 1 ms to hit both sides of that edge.
        platform.setDoubleClickMs(400);
        platform.setRegistryValue("email", "marie@example.org");
        platform.setRegistryValue("Web", "https://example.org/marie");
    }
    // This unloads a language module that a test loaded, so the next test starts with the built-in
    // French strings again.
    void TearDown() override { ResetResourceModule(); }

    // Watches for the popup menu while the event loop runs; closes it and keeps its items.
    void watchForMenu()
    {
        // The poll is parented to the dialog, so it is deleted with it. Every 5 ms that events are
        // processed, it looks for the active popup.
        auto* poll = new QTimer(dlg.get());
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // menuItems is cleared on each menu, so it always holds the items of the latest
                // menu shown.
                ++menusShown;
                menuItems.clear();
                for (QAction* a : menu->actions())
                    if (!a->isSeparator()) menuItems.push_back({a->data().toInt(), a->text(), a->font().bold()});
                // Closing the popup lets the click handler that showed it return. Stopping the
                // poll means each further menu needs a new watchForMenu call.
                menu->close();
                poll->stop();
            }
        });
        poll->start(5);
    }

    // One command item as the menu held it: its id from the action's data, its text and whether
    // its font is bold.
    struct Item { int id; QString text; bool bold; };
    FakePlatform platform;
    std::unique_ptr<CSabloDlg> dlg = std::make_unique<CSabloDlg>(platform);
    int menusShown = 0;
    std::vector<Item> menuItems;
};

// One button-down starts the wait. Nothing shows at 399 ms, and the menu appears at 400 ms. No
// timer remains, so the wait does not repeat.
TEST_F(Tray, SingleClickShowsTheMenuOnlyAfterTheDoubleClickTime)
{
    watchForMenu();
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(399);
    EXPECT_EQ(menusShown, 0) << "too early: the click may still become a double click";
    platform.advanceMs(1);
    ASSERT_EQ(menusShown, 1);
    EXPECT_TRUE(platform.timers().empty()) << "the wait fires once";

    ASSERT_EQ(menuItems.size(), 16u);
    EXPECT_EQ(menuItems.front().id, CSabloDlg::ID_NEW_NOTE);
    EXPECT_TRUE(menuItems.front().bold) << "the default item is bold";
    EXPECT_FALSE(menuItems[1].bold);
    EXPECT_EQ(menuItems[14].id, CSabloDlg::ID_PAUSE);
    // No resource module is loaded, so the texts are the built-in French ones.
    EXPECT_EQ(menuItems[14].text, QStringLiteral("Mettre Sablo en &Pause"));
    EXPECT_EQ(menuItems.back().text, QStringLiteral("&Quitter"));
}

TEST_F(Tray, PauseItemFollowsThePauseStateAndTheLanguage)
{
    // Two pause states in each of two languages. A null module keeps the built-in French strings,
    // and "en/res.dll" switches to English.
    struct Case { bool paused; const char* module; const char* text; } cases[] = {
        {false, nullptr, "Mettre Sablo en &Pause"},
        {true, nullptr, "&Réactiver Sablo"},
        {false, "en/res.dll", "Put Sablo in &pause"},
        {true, "en/res.dll", "&Resume Sablo"},
    };
    for (const Case& c : cases) {
        // The module is reset before every case, so an English case does not carry over into the
        // cases that follow it.
        ResetResourceModule();
        if (c.module) {
            // The module is loaded from the build's binary directory, which SABLO_BIN_DIR gives at
            // compile time.
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/" + c.module));
        }
        g_paused = c.paused;
        menusShown = 0;
        // The poll stops after the first menu it sees, so it is started again for each case.
        watchForMenu();
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        platform.advanceMs(400);
        ASSERT_EQ(menusShown, 1);
        EXPECT_EQ(menuItems[14].text, QString::fromUtf8(c.text));
    }
}

// The double click must open exactly one empty note and cancel the menu that the first button-down
// scheduled.
TEST_F(Tray, DoubleClickOpensOneNewNoteAndNoMenu)
{
    watchForMenu();
    int notesOpened = 0;
    // Each note window that opens is counted and checked empty; the double-click time runs
    // out while it is open (the pending single click fires inside its loop); then it is
    // closed with Escape.
    auto* closer = new QTimer(dlg.get());
    // This runs inside the note window's own loop. Advancing 1000 ms there makes the pending
    // single-click wait expire while the note is on screen. Rejecting the note afterwards ends its
    // loop.
    QObject::connect(closer, &QTimer::timeout, [&] {
        if (CNote* note = CNote::OnScreen()) {
            ++notesOpened;
            EXPECT_TRUE(note->key().empty());
            EXPECT_TRUE(note->noteText().empty());
            platform.advanceMs(1000);
            note->reject();
        }
    });
    closer->start(5);
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    // The double click opens the note modally, so by the time this call returns, the closer has
    // counted it and closed it.
    dlg->OnTrayNotify(Platform::TrayLDoubleClick);
    EXPECT_EQ(notesOpened, 1);
    closer->stop();
    // Any wait still pending would fire here. No menu may come from it.
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
    // The double-click flag is consumed, so it cannot swallow the next, unrelated single click.
    EXPECT_FALSE(g_doubleClickSeen);

    // The next single click shows its menu as usual.
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(400);
    EXPECT_EQ(menusShown, 1);
}

TEST_F(Tray, CtrlAndShiftClicksCopyWithoutMenu)
{
    // Ctrl copies the mail value and Shift copies the web value. With both held, Ctrl wins and the
    // mail value is copied.
    struct Case { bool ctrl, shift; const char* copied; } cases[] = {
        {true, false, "marie@example.org"},
        {false, true, "https://example.org/marie"},
        {true, true, "marie@example.org"}, // Ctrl first
    };
    watchForMenu();
    for (const Case& c : cases) {
        // The clipboard is emptied to no value at all, so each case sees only its own copy.
        platform.setClipboard(std::nullopt);
        platform.setCtrlDown(c.ctrl);
        platform.setShiftDown(c.shift);
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        // The copy happens at button-down, at once, without waiting out the double-click time.
        EXPECT_EQ(platform.clipboardText().value_or(""), c.copied);
    }
    // After all three clicks, the full wait elapses without any menu, because a modified click
    // shows none.
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
}

TEST_F(Tray, ClipboardFailuresHaveTheirMessages)
{
    platform.setCtrlDown(true);
    // Error codes 1 to 3 of the fake clipboard each map to one text, in this order.
    const char* texts[] = {"Cannot open the Clipboard", "Cannot empty the Clipboard", "Unable to set Clipboard data"};
    for (int code = 1; code <= 3; ++code) {
        platform.setClipboardError(code);
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        // Messages accumulate across the loop, so after code n there are exactly n messages and
        // the newest is that code's text.
        ASSERT_EQ(platform.messages().size(), size_t(code));
        EXPECT_EQ(platform.messages().back().text, texts[code - 1]);
        EXPECT_EQ(platform.messages().back().style, unsigned(MB_OK));
    }
}

TEST_F(Tray, MissingRegistryValueCopiesAnEmptyText)
{
    // This platform has no registry values. Shift must still copy, and it copies an empty text
    // over "before".
    FakePlatform bare; // no registry key at all
    CSabloDlg d(bare);
    bare.setClipboard(std::string("before"));
    bare.setShiftDown(true);
    d.OnTrayNotify(Platform::TrayLButtonDown);
    // The "?" default tells "no text on the clipboard" apart from an empty text, which is what is
    // expected here.
    EXPECT_EQ(bare.clipboardText().value_or("?"), "");
}

TEST_F(Tray, RightClickWithoutNotesSaysSo)
{
    // With an empty notes map, the right click only tells the user there is no note.
    dlg->OnTrayNotify(Platform::TrayRButtonDown);
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_EQ(platform.messages()[0].text, "Aucune note !");
    EXPECT_EQ(platform.messages()[0].caption, "Sablo");
}

TEST_F(Tray, SingleClickShowsNoMenuOverANoteWindowThatOpenedDuringItsWait)
{
    watchForMenu();
    // The wait starts at time 0. After 100 ms, a note opens while 300 ms of the wait still remain.
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    // A note window opens, as a due note would, before the double-click time is over; the
    // time runs out while it is on screen.
    platform.advanceMs(100);
    bool noteSeen = false;
    // This runs inside the note's modal loop. It pushes the clock 600 ms, past the 400 ms mark,
    // while the note is on screen, then closes the note.
    QTimer::singleShot(0, [&] {
        if (CNote* note = CNote::OnScreen()) {
            noteSeen = true;
            platform.advanceMs(600);
            note->reject();
        }
    });
    // The call returns only after the note window has been rejected.
    dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
    EXPECT_TRUE(noteSeen);
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
    // The note that opened during the wait is gone, and no menu came from the click that started
    // it.
    EXPECT_EQ(CNote::OnScreen(), nullptr);
    // The next click is one of its own.
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(400);
    EXPECT_EQ(menusShown, 1);
}

TEST_F(Tray, ClicksDoNothingWhileTrayIsDisabled)
{
    // While tray clicks are disabled, the Ctrl click, the right click and the plain click are all
    // ignored: no copy, no message and no menu.
    g_trayEnabled = false;
    watchForMenu();
    platform.setCtrlDown(true);
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    dlg->OnTrayNotify(Platform::TrayRButtonDown);
    platform.setCtrlDown(false);
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(platform.clipboardText().has_value());
}

} // namespace

// --- every command of menu 135, chosen with the mouse where its item is drawn -----------------

#include "alarm/AlarmWatch.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/converter/CConvert.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/pause/CPause.h"
#include "gui/properties/CMyPropertySheet.h"
#include "gui/search/CRech.h"
#include "notes/NextAlarm.h"
#include "notes/NotesFile.h"
#include "res/Strings.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/PdfText.h"
#include "../support/WindowFixture.h"
#include "../support/WindowWatch.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The fixture runs once per language, using the base fixture's english flag and its directory.
// Each command is reached through the real menu, and the dialog's data and print files live in
// that directory.
class TrayMenu : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        // If the base setup failed, nothing here may run on its half-built state.
        if (HasFatalFailure())
            return;
        // The default locale follows the language, so numbers in the dialogs format the way the
        // test expects, for example 6.56 against 6,56.
        QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                    : QLocale(QLocale::French, QLocale::France));
        platform.setDoubleClickMs(400);
        platform.setRegistryValue("email", "marie@example.org");
        platform.setRegistryValue("Web", "https://example.org/marie");
        // The clock is fixed at 10 March 2026, 09:15, before the alarms that addNote sets, so no
        // note falls due during a test.
        platform.setNow(DateTime::fromFields(2026, 3, 10, 9, 15, 0).toTime());
        platform.printPdfPath = (dir.path() + "/all.pdf").toStdString();
        // The dialog is built only after the platform is fully configured, because it reads that
        // configuration.
        dlg = std::make_unique<CSabloDlg>(platform);
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the locale and the base fixture it was built with
        // are still in place.
        dlg.reset();
        QLocale::setDefault(QLocale::c());
        LanguageWindowFixture::TearDown();
    }

    std::string dataPath() const { return (dir.path() + "/Sablo.dat").toStdString(); }
    // The note is added to the dialog's map, and the whole map is written out. After two calls,
    // the data file holds both notes.
    void addNote(const std::string& key, const std::string& text)
    {
        CAlarm& n = dlg->notes()[key];
        n.m_key = key;
        n.m_text = text;
        n.m_alarm = DateTime::fromFields(2026, 4, 1, 8, 0);
        n.m_rect = {40, 50, 440, 450};
        // An ASSERT inside a helper returns only from the helper. The test checks HasFatalFailure
        // after arrange to stop.
        ASSERT_TRUE(WriteNotesFile(dlg->notes(), dataPath(), OpenMode::CreateIfMissing).ok());
    }
    void addTwoNotes()
    {
        // The first note carries a music block after its text. The print row checks that the block
        // never reaches the page.
        addNote("260301000001", "Acheter du pain" + MusicBlock("/home/marie/reveil.mp3"));
        addNote("260301000002", "Banque");
    }

    // A single click on the icon shows menu 135; its item id is clicked where the menu draws
    // it, and the command runs.
    void choose(int id)
    {
        // The poll lives on the stack and only runs during this call, while the fake clock
        // advances.
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a->data().toInt() != id)
                    continue;
                const QRect item = menu->actionGeometry(a);
                // The item must lie wholly inside the menu, and its centre must hit this very
                // action, so the click lands where the menu draws it.
                ASSERT_TRUE(menu->rect().contains(item)) << "item " << id << " is not drawn whole";
                ASSERT_EQ(menu->actionAt(item.center()), a);
                clicked = true;
                // A real mouse click at the item's centre triggers the action the way a user
                // would.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item.center());
                return;
            }
            // When no item has the id, the menu is closed so the call can return; clicked stays
            // false and the expectation below fails.
            menu->close();
        });
        poll.start(5);
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        // Advancing by exactly the double-click time ends the single-click wait, so the menu opens
        // during this call.
        platform.advanceMs(platform.doubleClickMs());
        EXPECT_TRUE(clicked) << "no item " << id << " in the menu";
    }

    // Messages of the command, without the ones the test expects none of.
    std::vector<std::string> messageTexts() const
    {
        // The text of every message is collected, in the order the messages were shown.
        std::vector<std::string> texts;
        for (const auto& m : platform.messages())
            texts.push_back(m.text);
        return texts;
    }
    bool called(const std::string& line) const
    {
        return std::find(platform.calls.begin(), platform.calls.end(), line) != platform.calls.end();
    }
    // A message counts only if its caption is "Sablo" and its text contains the part.
    bool hasMessageWith(const std::string& part) const
    {
        for (const auto& m : platform.messages())
            if (m.text.find(part) != std::string::npos && m.caption == "Sablo")
                return true;
        return false;
    }

    std::unique_ptr<CSabloDlg> dlg;
};

using Seen = std::vector<std::string>;

// One row per command: what to set up, what to do in each window it opens (the watch closes
// what is left open), and the effect.
struct MenuRow {
    // effect labels the row in failure traces, arrange runs before the menu, act runs for each
    // window the watch sees, and check receives the class names of those windows.
    const char* effect;
    int id;
    std::function<void()> arrange;
    std::function<void(QDialog*)> act;
    std::function<void(const Seen&)> check;
};

TEST_P(TrayMenu, EveryCommandDoesItsJob)
{
    // This stays true unless a row's act records the state while its window is open.
    bool trayWhileOpen = true;
    std::vector<std::string> keys;
    std::vector<bool> editable;
    // It records the key and whether the text box is enabled. False means the note was opened
    // read-only.
    const auto recordNote = [&](QDialog* d) {
        if (auto* note = qobject_cast<CNote*>(d)) {
            keys.push_back(note->key());
            editable.push_back(note->control(CNote::IDC_TEXT)->isEnabled());
        }
    };
    const auto recordTray = [&](QDialog*) { trayWhileOpen = g_trayEnabled; };
    const MenuRow rows[] = {
        {"new note: an empty note window, whose saved text is a note in the data file", CSabloDlg::ID_NEW_NOTE, {},
         [&](QDialog* d) {
             // A new note has an empty key. Typing and clicking Save must create one note in the
             // data file.
             auto* note = qobject_cast<CNote*>(d);
             ASSERT_NE(note, nullptr);
             EXPECT_TRUE(note->key().empty());
             auto* text = note->control<QPlainTextEdit>(CNote::IDC_TEXT);
             ClickWhereDrawn(text);
             QTest::keyClicks(text, "Appeler le garage");
             ClickWhereDrawn(note->control(CNote::IDC_SAVE));
         },
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CNote"});
             NotesMap saved;
             // The saved file is read back, so the check covers what was actually written, not the
             // map in memory.
             ASSERT_TRUE(LoadNotesFile(dataPath(), saved).ok());
             ASSERT_EQ(saved.size(), 1u);
             EXPECT_EQ((*saved.begin()).second.m_text, "Appeler le garage");
         }},
        {"notes list: the list, tray clicks off meanwhile", CSabloDlg::ID_LIST,
         [&] { addTwoNotes(); }, recordTray,
         [&](const Seen& seen) {
             // The list turns tray clicks off while open and back on once it closes.
             EXPECT_EQ(seen, Seen{"CListeNotes"});
             EXPECT_FALSE(trayWhileOpen);
             EXPECT_TRUE(g_trayEnabled);
         }},
        {"notes list without notes: \"Aucune note !\" and no list", CSabloDlg::ID_LIST, {}, {},
         [&](const Seen& seen) {
             // With no notes, no window opens and the only message is string 32841.
             EXPECT_TRUE(seen.empty());
             EXPECT_EQ(messageTexts(), std::vector<std::string>{LoadString(32841)});
         }},
        {"view all: each note read-only, in the map's order", CSabloDlg::ID_VIEW_ALL,
         [&] { addTwoNotes(); }, recordNote,
         [&](const Seen& seen) {
             // Both notes open read-only, in the same key order as the dialog's map.
             EXPECT_EQ(seen, (Seen{"CNote", "CNote"}));
             EXPECT_EQ(keys, dlg->notes().keys());
             EXPECT_EQ(editable, (std::vector<bool>{false, false}));
         }},
        {"print all: the question, then each note on its page as its window shows it",
         CSabloDlg::ID_PRINT_ALL, [&] { addTwoNotes(); platform.queueAnswer(IDYES); }, {},
         [&](const Seen&) {
             // The queued IDYES answers the print question, which is the only message. The
             // resulting PDF has one page per note.
             EXPECT_EQ(messageTexts(), std::vector<std::string>{LoadString(32872)});
             const std::vector<QString> pages = PdfPages(QString::fromStdString(platform.printPdfPath));
             ASSERT_EQ(pages.size(), 2u);
             const QString all = pages[0] + pages[1];
             EXPECT_TRUE(all.contains("Acheter du pain") && all.contains("Banque"));
             // Neither the music file's name nor the ² character may appear in the printed text.
             EXPECT_FALSE(all.contains("reveil.mp3") || all.contains(QString::fromUtf8("²"))) << all.toStdString();
         }},
        {"search: the search box, then the window of each note holding the text", CSabloDlg::ID_SEARCH,
         [&] { addTwoNotes(); },
         [&](QDialog* d) {
             recordNote(d);
             if (auto* search = qobject_cast<CRech*>(d)) {
                 ClickWhereDrawn(search->edit());
                 // Typing "PAIN" in capitals must still find the note holding "pain". Only that
                 // note opens.
                 QTest::keyClicks(search->edit(), "PAIN");
                 ClickWhereDrawn(search->control(CRech::IDC_OK));
             }
         },
         [&](const Seen& seen) {
             EXPECT_EQ(seen, (Seen{"CRech", "CNote"}));
             EXPECT_EQ(keys, std::vector<std::string>{"260301000001"});
         }},
        {"calculator: started and kept on top", CSabloDlg::ID_CALCULATOR, {}, {},
         [&](const Seen&) {
             // Starting a calculator succeeds, so there is no message.
             EXPECT_TRUE(called("startCalculatorOnTop"));
             EXPECT_TRUE(platform.messages().empty());
         }},
        {"calculator, none installed: one message naming the calculators", CSabloDlg::ID_CALCULATOR,
         [&] { platform.setCalculatorAvailable(false); }, {},
         [&](const Seen&) {
             // With no calculator available, one message appears, in the current language, naming
             // xcalc among the calculators.
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_TRUE(hasMessageWith("xcalc"));
             EXPECT_TRUE(hasMessageWith(english ? "No calculator" : "Aucune calculatrice"));
         }},
        {"converter: the converter, tray clicks off meanwhile", CSabloDlg::ID_CONVERTER, {},
         [&](QDialog* d) {
             recordTray(d);
             auto* converter = qobject_cast<CConvert*>(d);
             ASSERT_NE(converter, nullptr);
             // Typing 1 in the euro field must fill the franc field at once with 6.56, formatted
             // for the current locale.
             ClickWhereDrawn(converter->euroField());
             QTest::keyClicks(converter->euroField(), "1");
             EXPECT_EQ(converter->francField()->text(), english ? "6.56" : "6,56");
         },
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CConvert"});
             EXPECT_FALSE(trayWhileOpen);
             EXPECT_TRUE(g_trayEnabled);
         }},
        {"calendar: the calendar, tray clicks off meanwhile", CSabloDlg::ID_CALENDAR, {}, recordTray,
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CCalendrier"});
             EXPECT_FALSE(trayWhileOpen);
             EXPECT_TRUE(g_trayEnabled);
         }},
        {"name day: the name-day window, marked open meanwhile", CSabloDlg::ID_NAME_DAY, {},
         [&](QDialog*) { trayWhileOpen = g_nameDayOpen; },
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CAfficheFetes"});
             EXPECT_TRUE(trayWhileOpen);
             EXPECT_FALSE(g_nameDayOpen);
         }},
        {"web page: the product's address handed to the browser", CSabloDlg::ID_WEB_PAGE, {}, {},
         [&](const Seen&) {
             // The address passed to the browser is the resource string IDS_WEB_PAGE, so it
             // follows the loaded language module.
             EXPECT_TRUE(called("shellOpen|" + LoadString(CSabloDlg::IDS_WEB_PAGE)));
             EXPECT_TRUE(platform.messages().empty());
         }},
        {"web page, no browser: one message naming the address", CSabloDlg::ID_WEB_PAGE,
         [&] { platform.setShellOpenResult(false); }, {},
         [&](const Seen&) {
             // When the browser cannot be opened, one message carries the address so the user can
             // still reach it.
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_TRUE(hasMessageWith(LoadString(CSabloDlg::IDS_WEB_PAGE)));
             EXPECT_TRUE(hasMessageWith(english ? "web browser" : "navigateur Web"));
         }},
        {"copy mail: the mail address on the clipboard", CSabloDlg::ID_COPY_MAIL, {}, {},
         [&](const Seen&) { EXPECT_EQ(platform.clipboardText().value_or(""), "marie@example.org"); }},
        {"copy web: the web address on the clipboard", CSabloDlg::ID_COPY_WEB, {}, {},
         [&](const Seen&) {
             EXPECT_EQ(platform.clipboardText().value_or(""), "https://example.org/marie");
         }},
        {"help: the help page at its contents", CSabloDlg::ID_HELP,
         [&] {
             // An empty file is enough for the help page to exist. QFile closes it at the end of
             // this scope.
             QFile page(dir.path() + "/Sablo.html");
             ASSERT_TRUE(page.open(QIODevice::WriteOnly));
         },
         {},
         [&](const Seen&) {
             EXPECT_TRUE(called("showHelp|0"));
             EXPECT_TRUE(platform.messages().empty());
         }},
        {"help, no help page: one message naming it", CSabloDlg::ID_HELP, {}, {},
         [&](const Seen&) {
             // The loop removed the page before this row, so the message names its full path in
             // the directory.
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_TRUE(hasMessageWith((dir.path() + "/Sablo.html").toStdString()));
             EXPECT_TRUE(hasMessageWith(english ? "cannot be found" : "introuvable"));
         }},
        {"help, no browser: one message saying so", CSabloDlg::ID_HELP,
         [&] {
             // The page exists, but opening it fails, so the message is about the browser instead
             // of the file.
             QFile page(dir.path() + "/Sablo.html");
             ASSERT_TRUE(page.open(QIODevice::WriteOnly));
             platform.setShellOpenResult(false);
         },
         {},
         [&](const Seen&) {
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_TRUE(hasMessageWith(english ? "web browser" : "navigateur Web"));
         }},
        {"properties: the property sheet, tray clicks off meanwhile", CSabloDlg::ID_PROPERTIES, {}, recordTray,
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CMyPropertySheet"});
             EXPECT_FALSE(trayWhileOpen);
             EXPECT_TRUE(g_trayEnabled);
         }},
        {"pause: the pause dialog, whose OK pauses and shows the paused icon", CSabloDlg::ID_PAUSE, {},
         [](QDialog* d) {
             // Clicking OK in the pause dialog must pause, keep the reminder at its no-reminder
             // value and change the tray icon through a trayModify call.
             auto* pause = qobject_cast<CPause*>(d);
             ASSERT_NE(pause, nullptr);
             ClickWhereDrawn(pause->control(IDOK));
         },
         [&](const Seen& seen) {
             EXPECT_EQ(seen, Seen{"CPause"});
             EXPECT_TRUE(g_paused);
             EXPECT_EQ(g_pauseReminderTime, NoPauseReminderTime());
             ASSERT_FALSE(platform.calls.empty());
             EXPECT_TRUE(std::any_of(platform.calls.begin(), platform.calls.end(),
                                     [](const std::string& c) { return c.starts_with("trayModify|154|"); }));
         }},
        {"pause while paused: the pause is lifted, no dialog", CSabloDlg::ID_PAUSE,
         [&] { g_paused = true; g_pauseReminderTime = 12345; }, {},
         [&](const Seen& seen) {
             // When already paused, the same command lifts the pause directly: no dialog, no
             // message, and the reminder time back to 0.
             EXPECT_TRUE(seen.empty());
             EXPECT_FALSE(g_paused);
             EXPECT_EQ(g_pauseReminderTime, 0);
             EXPECT_TRUE(platform.messages().empty());
         }},
    };
    for (const MenuRow& row : rows) {
        SCOPED_TRACE(row.effect);
        // Every row starts from the same state: globals, platform results, clipboard and all three
        // files are reset, so rows never depend on each other's order.
        ResetGlobals();
        platform.calls.clear();
        platform.forgetMessages();
        platform.setCalculatorAvailable(true);
        platform.setShellOpenResult(true);
        platform.setClipboard(std::nullopt);
        QFile::remove(dir.path() + "/Sablo.html");
        QFile::remove(QString::fromStdString(dataPath()));
        QFile::remove(QString::fromStdString(platform.printPdfPath));
        // The dialog is rebuilt after the files are removed, so it starts with an empty notes map.
        dlg = std::make_unique<CSabloDlg>(platform);
        keys.clear();
        editable.clear();
        trayWhileOpen = true;
        if (row.arrange)
            row.arrange();
        // This stops the whole test if arrange failed an ASSERT, instead of running the row on a
        // partial setup.
        if (HasFatalFailure())
            return;
        // The watch stays alive for the duration of choose, so every window the command opens
        // passes through act.
        WindowWatch watch(row.act);
        choose(row.id);
        // A short wait lets work the command posted to the event loop finish before check reads
        // the results.
        QTest::qWait(20);
        row.check(watch.seen);
    }
}

TEST_P(TrayMenu, QuitEndsTheMainLoop)
{
    bool timedOut = false;
    // choose is queued, so it runs only once runModal's loop is running and the menu's click can
    // end that loop.
    QTimer::singleShot(0, dlg.get(), [this] { choose(CSabloDlg::ID_QUIT); });
    // If Quit never ends the loop, this timer ends the session after 5 s, and timedOut makes the
    // failure explicit.
    QTimer::singleShot(5000, dlg.get(), [&] { timedOut = true; dlg->EndSession(); });
    EXPECT_EQ(dlg->runModal(), 0);
    EXPECT_FALSE(timedOut) << "ended by the safety timer, not by the quit command";
}

// Each TrayMenu test runs twice, with the param true for English and false for French, and the
// names show which.
INSTANTIATE_TEST_SUITE_P(Languages, TrayMenu, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
