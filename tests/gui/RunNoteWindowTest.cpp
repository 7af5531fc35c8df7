// The one opener of note windows, and windows opened inside other note windows (Duplicate,
// the context menu, a due note after the help button) on the fake clock: the alarm watch
// is ticked by a fake timer that the windows move while they are on screen.

#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/app/CSabloDlg.h"
#include "gui/note/CNote.h"
#include "gui/note/RunNoteWindow.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "platform/fake/FakePlatform.h"
#include "gui/widgets/DatePicker.h"
#include "res/ResourceModule.h"

#include "NoteWindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Run with the built-in French resources and with the English module.
class RunNoteWindowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
        if (GetParam())
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
        ASSERT_TRUE(m_dir.isValid());
        platform.setProgramPath(m_dir.path().toStdString() + "/Sablo");
        platform.setWindowsDir(m_dir.path().toStdString());
        platform.setNow(kT0);
        AlarmeSonore = 1;
        RepeteAlarme = 1;
        NbRepetition = 5;
        alarmSoundPath = "Alarme.wav";
        dlg = std::make_unique<CSabloDlg>(platform);
    }
    void TearDown() override
    {
        dlg.reset();
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
    }

    CAlarm& addNote(const std::string& key, std::time_t alarm, const std::string& text)
    {
        CAlarm& note = dlg->notes()[key];
        note.m_key = key;
        note.m_text = text;
        note.m_alarm = DateTime::fromTime(alarm);
        note.m_rect = {40, 40, 440, 400};
        note.m_typeCount = 3;
        return note;
    }
    void writeFile() { ASSERT_TRUE(WriteNotesFile(dlg->notes(), dataPath(), OpenMode::CreateIfMissing).ok()); }
    std::string dataPath() const { return m_dir.path().toStdString() + "/Sablo.dat"; }
    NotesMap fileNotes() const
    {
        NotesMap map;
        LoadNotesFile(dataPath(), map);
        return map;
    }
    // The alarm watch's 5-second timer on the fake clock, which first fires at kT0; the windows it opens run inside its
    // procedure, and the clock they move fires it again there.
    void armAlarmWatch()
    {
        platform.setNow(kT0 - 5);
        platform.setTimer(5000, [this] { dlg->OnAlarmTimer(); });
    }

    // 2026-03-10 10:00:02: a repetition 5 minutes after is heard at the tick of 10:05:02.
    const std::time_t kT0 = DateTime::fromFields(2026, 3, 10, 10, 0, 2).toTime();
    const std::string kDue = "260301080000";
    QTemporaryDir m_dir;
    FakePlatform platform;
    std::unique_ptr<CSabloDlg> dlg;
};

TEST_P(RunNoteWindowTest, OpensInItsModeAndPutsBackWhatItFound)
{
    CAlarm stored = addNote(kDue, kT0 + 3600, "Rendez-vous");
    stored.m_typeCount = 307;
    const CurrentNote before{"texte d'avant", DateTime::fromFields(2020, 1, 1, 8, 0), "200101080000",
                             {1, 2, 3, 4}, 7, 2};
    int refills = 0;
    g_refillNotesList = [&] { ++refills; };
    QWidget list;
    g_listWindow = &list;
    g_listOpen = true;

    struct Case {
        NoteWindowMode mode;
        bool viewMode, openExisting;
        const char* text;
    } cases[] = {
        {NoteWindowMode::New, false, false, ""},
        {NoteWindowMode::Edit, false, true, "Rendez-vous"},
        {NoteWindowMode::View, true, true, "Rendez-vous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        g_currentNote = before;
        g_viewMode = !c.viewMode;
        g_openExisting = !c.openExisting;
        g_trayEnabled = true;
        g_noteWindowOpen = false;
        g_noteVisible = false;
        g_repeatArmed = true;
        g_musicPath = "/music/avant.ogg";
        const int refillsBefore = refills;
        NoteWindowDriver driver([&](CNote& note, int) {
            EXPECT_EQ(g_viewMode, c.viewMode);
            EXPECT_EQ(g_openExisting, c.openExisting);
            EXPECT_FALSE(g_trayEnabled);
            EXPECT_TRUE(g_noteWindowOpen);
            EXPECT_TRUE(g_noteVisible);
            EXPECT_EQ(g_musicPath, "") << "the note has no music";
            EXPECT_EQ(note.noteText(), c.text);
            if (c.openExisting) {
                // The hand-over holds the note, its type and count split.
                EXPECT_EQ(g_currentNote.key, kDue);
                EXPECT_EQ(g_currentNote.type, 7);
                EXPECT_EQ(g_currentNote.count, 3);
                EXPECT_EQ(g_currentNote.rect, stored.m_rect);
                EXPECT_EQ(g_currentNote.alarm, stored.m_alarm);
                EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 7);
                EXPECT_EQ(note.control<QLineEdit>(CNote::IDC_COUNT)->text(), "3");
            } else {
                EXPECT_EQ(g_currentNote.key, "");
                EXPECT_EQ(g_currentNote.text, "");
                EXPECT_EQ(note.key(), "");
            }
            QTest::keyClick(&note, Qt::Key_Escape);
        });
        RunNoteWindow(platform, dlg->notes(), c.mode, &stored);
        EXPECT_EQ(driver.shown(), 1);
        EXPECT_EQ(g_currentNote.text, before.text);
        EXPECT_EQ(g_currentNote.key, before.key);
        EXPECT_EQ(g_currentNote.alarm, before.alarm);
        EXPECT_EQ(g_currentNote.rect, before.rect);
        EXPECT_EQ(g_currentNote.type, before.type);
        EXPECT_EQ(g_currentNote.count, before.count);
        EXPECT_EQ(g_viewMode, !c.viewMode);
        EXPECT_EQ(g_openExisting, !c.openExisting);
        EXPECT_TRUE(g_trayEnabled);
        EXPECT_FALSE(g_noteWindowOpen);
        EXPECT_FALSE(g_noteVisible);
        EXPECT_FALSE(g_repeatArmed) << "alone on screen, the window ends the repetition";
        EXPECT_EQ(g_musicPath, "/music/avant.ogg");
        EXPECT_EQ(refills, refillsBefore + 1) << "the open list is refilled";
    }
    g_refillNotesList = nullptr;
}

// A ringing note's window, a Duplicate opened and closed in it: the alarm watch neither
// opens the note a second time nor stops its repetition.
TEST_P(RunNoteWindowTest, DueNoteWithADuplicateClosedIsNotOpenedTwiceAndKeepsRepeating)
{
    addNote(kDue, kT0 - 60, "Appeler le garage");
    writeFile();
    armAlarmWatch();
    bool checkedAfterCopy = false;
    NoteWindowDriver driver([&](CNote& note, int n) {
        if (n == 0) {
            EXPECT_EQ(note.key(), kDue);
            ClickControl(note, CNote::IDC_DUPLICATE); // returns when the copy is closed
            EXPECT_TRUE(g_noteWindowOpen);
            EXPECT_FALSE(g_trayEnabled);
            EXPECT_TRUE(g_repeatArmed);
            platform.advance(300);
            checkedAfterCopy = true;
            QTest::keyClick(&note, Qt::Key_Escape);
        } else if (n == 1) {
            EXPECT_EQ(note.key(), kDue) << "the copy";
            platform.advance(5); // a tick inside the copy
            QTest::keyClick(&note, Qt::Key_Escape);
        } else {
            ADD_FAILURE() << "window " << n << " for " << note.key();
            note.reject();
        }
    });
    platform.advance(5);
    EXPECT_TRUE(checkedAfterCopy);
    EXPECT_EQ(driver.shown(), 2);
    // The alarm when it opened, then the repetition of 10:05:02.
    ASSERT_EQ(platform.sounds().size(), 2u);
    EXPECT_EQ(platform.sounds()[1].name, "Alarme.wav");
    EXPECT_EQ(g_repeatTime, kT0 + 300 + 300 + 30);
    EXPECT_FALSE(g_noteWindowOpen);
    EXPECT_TRUE(g_trayEnabled);
    EXPECT_FALSE(g_repeatArmed);
}

// The help button clears g_noteWindowOpen under the window: another note falling due opens
// over it as usual, the note on screen never opens again and its alarm goes on repeating.
TEST_P(RunNoteWindowTest, DueNoteAfterHelpIsNotOpenedTwiceOthersStillOpenAndItKeepsRepeating)
{
    const std::string other = "260302080000";
    addNote(kDue, kT0 - 60, "Appeler le garage");
    addNote(other, kT0 + 60, "Sortir le chien");
    writeFile();
    armAlarmWatch();
    std::size_t soundsWhenOtherOpened = 0;
    NoteWindowDriver driver([&](CNote& note, int n) {
        if (n == 0) {
            EXPECT_EQ(note.key(), kDue);
            ClickControl(note, CNote::IDC_HELP);
            EXPECT_FALSE(g_noteWindowOpen);
            platform.advance(400);
            QTest::keyClick(&note, Qt::Key_Escape);
        } else if (n == 1) {
            EXPECT_EQ(note.key(), other);
            soundsWhenOtherOpened = platform.sounds().size();
            platform.queueAnswer(IDYES);
            note.close(); // deleted, so that it does not open again
        } else {
            ADD_FAILURE() << "window " << n << " for " << note.key();
            note.reject();
        }
    });
    platform.advance(5);
    EXPECT_EQ(driver.shown(), 2);
    EXPECT_EQ(soundsWhenOtherOpened, 2u) << "the other note rings as it opens";
    EXPECT_EQ(platform.sounds().size(), 3u) << "then the first note's repetition";
    EXPECT_EQ(g_repeatTime, kT0 + 300 + 300 + 30);
    const NotesMap saved = fileNotes();
    EXPECT_NE(saved.find(kDue), nullptr);
    EXPECT_EQ(saved.find(other), nullptr);
    EXPECT_FALSE(g_repeatArmed);
    EXPECT_TRUE(g_trayEnabled);
}

// "New note" from a note window's context menu opens an empty note; saving it adds a note,
// and the window under it still saves its own note under its own key.
TEST_P(RunNoteWindowTest, ContextMenuNewNoteIsEmptyAndLeavesTheNoteUnderIt)
{
    const CAlarm stored = addNote(kDue, kT0 + 3600, "Réunion");
    writeFile();
    bool menuUsed = false;
    NoteWindowDriver driver([&](CNote& note, int n) {
        if (n == 0) {
            QTimer::singleShot(50, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* a : menu->actions()) {
                    if (a->data().toInt() == CSabloDlg::ID_NEW_NOTE) {
                        menuUsed = true;
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        return;
                    }
                }
                menu->close();
            });
            // A right click on a free spot of the window, below the buttons.
            QPoint free(note.width() / 2, 2);
            while (note.childAt(free) && free.y() < note.height())
                free.ry() += 2;
            ASSERT_EQ(note.childAt(free), nullptr);
            QTest::mouseClick(note.windowHandle(), Qt::RightButton, {}, free);
            QTest::keyClicks(note.control(CNote::IDC_TEXT), "modifie ");
            ClickControl(note, CNote::IDC_SAVE);
        } else if (n == 1) {
            EXPECT_EQ(note.noteText(), "");
            EXPECT_EQ(note.key(), "");
            EXPECT_FALSE(note.ownsKey());
            EXPECT_EQ(note.control<DatePicker>(CNote::IDC_DATE)->date(), QDate(2026, 3, 10));
            EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 0);
            QTest::keyClicks(note.control(CNote::IDC_TEXT), "Nouvelle");
            ClickControl(note, CNote::IDC_SAVE);
        } else {
            ADD_FAILURE() << "window " << n;
            note.reject();
        }
    });
    EXPECT_EQ(RunNoteWindow(platform, dlg->notes(), NoteWindowMode::Edit, &stored), QDialog::Accepted);
    EXPECT_TRUE(menuUsed);
    EXPECT_EQ(driver.shown(), 2);
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_NE(saved.find(kDue), nullptr);
    EXPECT_EQ(saved.find(kDue)->m_text, "modifie Réunion");
    const CAlarm* added = saved.find("260310100002");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_text, "Nouvelle");
}

// Duplicate, the copy saved (it takes the note's key), a second copy saved, then the first
// window closed with Yes: both copies stay, since the first window's note is no longer the
// one stored and the second copy is a new note.
TEST_P(RunNoteWindowTest, DuplicateThenYesOnTheFirstKeepsTheDuplicate)
{
    const CAlarm stored = addNote(kDue, kT0 + 3600, "Courses");
    addNote("250101080000", kT0 + 7200, "Autre note");
    writeFile();
    NoteWindowDriver driver([&](CNote& note, int n) {
        if (n == 0) {
            EXPECT_TRUE(note.ownsKey());
            ClickControl(note, CNote::IDC_DUPLICATE);
            EXPECT_FALSE(note.ownsKey()) << "the copy took the key";
            ClickControl(note, CNote::IDC_DUPLICATE);
            platform.queueAnswer(IDYES);
            note.close();
        } else if (n == 1) {
            EXPECT_TRUE(note.ownsKey()) << "shared with the first window";
            QTest::keyClicks(note.control(CNote::IDC_TEXT), "copie ");
            ClickControl(note, CNote::IDC_SAVE);
        } else if (n == 2) {
            EXPECT_FALSE(note.ownsKey());
            EXPECT_EQ(note.noteText(), "Courses");
            QTest::keyClicks(note.control(CNote::IDC_TEXT), "seconde ");
            ClickControl(note, CNote::IDC_SAVE);
        } else {
            ADD_FAILURE() << "window " << n;
            note.reject();
        }
    });
    RunNoteWindow(platform, dlg->notes(), NoteWindowMode::Edit, &stored);
    EXPECT_EQ(driver.shown(), 3);
    ASSERT_EQ(platform.messages().size(), 1u) << "the first window still asks";
    EXPECT_EQ(platform.messages()[0].style, MB_YESNO | MB_ICONQUESTION);
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_NE(saved.find(kDue), nullptr);
    EXPECT_EQ(saved.find(kDue)->m_text, "copie Courses");
    EXPECT_EQ(*dlg->notes().find(kDue), *saved.find(kDue));
    ASSERT_NE(saved.find("260310100002"), nullptr);
    EXPECT_EQ(saved.find("260310100002")->m_text, "seconde Courses");
}

INSTANTIATE_TEST_SUITE_P(Languages, RunNoteWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

} // namespace
