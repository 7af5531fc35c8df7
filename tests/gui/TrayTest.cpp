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

class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
        platform.setDoubleClickMs(400);
        platform.setRegistryValue("email", "marie@example.org");
        platform.setRegistryValue("Web", "https://example.org/marie");
    }
    void TearDown() override { ResetResourceModule(); }

    // Watches for the popup menu while the event loop runs; closes it and keeps its items.
    void watchForMenu()
    {
        auto* poll = new QTimer(dlg.get());
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                ++menusShown;
                menuItems.clear();
                for (QAction* a : menu->actions())
                    if (!a->isSeparator()) menuItems.push_back({a->data().toInt(), a->text(), a->font().bold()});
                menu->close();
                poll->stop();
            }
        });
        poll->start(5);
    }

    struct Item { int id; QString text; bool bold; };
    FakePlatform platform;
    std::unique_ptr<CSabloDlg> dlg = std::make_unique<CSabloDlg>(platform);
    int menusShown = 0;
    std::vector<Item> menuItems;
};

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
    EXPECT_EQ(menuItems[14].text, QStringLiteral("Mettre Sablo en &Pause"));
    EXPECT_EQ(menuItems.back().text, QStringLiteral("&Quitter"));
}

TEST_F(Tray, PauseItemFollowsThePauseStateAndTheLanguage)
{
    struct Case { bool paused; const char* module; const char* text; } cases[] = {
        {false, nullptr, "Mettre Sablo en &Pause"},
        {true, nullptr, "&Réactiver Sablo"},
        {false, "en/res.dll", "Put Sablo in &pause"},
        {true, "en/res.dll", "&Resume Sablo"},
    };
    for (const Case& c : cases) {
        ResetResourceModule();
        if (c.module) {
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/" + c.module));
        }
        g_paused = c.paused;
        menusShown = 0;
        watchForMenu();
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        platform.advanceMs(400);
        ASSERT_EQ(menusShown, 1);
        EXPECT_EQ(menuItems[14].text, QString::fromUtf8(c.text));
    }
}

TEST_F(Tray, DoubleClickOpensOneNewNoteAndNoMenu)
{
    watchForMenu();
    int notesOpened = 0;
    // Each note window that opens is counted and checked empty; the double-click time runs
    // out while it is open (the pending single click fires inside its loop); then it is
    // closed with Escape.
    auto* closer = new QTimer(dlg.get());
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
    dlg->OnTrayNotify(Platform::TrayLDoubleClick);
    EXPECT_EQ(notesOpened, 1);
    closer->stop();
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
    EXPECT_FALSE(g_doubleClickSeen);

    // The next single click shows its menu as usual.
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(400);
    EXPECT_EQ(menusShown, 1);
}

TEST_F(Tray, CtrlAndShiftClicksCopyWithoutMenu)
{
    struct Case { bool ctrl, shift; const char* copied; } cases[] = {
        {true, false, "marie@example.org"},
        {false, true, "https://example.org/marie"},
        {true, true, "marie@example.org"}, // Ctrl first
    };
    watchForMenu();
    for (const Case& c : cases) {
        platform.setClipboard(std::nullopt);
        platform.setCtrlDown(c.ctrl);
        platform.setShiftDown(c.shift);
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        EXPECT_EQ(platform.clipboardText().value_or(""), c.copied);
    }
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
}

TEST_F(Tray, ClipboardFailuresHaveTheirMessages)
{
    platform.setCtrlDown(true);
    const char* texts[] = {"Cannot open the Clipboard", "Cannot empty the Clipboard", "Unable to set Clipboard data"};
    for (int code = 1; code <= 3; ++code) {
        platform.setClipboardError(code);
        dlg->OnTrayNotify(Platform::TrayLButtonDown);
        ASSERT_EQ(platform.messages().size(), size_t(code));
        EXPECT_EQ(platform.messages().back().text, texts[code - 1]);
        EXPECT_EQ(platform.messages().back().style, unsigned(MB_OK));
    }
}

TEST_F(Tray, MissingRegistryValueCopiesAnEmptyText)
{
    FakePlatform bare; // no registry key at all
    CSabloDlg d(bare);
    bare.setClipboard(std::string("before"));
    bare.setShiftDown(true);
    d.OnTrayNotify(Platform::TrayLButtonDown);
    EXPECT_EQ(bare.clipboardText().value_or("?"), "");
}

TEST_F(Tray, RightClickWithoutNotesSaysSo)
{
    dlg->OnTrayNotify(Platform::TrayRButtonDown);
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_EQ(platform.messages()[0].text, "Aucune note !");
    EXPECT_EQ(platform.messages()[0].caption, "Sablo");
}

TEST_F(Tray, SingleClickShowsNoMenuOverANoteWindowThatOpenedDuringItsWait)
{
    watchForMenu();
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    // A note window opens, as a due note would, before the double-click time is over; the
    // time runs out while it is on screen.
    platform.advanceMs(100);
    bool noteSeen = false;
    QTimer::singleShot(0, [&] {
        if (CNote* note = CNote::OnScreen()) {
            noteSeen = true;
            platform.advanceMs(600);
            note->reject();
        }
    });
    dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
    EXPECT_TRUE(noteSeen);
    platform.advanceMs(1000);
    EXPECT_EQ(menusShown, 0);
    EXPECT_EQ(CNote::OnScreen(), nullptr);
    // The next click is one of its own.
    dlg->OnTrayNotify(Platform::TrayLButtonDown);
    platform.advanceMs(400);
    EXPECT_EQ(menusShown, 1);
}

TEST_F(Tray, ClicksDoNothingWhileTrayIsDisabled)
{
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
