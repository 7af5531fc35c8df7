// Commands of the main dialog that run note windows.
#include "gui/app/CSabloDlg.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/note/CNote.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test builds a fresh main dialog over a fake platform; dlg is created with the fixture, so
// before SetUp clears the globals, settings and resource module.
class MainDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
    }

    // Calls act(note) for every note window that opens while the test runs, then closes it
    // with Escape unless act closed it.
    void onEveryNote(std::function<void(CNote*)> act)
    {
        // A child of dlg, the timer dies with the dialog; it polls because each note runs its own
        // modal loop inside OnCommand, where only timers keep firing.
        auto* poll = new QTimer(dlg.get());
        QObject::connect(poll, &QTimer::timeout, [act, this] {
            CNote* note = CNote::OnScreen();
            // A window already handled is skipped until lastNote is cleared; tests expecting
            // several windows clear it inside act, since a new window can reuse a freed address.
            if (!note || note == lastNote) return;
            lastNote = note;
            act(note);
            // Closing the note ends its modal loop so the command that opened it can return; a
            // note left open would keep the test waiting.
            if (note->isVisible()) note->reject();
        });
        poll->start(5);
    }

    // Declared before dlg, so the platform is built first and destroyed last, outliving the dialog
    // that holds it.
    FakePlatform platform;
    std::unique_ptr<CSabloDlg> dlg = std::make_unique<CSabloDlg>(platform);
    CNote* lastNote = nullptr;
};

TEST_F(MainDialog, ViewAllShowsEveryNoteReadOnlyInMapOrder)
{
    // Keys compare as strings, so the map holds them as 080000, 080011, 080022, the order the walk
    // must follow.
    const char* keys[] = {"260101080000", "260101080011", "260101080022"};
    for (const char* key : keys) {
        CAlarm& n = dlg->notes()[key];
        n.m_key = key;
        n.m_text = std::string("note ") + key;
        n.m_alarm = DateTime::fromFields(2027, 1, 1, 9, 0);
        n.m_rect = {100, 100, 500, 400};
    }
    std::vector<std::string> shown;
    onEveryNote([&](CNote* note) {
        shown.push_back(note->key());
        EXPECT_TRUE(g_viewMode);
        EXPECT_EQ(note->noteText(), "note " + note->key());
        EXPECT_FALSE(note->control(CNote::IDC_TEXT)->isEnabled()) << "read-only";
        lastNote = nullptr; // the next window may reuse the address
    });
    // The command opens each note in turn and returns only after the poller has closed the last
    // one.
    dlg->OnCommand(CSabloDlg::ID_VIEW_ALL);
    EXPECT_EQ(shown, dlg->notes().keys());
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(g_openExisting);
    EXPECT_TRUE(platform.sounds().empty()) << "no sound";
}

TEST_F(MainDialog, MouseOverTheTrayBringsAHiddenNoteBack)
{
    bool wasHidden = false, backOnTop = false;
    onEveryNote([&](CNote* note) {
        // OnPin is the note's hide button: it clears g_noteVisible and drops the topmost flag,
        // which the next line records.
        note->OnPin(); // hide: no longer topmost
        wasHidden = !g_noteVisible && !note->isTopmost();
        // Sent while the note is still open, the tray mouse move must set both back.
        dlg->OnTrayNotify(Platform::TrayMove);
        backOnTop = g_noteVisible && note->isTopmost();
    });
    dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
    EXPECT_TRUE(wasHidden);
    EXPECT_TRUE(backOnTop);
}

TEST_F(MainDialog, NoteContextMenuIsTheTrayMenuWithThePauseLabel)
{
    struct Case { bool paused; const char* label; } cases[] = {
        {false, "Mettre Sablo en &Pause"},
        {true, "&Réactiver Sablo"},
    };
    for (const Case& c : cases) {
        g_paused = c.paused;
        QString label;
        int items = 0;
        onEveryNote([&](CNote* note) {
            // sendEvent below runs the menu's own loop and returns only when the menu closes, so
            // the inspection is queued to fire inside that loop.
            QTimer::singleShot(20, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* a : menu->actions()) {
                        if (a->isSeparator()) continue;
                        ++items;
                        // Each action carries its command id in data(), which is how the pause
                        // item is found.
                        if (a->data().toInt() == CSabloDlg::ID_PAUSE) label = a->text();
                    }
                    menu->close();
                }
            });
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), note->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(note, &e);
        });
        // Cleared so the second case's note is acted on even at the first one's address.
        lastNote = nullptr;
        dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
        // 16 items not counting separators, the tray menu's count.
        EXPECT_EQ(items, 16);
        EXPECT_EQ(label, QString::fromUtf8(c.label));
    }
}

TEST_F(MainDialog, QuitEndsEveryWindowOnScreenAndTheWalkInProgress)
{
    for (const char* key : {"260101080000", "260101080011", "260101080022"}) {
        CAlarm& n = dlg->notes()[key];
        n.m_key = key;
        n.m_text = std::string("note ") + key;
    }
    int shown = 0;
    onEveryNote([&](CNote*) {
        ++shown;
        lastNote = nullptr;
        // Quit is sent from inside the first note's modal loop, nested under the view-all walk and
        // under the dialog below.
        dlg->OnCommand(CSabloDlg::ID_QUIT);
    });
    // A window waiting under the notes (a message box, say) ends with them; the safety
    // timers end what a quit left open.
    QDialog under;
    bool underTimedOut = false;
    QTimer::singleShot(2000, &under, [&] { underTimedOut = true; under.reject(); });
    // A zero-delay timer starts the walk from inside under's modal loop, so the notes open above
    // it.
    QTimer::singleShot(0, &under, [this] { dlg->OnCommand(CSabloDlg::ID_VIEW_ALL); });
    under.exec();
    EXPECT_FALSE(underTimedOut) << "ended by the quit, not by the safety timer";
    // Quit stops the walk before its second and third notes.
    EXPECT_EQ(shown, 1) << "the other notes of the walk stay closed";
    EXPECT_EQ(CNote::OnScreen(), nullptr);

    // A window that code leaving the ended loops still opens ends at once.
    QDialog later;
    bool laterTimedOut = false;
    QTimer::singleShot(2000, &later, [&] { laterTimedOut = true; later.reject(); });
    // Opened after quit, the dialog must return Rejected at once.
    EXPECT_EQ(later.exec(), QDialog::Rejected);
    EXPECT_FALSE(laterTimedOut) << "ended by the quit, not by the safety timer";
    dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
    EXPECT_EQ(shown, 1);
}

} // namespace

// --- dialogs over a note kept on top ------------------------------------------------------

#include "gui/pause/CPause.h"
#include "gui/search/CRech.h"

#include <QWindow>

namespace {

// Picks item id of the popup menu on screen, clicking it where the menu draws it.
void ClickMenuItemWhenShown(int id, bool* clicked)
{
    // Without a parent, the timer deletes itself once a menu is found; polling is needed because
    // the caller is blocked in the menu's loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, id, clicked] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->deleteLater();
        poll->stop();
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->data().toInt() == id) {
                *clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                return;
            }
        }
        // With no item of that id the menu is closed so the caller's loop can end; clicked stays
        // false.
        menu->close();
    });
    poll->start(5);
}

bool KeptOnTop(QWidget* w)
{
    // False also when the widget has no native window yet.
    return w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// A window opened from a note's context menu while the note is kept on top comes above the
// note and takes the keyboard; with the note put behind (its hide button) it opens as usual.
TEST_F(MainDialog, DialogsFromANoteKeptOnTopComeAboveIt)
{
    struct Case { int command; bool noteHidden; const char* window; bool onTop; } cases[] = {
        {CSabloDlg::ID_PAUSE, false, "CPause", true},
        {CSabloDlg::ID_SEARCH, false, "CRech", true},
        {CSabloDlg::ID_PAUSE, true, "CPause", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.noteHidden ? ", the note put behind" : ""));
        g_paused = false;
        bool clicked = false, seen = false, onTop = false, active = false, noteOnTop = false;
        // Local, so it stops polling when the iteration ends even if no note appeared.
        QTimer notePoll; // this case's own: it ends with the case
        QObject::connect(&notePoll, &QTimer::timeout, [&] {
            CNote* note = CNote::OnScreen();
            if (!note)
                return;
            notePoll.stop();
            if (c.noteHidden)
                note->OnPin();
            noteOnTop = note->isTopmost();
            auto* poll = new QTimer(note);
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || modal == note || modal->metaObject()->className() != std::string(c.window))
                    return;
                poll->stop();
                seen = true;
                onTop = KeptOnTop(modal);
                // Gives the window system 20 ms to activate the new dialog before activeWindow is
                // read.
                QTest::qWait(20);
                active = QApplication::activeWindow() == modal;
                static_cast<QDialog*>(modal)->reject();
            });
            poll->start(5);
            // Armed before the event, because sendEvent runs the menu's loop and does not return
            // until the menu is gone.
            ClickMenuItemWhenShown(c.command, &clicked);
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), note->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(note, &e);
            // Reached after the menu and the dialog it opened have closed; closing the note lets
            // ID_NEW_NOTE return.
            note->reject();
        });
        notePoll.start(5);
        dlg->OnCommand(CSabloDlg::ID_NEW_NOTE);
        EXPECT_TRUE(clicked);
        ASSERT_TRUE(seen);
        EXPECT_EQ(noteOnTop, !c.noteHidden);
        EXPECT_EQ(onTop, c.onTop);
        EXPECT_TRUE(active) << "the keyboard is in the new window";
    }
}

// A dialog the window manager minimises comes back at once.
TEST_F(MainDialog, AMinimisedDialogComesBack)
{
    bool minimisedAtFirst = false, back = false;
    // Queued with zero delay, it runs inside pause.exec's loop once the dialog is the active modal
    // window.
    QTimer::singleShot(0, [&] {
        auto* pause = qobject_cast<CPause*>(QApplication::activeModalWidget());
        if (!pause)
            return;
        pause->setWindowState(Qt::WindowMinimized);
        minimisedAtFirst = pause->isMinimized();
        QTest::qWait(20);
        back = !pause->isMinimized() && pause->isVisible();
        pause->reject();
    });
    CPause pause(platform, dlg.get());
    pause.exec();
    EXPECT_TRUE(minimisedAtFirst);
    EXPECT_TRUE(back);
}

} // namespace
