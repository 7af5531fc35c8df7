// The note window run modally, driven from a timer while its loop runs, with
// the data file in a temporary folder.

#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/note/CNote.h"
#include "notes/NextAlarm.h"
#include "notes/NoteCommands.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/fake/FakePlatform.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DatePicker.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "gui/widgets/UpDownControl.h"
#include "../support/ClickWhereDrawn.h"

#include "NoteWindowDriver.h"
#include "PdfText.h"
#include "gui/app/CSabloDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Returns false when the window has no control for id, so a control that is absent reads as
// disabled and the test goes on instead of dereferencing null.
bool Enabled(CNote& note, int id)
{
    QWidget* w = note.control(id);
    return w && w->isEnabled();
}

// Each test gets fresh globals and settings, a temporary folder used as both program folder and
// Windows folder so the data file lands inside it, and a fake platform whose clock is frozen at
// kNow.
class NoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ASSERT_TRUE(m_dir.isValid());
        // dataPath() expects the data file beside this program path; the save-failure test moves
        // the path into a missing folder to make the data file's folder absent.
        m_platform.setProgramPath(folder() + "/Sablo");
        m_platform.setWindowsDir(folder());
        // Every key and default picker value in these tests comes from this frozen moment:
        // 2026-03-10 09:15:42 gives 260310091542, the key of a note first saved now, and pickers
        // showing 10 March, 9:15.
        m_platform.setNow(kNow);
    }
    void TearDown() override
    {
        // Cleared first, so a fault hook that a failed test left set cannot reach the writes of
        // the next test.
        SetFileWriteFaultHook(nullptr);
        ResetGlobals();
        ResetSettings();
    }

    std::string folder() const { return m_dir.path().toStdString(); }
    std::string dataPath() const { return folder() + "/Sablo.dat"; }

    using Run = NoteWindowRun;
    // Runs a note window; act is called once it is on screen (a window it leaves open is
    // ended with Cancel).
    Run run(const std::function<void(CNote&)>& act, NoteWindowMode mode = NoteWindowMode::New,
            const CAlarm* opened = nullptr)
    {
        // The tests read m_notes after the run, so what the window saves or deletes is expected to
        // show in this map as well as in the file.
        return RunNoteWindowWith(m_platform, m_notes, act, mode, opened);
    }

    // A note stored in the map and in the file.
    void store(const CAlarm& note)
    {
        // Inserts or replaces by key, then rewrites the whole map, so every note already in
        // m_notes also reaches the file; CloseBoxAsksBeforeDeleting relies on this to get two
        // notes on disk.
        m_notes[note.m_key] = note;
        // CreateIfMissing lets the first store create the data file; an ASSERT in a void helper
        // only returns from store, so the caller keeps running after a failure.
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
    }

    // Reads what is on disk, apart from m_notes. The load's result is ignored; tests that need the
    // file to be absent check QFile::exists instead.
    NotesMap fileNotes() const
    {
        NotesMap map;
        LoadNotesFile(dataPath(), map);
        return map;
    }

    // The sample has a two-line CRLF text, an alarm two days after the frozen clock, a frame given
    // as left, top, right, bottom (60, 70, 460, 470, so 400 by 400) and typeCount 3, the daily
    // type with no count.
    static CAlarm SampleNote()
    {
        CAlarm note;
        note.m_text = "Rendez-vous\r\nchez le dentiste";
        note.m_alarm = DateTime::fromFields(2026, 3, 12, 14, 0);
        // A key that precedes kNow, so it never collides with the key that a new note gets in
        // these tests.
        note.m_key = "260301080000";
        note.m_rect = {60, 70, 460, 470};
        note.m_typeCount = 3;
        return note;
    }

    const std::time_t kNow = DateTime::fromFields(2026, 3, 10, 9, 15, 42).toTime();
    // The folder and the data file in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    FakePlatform m_platform;
    NotesMap m_notes;
};

TEST_F(NoteWindowTest, NewDailyNoteIsSavedWithItsKeyAlarmPlaceAndText)
{
    // Set beforehand so that clearing it on save can be seen after the run.
    g_repeatArmed = true;
    QRect frame;
    bool flagsWhileOpen = false;
    const Run r = run([&](CNote& note) {
        // Read inside act because these globals are put back once the window closes, as the checks
        // after the run show.
        flagsWhileOpen = g_noteWindowOpen && !g_trayEnabled && g_noteVisible;
        EXPECT_TRUE(note.isTopmost());
        EXPECT_EQ(note.windowTitle(), "Note");
        // A new note: today ticked, the time now, one-off, no count, no warning unit, no delay.
        auto* date = note.control<DatePicker>(CNote::IDC_DATE);
        EXPECT_TRUE(date->hasDate());
        EXPECT_EQ(date->date(), QDate(2026, 3, 10));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_TIME)->time(), QTime(9, 15, 42));
        EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentText(), "Ponctuelle");
        EXPECT_FALSE(Enabled(note, CNote::IDC_COUNT));
        EXPECT_FALSE(Enabled(note, CNote::IDC_WARN_UNIT));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_DELAY)->time(), QTime(0, 0));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_DELAY)->text(), "0:00");

        QTest::keyClicks(note.control(CNote::IDC_TEXT), "Arroser les plantes");
        date->setDate(QDate(2026, 3, 12));
        note.control<QTimeEdit>(CNote::IDC_TIME)->setTime(QTime(10, 30));
        // Index 3 is the daily type; its step is applied at save, so the pickers' 12 March becomes
        // 13 March in the file.
        note.control<QComboBox>(CNote::IDC_TYPE)->setCurrentIndex(3);
        EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentText(), "Quotidienne");
        // Taken just before Save so the stored rectangle can be compared with where the window
        // actually stood.
        frame = note.frameGeometry();
        ClickControl(note, CNote::IDC_SAVE);
    });
    ASSERT_TRUE(r.acted);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(r.result, QDialog::Accepted);
    EXPECT_TRUE(flagsWhileOpen);
    EXPECT_FALSE(g_noteWindowOpen);
    EXPECT_TRUE(g_trayEnabled);
    EXPECT_FALSE(g_repeatArmed);

    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 1u);
    // The key is the frozen clock written as YYMMDDhhmmss, not the alarm's date.
    const CAlarm* note = saved.find("260310091542");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_key, "260310091542");
    // The 12 March 10:30 of the pickers plus one daily step.
    EXPECT_EQ(note->m_alarm, DateTime::fromFields(2026, 3, 13, 10, 30));
    EXPECT_EQ(note->m_typeCount, 3);
    // NoteRect holds right and bottom, not a size: a frame at left 60 and 400 wide stores 460.
    EXPECT_EQ(note->m_rect, (NoteRect{frame.left(), frame.top(), frame.left() + frame.width(),
                                      frame.top() + frame.height()}));
    EXPECT_EQ(note->m_text, "Arroser les plantes");
    // A normal save raises no message box.
    EXPECT_TRUE(m_platform.messages().empty());
}

TEST_F(NoteWindowTest, WarningAndMusicAreStoredAfterTheText)
{
    // The answer that the next file dialog will return when the music button opens it.
    m_platform.queueOpenFile("/music/reveil.mp3");
    const Run r = run([&](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "Train");
        note.control<QTimeEdit>(CNote::IDC_TIME)->setTime(QTime(10, 0));
        // A non-zero amount enables the unit list; index 1 is minutes, as the stored sentence
        // shows.
        note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT)->setText("10");
        note.control<QComboBox>(CNote::IDC_WARN_UNIT)->setCurrentIndex(1);
        // The music button lies under its group box in the window's stacking: clicked directly.
        QTest::mouseClick(note.control(CNote::IDC_MUSIC), Qt::LeftButton);
        EXPECT_EQ(note.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        ASSERT_FALSE(m_platform.calls.empty());
        // The fake records the dialog's filter list, its default extension and the path it
        // returned, joined with bars.
        EXPECT_EQ(m_platform.calls.back(),
                  "chooseOpenFile|Mp3 Files (*.Mp3);;Vorbis Files (*.Ogg);;Wav Files (*.Wav);;"
                  "CD Files (*.CDA);;Exec Files (*.EXE);;All files (*)|Mp3|/music/reveil.mp3");
        ClickControl(note, CNote::IDC_SAVE);
    });
    ASSERT_EQ(r.result, QDialog::Accepted);
    const NotesMap saved = fileNotes();
    const CAlarm* note = saved.find("260310091542");
    ASSERT_NE(note, nullptr);
    // Both blocks are appended after the typed text, the warning first and then the music path.
    EXPECT_EQ(note->m_text, "Train\r\n²msgPrevVous avez demandé à être prévenu(e) 10 Minute(s) avant.²prev-599"
                            " \r\n ²musik/music/reveil.mp3");
    // Ten minutes taken off the pickers' 10:00, in DateTime's day units: 600 seconds is 600/86400
    // of a day.
    EXPECT_EQ(note->m_alarm, DateTime(DateTime::fromFields(2026, 3, 10, 10, 0).m_dt - 600.0 / 86400.0));
}

TEST_F(NoteWindowTest, RungNoteOpensAtItsPlaceWithoutItsBlocksAndStartsItsMusic)
{
    // Saved with a 10-minute warning on 10:00: stored alarm 09:50.
    CAlarm stored = SampleNote();
    // 10:00 less ten minutes in day units, so the stored alarm is 09:50 while the window is
    // expected to show 10:00.
    stored.m_alarm = DateTime(DateTime::fromFields(2026, 3, 12, 10, 0).m_dt - 600.0 / 86400.0);
    stored.m_text = "RDV: dentiste" + WarningBlock("Vous avez demandé à être prévenu(e) 10 Minute(s) avant.", -599) +
                    MusicBlock("/music/reveil.mp3");
    store(stored);
    CNote* seen = nullptr;
    bool copyShown = false;
    const Run r = run([&](CNote& note) {
        seen = &note;
        // The blocks are stripped from the text shown in the window.
        EXPECT_EQ(note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(), "RDV: dentiste");
        EXPECT_EQ(note.control<DatePicker>(CNote::IDC_DATE)->date(), QDate(2026, 3, 12));
        // The warning's offset is added back when the note opens, so the stored 09:50 shows as
        // 10:00.
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_TIME)->text(), "10:00");
        EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 3);
        EXPECT_EQ(note.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        EXPECT_EQ(note.frameGeometry().topLeft(), QPoint(60, 70));
        EXPECT_EQ(note.frameGeometry().size(), QSize(400, 400));
        // The opener publishes the note on screen through g_currentNote and g_musicPath; the alarm
        // published is the one shown, not the stored one.
        EXPECT_EQ(g_currentNote.text, "RDV: dentiste");
        EXPECT_EQ(g_currentNote.alarm.hour(), 10);
        EXPECT_EQ(g_currentNote.alarm.minute(), 0);
        EXPECT_EQ(g_musicPath, "/music/reveil.mp3");
        // Opening starts the music exactly once.
        EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "shellOpen|/music/reveil.mp3"), 1);

        // The hand-over no longer holds the blocks: a copy opened from it (Duplicate) shows
        // no warning and starts no music.
        m_platform.calls.clear();
        // Scheduled before the click because Duplicate runs the copy's own modal loop; the zero
        // timer fires inside that loop, where NoteOver finds the window over this one, and Escape
        // ends it so the click returns.
        QTimer::singleShot(0, [&] {
            if (CNote* copy = NoteOver(&note)) {
                copyShown = true;
                EXPECT_EQ(copy->noteText(), "RDV: dentiste");
                EXPECT_EQ(copy->control<QTimeEdit>(CNote::IDC_TIME)->text(), "10:00");
                QTest::keyClick(copy, Qt::Key_Escape);
            }
        });
        ClickControl(note, CNote::IDC_DUPLICATE);
        EXPECT_TRUE(std::none_of(m_platform.calls.begin(), m_platform.calls.end(),
                                 [](const std::string& c) { return c.rfind("shellOpen", 0) == 0; }));
        // Opening the copy leaves the global music path of the first window as it was.
        EXPECT_EQ(g_musicPath, "/music/reveil.mp3") << "the first window keeps its music";
        QTest::keyClick(&note, Qt::Key_Escape);
    }, NoteWindowMode::Edit, &stored);
    EXPECT_TRUE(copyShown);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(r.result, QDialog::Rejected);
    // One message: the warning raised when the original opened; the copy raised none.
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, "Vous avez demandé à être prévenu(e) 10 Minute(s) avant.");
    EXPECT_EQ(m_platform.messages()[0].caption, "Sablo : Avertissement");
    EXPECT_EQ(m_platform.messages()[0].style, unsigned(MB_OK));
    // The warning box is owned by the window it belongs to.
    EXPECT_EQ(m_platform.messages()[0].owner, seen);
    // Escape changes nothing.
    EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
    // The opener puts back what it found.
    EXPECT_EQ(g_musicPath, "");
    // The current note's key and text are cleared again once the window is closed.
    EXPECT_EQ(g_currentNote.key, "");
    EXPECT_EQ(g_currentNote.text, "");
}

TEST_F(NoteWindowTest, CloseBoxAsksBeforeDeleting)
{
    // The expected question is read from the resources by its id rather than written out here.
    const std::string question = LoadString(32842);
    CAlarm other = SampleNote();
    // A second note under another key, which must survive the deletion.
    other.m_key = "250101000000";
    // Put in the map only; the store below writes the whole map, so the file gets both notes.
    m_notes[other.m_key] = other;
    const CAlarm sample = SampleNote();
    store(sample);

    // The fake answers the next message box; No keeps the window open, and the runner then ends it
    // with Cancel.
    m_platform.queueAnswer(IDNO);
    Run r = run([](CNote& note) { note.close(); }, NoteWindowMode::Edit, &sample);
    EXPECT_TRUE(r.leftOpen);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, question);
    EXPECT_EQ(m_platform.messages()[0].caption, "Sablo");
    EXPECT_EQ(m_platform.messages()[0].style, MB_YESNO | MB_ICONQUESTION);
    // Both notes are still on disk: answering No deletes nothing.
    EXPECT_EQ(fileNotes().size(), 2u);

    m_platform.queueAnswer(IDYES);
    // The same note again; Yes deletes it from the map and from the file and closes the window.
    r = run([](CNote& note) { note.close(); }, NoteWindowMode::Edit, &sample);
    EXPECT_FALSE(r.leftOpen);
    // Messages accumulate across runs: the second question makes two.
    EXPECT_EQ(m_platform.messages().size(), 2u);
    EXPECT_EQ(m_notes.find(SampleNote().m_key), nullptr);
    const NotesMap left = fileNotes();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_NE(left.find("250101000000"), nullptr);
    // No current note is left once the note has been deleted.
    EXPECT_EQ(g_currentNote.key, "");
}

TEST_F(NoteWindowTest, ClosingAnEmptyNewNoteOrAViewedNoteAsksNothingAndAnUnsavedNoteWritesNothing)
{
    // Closing an untouched new note asks nothing and creates no file.
    Run r = run([](CNote& note) { note.close(); });
    EXPECT_FALSE(r.leftOpen);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));

    // A new note with text asks; Yes drops it without touching the (missing) file.
    r = run([](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "brouillon");
        note.close();
    });
    EXPECT_FALSE(r.leftOpen);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].style, MB_YESNO | MB_ICONQUESTION);
    // Yes discards the new note without creating the data file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));

    const CAlarm sample = SampleNote();
    store(sample);
    // Closing in View mode asks nothing, so the count stays at one, and the note stays in the
    // file.
    r = run([](CNote& note) { note.close(); }, NoteWindowMode::View, &sample);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(m_platform.messages().size(), 1u);
    EXPECT_NE(fileNotes().find(SampleNote().m_key), nullptr);
}

TEST_F(NoteWindowTest, ReadOnlyModeDisablesEditingButNotHideHelpAndMusic)
{
    const CAlarm sample = SampleNote();
    store(sample);
    // The clipboard is filled so that Paste would be enabled if the mode were not read-only.
    m_platform.setClipboard("presse-papiers");
    run([](CNote& note) {
        for (int id : {CNote::IDC_DELAY, CNote::IDC_DATE, CNote::IDC_TIME, CNote::IDC_TYPE, CNote::IDC_TEXT,
                       CNote::IDC_CUT, CNote::IDC_COPY, CNote::IDC_PASTE, CNote::IDC_DUPLICATE, CNote::IDC_UNDO,
                       CNote::IDC_PRINT, CNote::IDC_SAVE})
            EXPECT_FALSE(Enabled(note, id)) << id;
        // Pin, help and music stay usable in View mode.
        for (int id : {CNote::IDC_PIN, CNote::IDC_HELP, CNote::IDC_MUSIC})
            EXPECT_TRUE(Enabled(note, id)) << id;
    }, NoteWindowMode::View, &sample);
}

TEST_F(NoteWindowTest, ControlRules)
{
    run([](CNote& note) {
        auto* type = note.control<QComboBox>(CNote::IDC_TYPE);
        auto* count = note.control<QLineEdit>(CNote::IDC_COUNT);
        // Index 7 takes a count (minutes, per the effects table below); index 5 takes none, and
        // switching to it disables the count and resets it to 0.
        type->setCurrentIndex(7);
        EXPECT_TRUE(Enabled(note, CNote::IDC_COUNT));
        EXPECT_TRUE(Enabled(note, CNote::IDC_COUNT_SPIN));
        count->setText("15");
        type->setCurrentIndex(5);
        EXPECT_FALSE(Enabled(note, CNote::IDC_COUNT));
        EXPECT_FALSE(Enabled(note, CNote::IDC_COUNT_SPIN));
        EXPECT_EQ(count->text(), "0");

        auto* amount = note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT);
        // Any non-zero amount enables the unit, its label and the text after it; setting it back
        // to 0 disables the unit again.
        amount->setText("5");
        for (int id : {CNote::IDC_WARN_UNIT, CNote::IDC_WARN_LABEL, CNote::IDC_WARN_AFTER})
            EXPECT_TRUE(Enabled(note, id)) << id;
        amount->setText("0");
        EXPECT_FALSE(Enabled(note, CNote::IDC_WARN_UNIT));

        auto* date = note.control<DatePicker>(CNote::IDC_DATE);
        // With type 8 and a delay of 1:30, changing the date resets the delay to 0:00.
        type->setCurrentIndex(8);
        note.control<QTimeEdit>(CNote::IDC_DELAY)->setTime(QTime(1, 30));
        date->setDate(QDate(2026, 5, 1));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_DELAY)->time(), QTime(0, 0));
        // Unticking the date disables time, type and count, and puts the type back to index 0.
        date->setHasDate(false);
        for (int id : {CNote::IDC_TIME, CNote::IDC_TYPE, CNote::IDC_COUNT, CNote::IDC_COUNT_SPIN})
            EXPECT_FALSE(Enabled(note, id)) << id;
        EXPECT_EQ(type->currentIndex(), 0);
        // Ticked again: today's date, time and type usable again.
        date->setHasDate(true);
        // Ticking it again gives the frozen clock's date, not the 1 May chosen before.
        EXPECT_EQ(date->date(), QDate(2026, 3, 10));
        EXPECT_TRUE(Enabled(note, CNote::IDC_TIME));
        EXPECT_TRUE(Enabled(note, CNote::IDC_TYPE));
    });
}

TEST_F(NoteWindowTest, CountAboveTheRangeIsRefusedAndNothingIsStored)
{
    const Run r = run([](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "Pause");
        note.control<QComboBox>(CNote::IDC_TYPE)->setCurrentIndex(7);
        // 20000 is above the range of 0 to 10000 given in the message, so the save is refused
        // before anything is written.
        note.control<QLineEdit>(CNote::IDC_COUNT)->setText("20000");
        ClickControl(note, CNote::IDC_SAVE);
    });
    // The window stays open and the runner ends it with Cancel.
    EXPECT_TRUE(r.leftOpen);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, "Tapez un nombre entier compris entre 0 et 10000.");
    // The note reaches neither the map nor the file, and no file is created.
    EXPECT_TRUE(m_notes.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
}

TEST_F(NoteWindowTest, TwoNewNotesSavedInTheSameSecondBothKeep)
{
    // The clock does not move between the two runs, so both saves happen at 09:15:42.
    for (const char* text : {"Premier", "Second"}) {
        const Run r = run([&](CNote& note) {
            QTest::keyClicks(note.control(CNote::IDC_TEXT), text);
            ClickControl(note, CNote::IDC_SAVE);
        });
        ASSERT_EQ(r.result, QDialog::Accepted);
    }
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_NE(saved.find("260310091542"), nullptr);
    // The second note's key is moved on by one second, 091542 to 091543, instead of replacing the
    // first note.
    ASSERT_NE(saved.find("260310091543"), nullptr);
    EXPECT_EQ(saved.find("260310091542")->m_text, "Premier");
    EXPECT_EQ(saved.find("260310091543")->m_text, "Second");
}

TEST_F(NoteWindowTest, SaveThatCannotWriteKeepsTheWindowAndTheMap)
{
    // The data file's folder is missing, or refuses new files (a read-only home): refused
    // before anything is read, saying where and why, in the language of the resources.
    const struct {
        const char* what;
        const char* folder; // under the test's folder
        int createError;    // of the writer's "create"
        const char* french;
        const char* english;
    } cases[] = {
        {"missing folder", "/absent", 0, "%1 est introuvable.", "%1 was not found."},
        {"read-only folder", "", EROFS, "L'accès à %1 a été refusé. Le disque est en lecture seule.",
         "Access to %1 was denied. The disk is read-only."},
    };
    // Static so that the capture-less lambda given to the hook can read it.
    static int createError = 0;
    // Each case runs first with the built-in French strings, then with the English resource
    // library loaded.
    for (const bool english : {false, true}) {
        if (english) {
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (english ? " (English)" : ""));
            m_platform.forgetMessages();
            // With "/absent" the folder in which the data file is expected does not exist.
            m_platform.setProgramPath(folder() + c.folder + "/Sablo");
            createError = c.createError;
            // Fails only the step named "create" with the case's code; every other step gets 0 and
            // proceeds.
            SetFileWriteFaultHook([](const char* call) { return std::string(call) == "create" ? createError : 0; });
            const Run r = run([](CNote& note) {
                QTest::keyClicks(note.control(CNote::IDC_TEXT), "Ne pas perdre");
                ClickControl(note, CNote::IDC_SAVE);
                // After the refusal the typed text is still in the window.
                EXPECT_EQ(note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(), "Ne pas perdre");
            });
            // Removed right after the run so the checks and the next case write normally.
            SetFileWriteFaultHook(nullptr);
            EXPECT_TRUE(r.leftOpen);
            ASSERT_EQ(m_platform.messages().size(), 1u);
            std::string reason = english ? c.english : c.french;
            // Fills %1 with the folder in which the data file was expected.
            reason.replace(reason.find("%1"), 2, folder() + c.folder);
            // The message puts a fixed first line and a blank line before the localized reason.
            EXPECT_EQ(m_platform.messages()[0].text, "Pb on disk ?\n\n" + reason);
            EXPECT_EQ(m_platform.messages()[0].caption, "Sablo");
            EXPECT_TRUE(m_notes.empty());
            EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
        }
    }
    // Back to the built-in strings, because the message expected below is in French.
    ResetResourceModule();
    m_platform.forgetMessages();

    // The write itself fails: the old record stays in map and file, and the
    // window keeps the note's key for the next save, which then replaces it.
    m_platform.setProgramPath(folder() + "/Sablo");
    const CAlarm stored = SampleNote();
    store(stored);
    // Only the final rename fails; the message expected below gives the disk-full reason and names
    // the data file.
    SetFileWriteFaultHook([](const char* call) { return std::string(call) == "rename" ? 28 : 0; });
    const Run r = run([&](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "modifie ");
        ClickControl(note, CNote::IDC_SAVE);
        // The typed text goes in at the caret, in front of the old text.
        EXPECT_EQ(note.noteText(), "modifie Rendez-vous\r\nchez le dentiste");
        ASSERT_EQ(m_platform.messages().size(), 1u);
        EXPECT_EQ(m_platform.messages()[0].text,
                  "Pb on disk ?\n\nDisque plein pendant l'accès à " + dataPath() + ".");
        ASSERT_EQ(m_notes.size(), 1u);
        // After the failed rename the old record is intact both in the map and in the file.
        EXPECT_EQ(*m_notes.find(stored.m_key), stored);
        EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
        // The window still holds the stored key, so the retry replaces that note instead of
        // creating a new key.
        EXPECT_TRUE(note.ownsKey());

        SetFileWriteFaultHook(nullptr);
        // Removed inside act so that the second click writes and closes the window.
        ClickControl(note, CNote::IDC_SAVE);
    }, NoteWindowMode::Edit, &stored);
    // Removed again after the run, in case act stopped early on a failed assertion.
    SetFileWriteFaultHook(nullptr);
    EXPECT_FALSE(r.leftOpen);
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_NE(saved.find(stored.m_key), nullptr);
    // One note only, under the old key, now with the new text.
    EXPECT_EQ(saved.find(stored.m_key)->m_text, "modifie Rendez-vous\r\nchez le dentiste");
}

TEST_F(NoteWindowTest, SaveWhileAnotherProgramHoldsTheLockKeepsTheWindowUntilTheLockIsFree)
{
    // Saved and shortened to 100 ms so the refused save gives up quickly; the old value is put
    // back at the end.
    const int timeoutBefore = NotesLockTimeoutMs();
    SetNotesLockTimeoutMs(100);
    const CAlarm stored = SampleNote();
    // New adds a second note under a fresh key; Edit replaces the sample.
    for (const NoteWindowMode mode : {NoteWindowMode::New, NoteWindowMode::Edit}) {
        SCOPED_TRACE(mode == NoteWindowMode::New ? "new note" : "existing note");
        // Reset on each pass so that the Edit pass starts from the sample alone.
        m_notes.clear();
        store(stored);
        const auto fileBytes = [this] {
            QFile f(QString::fromStdString(dataPath()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Raw bytes, so the check can show that the refused save wrote nothing at all.
        const QByteArray before = fileBytes();
        const std::size_t messagesBefore = m_platform.messages().size();
        // Another program's lock: flock locks belong to the open file description, so
        // this one of the test stands for another process.
        const int other = ::open(NotesLockPath(dataPath()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(other, 0);
        // LOCK_NB makes this fail at once, instead of waiting, if the lock were already held.
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        const std::string typed = "Toujours la ";
        // In Edit mode the typed text goes in front of the stored text.
        const std::string text = mode == NoteWindowMode::New ? typed : typed + stored.m_text;
        const Run r = run([&](CNote& note) {
            QTest::keyClicks(note.control(CNote::IDC_TEXT), QString::fromStdString(typed));
            ClickControl(note, CNote::IDC_SAVE);
            // ShownNote gives the window on screen; it is still this one.
            EXPECT_EQ(ShownNote(), &note) << "the window stays open";
            EXPECT_EQ(note.noteText(), text);
            ASSERT_EQ(m_platform.messages().size(), messagesBefore + 1);
            const FakePlatform::Message& m = m_platform.messages().back();
            EXPECT_EQ(m.text, "Le fichier des notes " + dataPath() + " est utilisé par un autre programme.\n"
                              "Rien n'a été enregistré : réessayez dans un instant.");
            EXPECT_EQ(m.caption, "Sablo");
            // An OK box with a warning icon.
            EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONEXCLAMATION));
            EXPECT_EQ(fileBytes(), before) << "nothing written";
            ASSERT_EQ(m_notes.size(), 1u);
            EXPECT_EQ(*m_notes.find(stored.m_key), stored);

            // The other program is done: the same click saves.
            ::close(other);
            ClickControl(note, CNote::IDC_SAVE);
        }, mode, &stored);
        EXPECT_FALSE(r.leftOpen);
        // The save that succeeds adds no message.
        EXPECT_EQ(m_platform.messages().size(), messagesBefore + 1);
        const NotesMap saved = fileNotes();
        // New leaves a note beside the sample; Edit replaces it.
        EXPECT_EQ(saved.size(), mode == NoteWindowMode::New ? 2u : 1u);
        bool found = false;
        for (const auto& entry : saved)
            found = found || entry.second.m_text == text;
        EXPECT_TRUE(found) << "the text typed is in the file";
        if (mode == NoteWindowMode::New) {
            ASSERT_NE(saved.find(stored.m_key), nullptr);
            EXPECT_EQ(*saved.find(stored.m_key), stored) << "the other note is untouched";
        }
    }
    SetNotesLockTimeoutMs(timeoutBefore);
}

TEST_F(NoteWindowTest, NoteSavedOffEveryScreenOpensFullyOnTheNearest)
{
    CAlarm stored = SampleNote();
    // Right and bottom lie far beyond any screen; the size held is 300 by 250.
    stored.m_rect = {9000, 7000, 9300, 7250};
    store(stored);
    run([](CNote& note) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The window is moved wholly inside the primary screen's available area while keeping its
        // stored size.
        EXPECT_TRUE(screen.contains(note.frameGeometry())) << screen.width() << "x" << screen.height();
        EXPECT_EQ(note.frameGeometry().size(), QSize(300, 250));
    }, NoteWindowMode::Edit, &stored);
}

TEST_F(NoteWindowTest, TextButtonsHideAndHelp)
{
    // An empty clipboard, so Paste starts disabled.
    m_platform.setClipboard(std::nullopt);
    run([&](CNote& note) {
        auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
        QTest::keyClicks(text, "abc");
        EXPECT_FALSE(Enabled(note, CNote::IDC_PASTE));
        // Cut with no selection takes the whole text and empties the field.
        ClickControl(note, CNote::IDC_CUT);
        EXPECT_EQ(m_platform.clipboardText(), std::optional<std::string>("abc"));
        EXPECT_EQ(text->toPlainText(), "");
        // With no text, Cut, Copy, Undo and Print are disabled, while Paste now has something to
        // paste.
        for (int id : {CNote::IDC_CUT, CNote::IDC_COPY, CNote::IDC_UNDO, CNote::IDC_PRINT})
            EXPECT_FALSE(Enabled(note, id)) << id;
        EXPECT_TRUE(Enabled(note, CNote::IDC_PASTE));
        // Copy with nothing selected takes the whole text; Undo is one level deep.
        QTest::keyClicks(text, "abc");
        text->moveCursor(QTextCursor::End);
        // The caret is at the end with nothing selected; Copy selects the whole text as well as
        // copying it.
        ClickControl(note, CNote::IDC_COPY);
        EXPECT_EQ(text->textCursor().selectedText(), "abc");
        text->moveCursor(QTextCursor::Start);
        // Pasted at the start: "abc" in front of "abc".
        ClickControl(note, CNote::IDC_PASTE);
        EXPECT_EQ(text->toPlainText(), "abcabc");
        ClickControl(note, CNote::IDC_UNDO);
        EXPECT_EQ(text->toPlainText(), "abc");
        // A second Undo puts the paste back: Undo only toggles the last change.
        ClickControl(note, CNote::IDC_UNDO);
        EXPECT_EQ(text->toPlainText(), "abcabc");

        auto* pin = note.control<BitmapButton>(CNote::IDC_PIN);
        EXPECT_TRUE(pin->isChecked());
        // The pin's checked state, the window's topmost state and g_noteVisible change together.
        QTest::mouseClick(pin, Qt::LeftButton);
        EXPECT_FALSE(note.isTopmost());
        EXPECT_FALSE(g_noteVisible);
        EXPECT_FALSE(pin->isChecked());
        QTest::mouseClick(pin, Qt::LeftButton);
        EXPECT_TRUE(note.isTopmost());
        EXPECT_TRUE(g_noteVisible);
        EXPECT_TRUE(pin->isChecked());
        EXPECT_TRUE(note.isVisible());

        // Help drops topmost, unchecks the pin and clears g_noteWindowOpen, while the window stays
        // on screen.
        ClickControl(note, CNote::IDC_HELP);
        EXPECT_FALSE(note.isTopmost());
        EXPECT_FALSE(g_noteVisible);
        EXPECT_FALSE(pin->isChecked());
        EXPECT_FALSE(g_noteWindowOpen);
        EXPECT_TRUE(note.isVisible());
    });
    // The help was asked for at topic 7.
    EXPECT_NE(std::find(m_platform.calls.begin(), m_platform.calls.end(), "showHelp|7"), m_platform.calls.end());
}

TEST_F(NoteWindowTest, TextKeepsItsMarginsWhenResized)
{
    run([](CNote& note) {
        // Scale from 96 dpi: at 96 the sides and bottom keep 8 px and the text starts at y = 150;
        // at 144 dpi d is 1.5, giving 12 and 225.
        const double d = note.logicalDpiY() / 96.0;
        const int m = int(d * 8), t = int(d * 150);
        // Checked at the opening size and again after a resize, so the layout has to follow the
        // window.
        for (QSize size : {note.size(), QSize(700, 560)}) {
            note.resize(size);
            const QRect g = note.control(CNote::IDC_TEXT)->geometry();
            EXPECT_EQ(g, QRect(m, t, note.width() - 2 * m, note.height() - t - m));
        }
    });
}

TEST_F(NoteWindowTest, DuplicateGivesTwoNotesAndTheFirstKeepsItsMusic)
{
    CAlarm stored = SampleNote();
    // The music block makes the original start its music when it opens.
    stored.m_text += MusicBlock("/music/reveil.mp3");
    store(stored);
    bool nestedActed = false;
    const Run r = run([&](CNote& outer) {
        // Runs inside the copy's modal loop, which the Duplicate click starts.
        QTimer::singleShot(0, [&] {
            CNote* copy = NoteOver(&outer);
            if (!copy)
                return;
            nestedActed = true;
            EXPECT_EQ(copy->noteText(), "Rendez-vous\r\nchez le dentiste");
            // The copy is one-off (type 0), though the original is daily.
            EXPECT_EQ(copy->control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 0);
            // The copy keeps the original's key, so its save replaces the stored note.
            EXPECT_EQ(copy->key(), stored.m_key);
            // The copy has no music; its tooltip shows the resource string with that id instead of
            // a path.
            EXPECT_EQ(copy->control(CNote::IDC_MUSIC)->toolTip().toStdString(), LoadString(32871));
            ClickControl(*copy, CNote::IDC_SAVE);
        });
        ClickControl(outer, CNote::IDC_DUPLICATE);
        EXPECT_EQ(outer.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        // Saved after the copy, the original is stored under the key of now, 260310091542, as the
        // checks below show.
        ClickControl(outer, CNote::IDC_SAVE);
    }, NoteWindowMode::Edit, &stored);
    ASSERT_TRUE(nestedActed);
    EXPECT_EQ(r.result, QDialog::Accepted);
    // The music started once, when the original opened, and not for the copy.
    EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "shellOpen|/music/reveil.mp3"), 1);
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 2u);
    // The copy, saved first, replaced the note both windows were opened for.
    const CAlarm* copy = saved.find(stored.m_key);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_typeCount, 0);
    EXPECT_EQ(copy->m_text, "Rendez-vous\r\nchez le dentiste");
    const CAlarm* first = saved.find("260310091542");
    ASSERT_NE(first, nullptr);
    // The original's text comes back with its music block appended.
    EXPECT_EQ(first->m_text, "Rendez-vous\r\nchez le dentiste \r\n \xc2\xb2musik/music/reveil.mp3");
    EXPECT_EQ(first->m_typeCount, 3);
}

TEST_F(NoteWindowTest, EnglishResourcesShowTwelveHourTimeAndEnglishWarningCaption)
{
    // With the English resources the time picker uses a twelve-hour format.
    ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
    CAlarm stored = SampleNote();
    // 09:30 less one minute, so 09:29 is stored and 9:30 AM is expected on screen.
    stored.m_alarm = DateTime(DateTime::fromFields(2026, 3, 12, 9, 30).m_dt - 60.0 / 86400.0);
    stored.m_text = "Call" + WarningBlock("You asked to be warned 1 Minute(s) before.", -59);
    store(stored);
    QString shown, delay;
    run([&](CNote& note) {
        shown = note.control<QTimeEdit>(CNote::IDC_TIME)->text();
        delay = note.control<QTimeEdit>(CNote::IDC_DELAY)->text();
    }, NoteWindowMode::Edit, &stored);
    // Unloaded right after the run, before any assertion could stop the test.
    ResetResourceModule();
    EXPECT_EQ(shown, "9:30 AM");
    EXPECT_EQ(delay, "0:00");
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].caption, "Sablo : Warning");
}

// A marker word typed in the text, in its middle or at its end, is refused at save in the
// language of the resources; the window stays open with the text as typed and nothing is
// stored. A stored text holding one (from an older version) opens whole and starts nothing.
TEST_F(NoteWindowTest, TypedMarkersAreRefusedAtSaveAndOpenAsText)
{
    // Each case gives the text to insert and the marker that must be selected after the refused
    // save, with markers both in the middle and at the end.
    const struct { const char* typed; const char* marker; } cases[] = {
        {"code \xC2\xB2prev du badge\nsuite", "\xC2\xB2prev"},
        {"badge \xC2\xB2prev", "\xC2\xB2prev"},
        {"rock \xC2\xB2musik/usr/bin/xterm\nsuite", "\xC2\xB2musik"},
        {"rock \xC2\xB2musik/usr/bin/xterm", "\xC2\xB2musik"},
        {"a \xC2\xB2msgPrev b", "\xC2\xB2msgPrev"},
    };
    const CAlarm stored = SampleNote();
    store(stored);
    for (bool english : {false, true}) {
        if (english)
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (english ? " (English)" : ""));
            const std::size_t before = m_platform.messages().size();
            const Run r = run([&](CNote& note) {
                auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
                // The sample's text is cleared so that only the case's text is in the field.
                text->clear();
                // QTest cannot type "²" as keys: the text goes in as typed text at the cursor.
                text->insertPlainText(QString::fromUtf8(c.typed));
                // A real mouse click on the Save button where it is drawn.
                ClickWhereDrawn(note.control(CNote::IDC_SAVE));
                EXPECT_EQ(text->toPlainText(), QString::fromUtf8(c.typed));
                // The refusal selects the marker that caused it.
                EXPECT_EQ(text->textCursor().selectedText(), QString::fromUtf8(c.marker));
            }, NoteWindowMode::Edit, &stored);
            EXPECT_TRUE(r.leftOpen);
            ASSERT_EQ(m_platform.messages().size(), before + 1);
            // TypedMarkerMessage builds the expected text for the language and marker.
            EXPECT_EQ(m_platform.messages()[before].text, TypedMarkerMessage(english, c.marker));
            EXPECT_EQ(m_platform.messages()[before].caption, "Sablo");
            EXPECT_EQ(m_notes.size(), 1u);
            // The stored note is left as it was, in the map and in the file.
            EXPECT_EQ(*m_notes.find(stored.m_key), stored);
            EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
        }
        // Unloads the English resources after that pass; before the French pass none were loaded.
        ResetResourceModule();
    }
    const std::string french = TypedMarkerMessage(false, "\xC2\xB2prev");
    // The two languages' messages differ, so the checks above really tell French from English.
    EXPECT_NE(french, TypedMarkerMessage(true, "\xC2\xB2prev"));

    // Stored with typed markers by an older version: opens whole, starts nothing.
    CAlarm old = SampleNote();
    old.m_key = "250101000000";
    // Markers held in a stored text with a CRLF line break.
    old.m_text = "RDV \xC2\xB2prev 12 h\r\nrock \xC2\xB2musik/usr/bin/xterm";
    store(old);
    m_platform.calls.clear();
    const std::size_t before = m_platform.messages().size();
    QString shown;
    run([&](CNote& note) { shown = note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(); },
        NoteWindowMode::Edit, &old);
    // Shown whole, CRLF as a plain line break, with the markers kept as text.
    EXPECT_EQ(shown, QString::fromUtf8("RDV \xC2\xB2prev 12 h\nrock \xC2\xB2musik/usr/bin/xterm"));
    // No warning box is raised and no music is started.
    EXPECT_EQ(m_platform.messages().size(), before);
    EXPECT_TRUE(std::none_of(m_platform.calls.begin(), m_platform.calls.end(),
                             [](const std::string& call) { return call.rfind("shellOpen", 0) == 0; }));
}

} // namespace

// Every label's text ends a few pixels before the control that follows it on its
// row: "Alarme le :" must not run into the date picker's check box.
TEST_F(NoteWindowTest, LabelsDoNotTouchTheControlsBesideThem)
{
    run([](CNote& note) {
        const QList<QLabel*> labels = note.findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        bool sawDateLabel = false;
        for (QLabel* label : labels) {
            if (label->text().isEmpty())
                continue;
            const QRect lg = label->geometry();
            // Where the drawn text ends: the label's left edge plus the width of its text, not the
            // label's own width.
            const int textEnd = lg.x() + label->fontMetrics().horizontalAdvance(label->text());
            // The nearest visible control to the right whose rows overlap the label's.
            const QWidget* next = nullptr;
            // Direct children only, so the controls considered are those laid out on the window
            // itself.
            for (QWidget* w : note.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect g = w->geometry();
                // Skips the label, hidden widgets, anything starting at or left of the label,
                // anything without vertical overlap with it, and group boxes, which span several
                // rows.
                if (w == label || w->isHidden() || g.x() < lg.x() + 1 || g.bottom() < lg.top() ||
                    g.top() > lg.bottom() || qobject_cast<QGroupBox*>(w))
                    continue;
                if (!next || g.x() < next->geometry().x())
                    next = w;
            }
            if (!next)
                continue;
            if (next == note.control(CNote::IDC_DATE))
                sawDateLabel = true;
            // At least 3 px must separate the end of the text from the next control.
            EXPECT_GE(next->geometry().x() - textEnd, 3) << label->text().toStdString();
        }
        // Makes sure the date label's case was actually reached.
        EXPECT_TRUE(sawDateLabel);
    });
}

// --- every control of the note window, by its effect ----------------------------------------

namespace {

// The point of a spin box's up or down arrow, where the style draws it.
QPoint SpinArrow(QAbstractSpinBox* box, bool up)
{
    // Filled as the spin box fills it for painting, so the style returns the same arrow rectangles
    // it draws.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.rect = box->rect();
    option.frame = box->hasFrame();
    option.buttonSymbols = box->buttonSymbols();
    option.subControls = QStyle::SC_All;
    // Both steps enabled so that the style lays out both arrows whatever the current value.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box->style()
        ->subControlRect(QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box)
        .center();
}

// The drop-down arrow of a date field with a calendar, where the style draws it.
QPoint DropDownArrow(QDateEdit* edit)
{
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.frame = edit->hasFrame();
    option.subControls = QStyle::SC_All;
    // A QDateEdit with a calendar popup is laid out as an editable combo box; the centre of its
    // arrow is where a click opens the calendar.
    return edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit).center();
}

// Clicks the day of the month shown by the calendar that dropped down.
void ClickDayInCalendar(int day)
{
    // While it is open, the calendar is the active popup.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "no calendar dropped down";
    auto* calendar = popup->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    const QAbstractItemModel* model = days->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Days of the month shown; those of the months around it come first or last.
            const bool around = (row <= 2 && model->data(index).toInt() > 20) || (row >= 5 && model->data(index).toInt() < 15);
            if (model->data(index).toInt() == day && !around) {
                ClickWhereDrawn(days->viewport(), days->visualRect(index).center());
                return;
            }
        }
    }
    // ADD_FAILURE rather than ASSERT, so the caller carries on and its own checks report as well.
    ADD_FAILURE() << "no day " << day << " in the calendar";
}

// The up or down arrow of an up-down control.
QToolButton* UpDownArrow(UpDownControl* spin, bool up)
{
    // Matched by arrow type; if there is no such button nullptr comes back and is passed on to the
    // click as it is.
    for (QToolButton* b : spin->findChildren<QToolButton*>())
        if (b->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow))
            return b;
    return nullptr;
}

// Opens a drop-down list with the mouse and clicks its item index.
void ChooseInCombo(QComboBox* combo, int index)
{
    // The click where the combo is drawn drops its list down.
    ClickWhereDrawn(combo);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << "the list did not drop down";
    const QRect item = list->visualRect(combo->model()->index(index, 0));
    ASSERT_FALSE(item.isEmpty());
    // The list ignores a release that comes at once after it dropped down.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ClickWhereDrawn(list->viewport(), item.center());
    // Choosing an item closes the list and makes it current.
    ASSERT_FALSE(list->isVisible());
    ASSERT_EQ(combo->currentIndex(), index);
}

// Types into a one-line field as a user does: a click in it, everything selected, the new text.
void TypeInto(QLineEdit* edit, const QString& text)
{
    ClickWhereDrawn(edit);
    // Ctrl+A selects everything, so the keys typed next replace the old text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// A spot of the window that no control covers.
QPoint FreeSpot(QWidget& window)
{
    // Starts at the top centre and steps down 2 px until no child lies under the point; it stops
    // at the bottom edge, and the caller asserts that childAt is empty there.
    QPoint free(window.width() / 2, 2);
    while (window.childAt(free) && free.y() < window.height())
        free.ry() += 2;
    return free;
}

// The tray menu opened over a note window: its place and pause label are recorded, then the
// item of command id is clicked where it is drawn.
struct MenuUse {
    // The menu's position on screen when it was found.
    QPoint at;
    // The text of the pause item, recorded to check its language.
    QString pauseLabel;
    // Set only when the item with the id was found and clicked.
    bool used = false;
};
void ChooseInMenuSoon(MenuUse& use, int id)
{
    // 50 ms later, so it fires inside the menu's own loop once the key or click has opened it; use
    // is captured by reference and must outlive the timer, which is why the callers keep it
    // static.
    QTimer::singleShot(50, [&use, id] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        use.at = menu->pos();
        for (QAction* a : menu->actions()) {
            // Recorded whatever id is to be chosen.
            if (a->data().toInt() == CSabloDlg::ID_PAUSE)
                use.pauseLabel = a->text();
        }
        for (QAction* a : menu->actions()) {
            if (a->data().toInt() == id) {
                use.used = true;
                ClickWhereDrawn(menu, menu->actionGeometry(a).center());
                return;
            }
        }
        // Closes the menu when the id is absent, so its loop ends and the test fails on used
        // instead of hanging.
        menu->close();
    });
}

// The parameter selects English resources when true and the built-in French strings when false.
class NoteWindowEffects : public NoteWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        NoteWindowTest::SetUp();
        // Reset before loading, so resources from an earlier test cannot carry over.
        ResetResourceModule();
        english = GetParam();
        if (english) {
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
        }
    }
    void TearDown() override
    {
        ResetResourceModule();
        NoteWindowTest::TearDown();
    }

    // Each row starts from the same place: no data file (or the sample note alone), nothing
    // recorded, an empty clipboard, no key held, the shared flags as at start.
    void Fresh(bool withSample)
    {
        ResetGlobals();
        // Removed so new-note rows start with no data file; withSample then writes the sample
        // afresh.
        QFile::remove(QString::fromStdString(dataPath()));
        m_notes.clear();
        m_platform.calls.clear();
        m_platform.forgetMessages();
        // nullopt is the empty clipboard, so Paste starts disabled.
        m_platform.setClipboard(std::nullopt);
        m_platform.setShiftDown(false);
        // Cleared so only the Print row, which sets it, prints to a file.
        m_platform.printPdfPath.clear();
        if (withSample)
            store(SampleNote());
    }

    // The one note the file holds.
    CAlarm OnlyNote() const
    {
        const NotesMap saved = fileNotes();
        EXPECT_EQ(saved.size(), 1u);
        // After the EXPECT has recorded a wrong count, an empty file still yields a default note
        // so the row's checks go on.
        return saved.empty() ? CAlarm{} : (*saved.begin()).second;
    }

    // Seconds are 0: a note saved from the pickers drops the clock's 42 seconds.
    static DateTime At(int y, int mo, int d, int h, int mi) { return DateTime::fromFields(y, mo, d, h, mi, 0); }
    // A moment moved by hours and minutes, in the data file's day arithmetic.
    static DateTime After(DateTime t, int hours, int minutes)
    {
        // span gives days, so hours and minutes add as fractions of a day; negative values move
        // earlier, as the warning rows use.
        return DateTime(t.m_dt + DateTime::span(0, hours, minutes, 0));
    }

    bool english = false;
};

// Every button, field, arrow, key and menu of the note window, each driven where it is drawn
// with the mouse or the keyboard, and the effect it must have checked: the note saved in the
// data file with the right alarm, the clipboard, the PDF printed, the music started, the help
// asked, the window kept on top or not, closed, deleted. The clock reads Tuesday 10 March 2026,
// 09:15:42: a new note's pickers say 10 March, 9:15.
TEST_P(NoteWindowEffects, EveryControlDoesItsJob)
{
    using Window = CNote;
    const std::string kNew = "260310091542"; // the key of a note first saved now
    const CAlarm sample = SampleNote();
    auto text = [](CNote& n) { return n.control<QPlainTextEdit>(CNote::IDC_TEXT); };
    // Typed as keys, a line break with the Enter key.
    auto typeText = [&](CNote& n, const QString& s) {
        ClickWhereDrawn(text(n));
        // Split on line breaks, with Return pressed between the lines so the text field receives
        // real line breaks.
        const QStringList lines = s.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(text(n), Qt::Key_Return);
            QTest::keyClicks(text(n), lines[i]);
        }
    };
    auto save = [](CNote& n) { ClickControl(n, CNote::IDC_SAVE); };
    auto combo = [](CNote& n, int id) { return n.control<QComboBox>(id); };
    auto line = [](CNote& n, int id) { return n.control<QLineEdit>(id); };
    auto time = [](CNote& n, int id) { return n.control<QTimeEdit>(id); };
    // What the pickers showed when Save was clicked, for the rows whose step the user chose.
    QDateTime shown;

    // One control: its name and effect for the trace, whether it opens on the sample, the actions
    // in the window, and the checks after the run.
    struct Row {
        const char* control;
        const char* effect;
        bool existing; // the window opens on the sample note; otherwise a new note
        std::function<void(Window&)> drive;
        std::function<void(const NoteWindowRun&)> check;
    };
    const Row rows[] = {
        // --- buttons ---
        {"Save (disk button)", "the note is stored with the key of now and the pickers' alarm", false,
         [&](Window& n) {
             typeText(n, "Rappel");
             save(n);
         },
         [&](const NoteWindowRun& r) {
             EXPECT_EQ(r.result, QDialog::Accepted);
             const CAlarm note = OnlyNote();
             EXPECT_EQ(note.m_key, kNew);
             EXPECT_EQ(note.m_text, "Rappel");
             // No type and no count: saved at the pickers' moment, 09:15 on 10 March.
             EXPECT_EQ(note.m_alarm, At(2026, 3, 10, 9, 15));
             EXPECT_EQ(note.m_typeCount, 0);
         }},
        {"Save with Shift held", "a daily note keeps the pickers' day: no step", false,
         [&](Window& n) {
             typeText(n, "Sans pas");
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 3);
             // Shift held skips the daily step, so the alarm stays on 10 March; the type list row,
             // without Shift, gets 11 March.
             m_platform.setShiftDown(true);
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             EXPECT_EQ(note.m_alarm, At(2026, 3, 10, 9, 15));
             EXPECT_EQ(note.m_typeCount, 3);
         }},
        {"Couper (scissors)", "the text goes to the clipboard and leaves the window", false,
         [&](Window& n) {
             typeText(n, "Couper ceci");
             ClickControl(n, CNote::IDC_CUT);
             EXPECT_EQ(text(n)->toPlainText(), "");
         },
         [&](const NoteWindowRun&) {
             // Cut with no selection sends the whole text to the clipboard.
             EXPECT_EQ(m_platform.clipboardText(), std::optional<std::string>("Couper ceci"));
         }},
        {"Copier", "the whole text goes to the clipboard and stays", false,
         [&](Window& n) {
             typeText(n, "Ligne 1\nLigne 2");
             ClickControl(n, CNote::IDC_COPY);
             EXPECT_EQ(text(n)->toPlainText(), "Ligne 1\nLigne 2");
         },
         [&](const NoteWindowRun&) {
             // The clipboard gets CRLF line breaks, while the field keeps plain ones.
             EXPECT_EQ(m_platform.clipboardText(), std::optional<std::string>("Ligne 1\r\nLigne 2"));
         }},
        {"Coller", "the clipboard's text comes in at the caret, and is saved with the note", false,
         [&](Window& n) {
             m_platform.setClipboard("du presse-papiers");
             typeText(n, "Texte ");
             // Pasted at the caret, which is at the end of the typed text.
             ClickControl(n, CNote::IDC_PASTE);
             save(n);
         },
         [&](const NoteWindowRun&) { EXPECT_EQ(OnlyNote().m_text, "Texte du presse-papiers"); }},
        {"Undo", "the last change is undone, a second click redoes it", false,
         [&](Window& n) {
             m_platform.setClipboard(" et de l'eau");
             typeText(n, "Du pain");
             ClickControl(n, CNote::IDC_PASTE);
             ClickControl(n, CNote::IDC_UNDO);
             EXPECT_EQ(text(n)->toPlainText(), "Du pain");
             ClickControl(n, CNote::IDC_UNDO);
             // The second Undo puts the paste back.
             EXPECT_EQ(text(n)->toPlainText(), "Du pain et de l'eau");
             save(n);
         },
         [&](const NoteWindowRun&) { EXPECT_EQ(OnlyNote().m_text, "Du pain et de l'eau"); }},
        {"Dupliq", "a second window opens on the same note, one-off; its save replaces the note", true,
         [&](Window& n) {
             // Scheduled before Duplicate so that it fires inside the copy's modal loop.
             QTimer::singleShot(0, [&] {
                 CNote* copy = NoteOver(&n);
                 if (!copy)
                     return;
                 EXPECT_EQ(copy->noteText(), sample.m_text);
                 EXPECT_EQ(copy->control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 0);
                 save(*copy);
             });
             ClickControl(n, CNote::IDC_DUPLICATE);
             // Escape closes the original without saving, so only the copy's save reaches the
             // file.
             QTest::keyClick(&n, Qt::Key_Escape);
         },
         [&](const NoteWindowRun& r) {
             EXPECT_EQ(r.result, QDialog::Rejected);
             const CAlarm note = OnlyNote();
             EXPECT_EQ(note.m_key, sample.m_key);
             EXPECT_EQ(note.m_text, sample.m_text);
             EXPECT_EQ(note.m_typeCount, 0) << "the copy is one-off";
         }},
        {"Print", "the note is printed (to PDF here) under its title", false,
         [&](Window& n) {
             // Set on the fake platform so that printing writes a PDF at this path.
             m_platform.printPdfPath = m_dir.filePath("note.pdf").toStdString();
             typeText(n, "RDV: dentiste\nmardi matin");
             ClickControl(n, CNote::IDC_PRINT);
         },
         [&](const NoteWindowRun&) {
             const QString printed = PdfText(m_dir.filePath("note.pdf"));
             const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
             ASSERT_GE(lines.size(), 3);
             // The first line printed reads "RDV".
             EXPECT_EQ(lines[0].trimmed(), "RDV");
             EXPECT_TRUE(printed.contains("RDV: dentiste")) << printed.toStdString();
             EXPECT_TRUE(printed.contains("mardi matin")) << printed.toStdString();
         }},
        {"Pin (hide/show)", "the window stops being on top, then is on top again", false,
         [&](Window& n) {
             EXPECT_TRUE(n.isTopmost());
             ClickControl(n, CNote::IDC_PIN);
             EXPECT_FALSE(n.isTopmost());
             EXPECT_FALSE(g_noteVisible);
             // The pin is checkable; unchecked means the window is no longer topmost.
             EXPECT_FALSE(n.control<QPushButton>(CNote::IDC_PIN)->isChecked());
             ClickControl(n, CNote::IDC_PIN);
             EXPECT_TRUE(n.isTopmost());
             EXPECT_TRUE(g_noteVisible);
             EXPECT_TRUE(n.control<QPushButton>(CNote::IDC_PIN)->isChecked());
             EXPECT_TRUE(n.isVisible());
         },
         [&](const NoteWindowRun& r) { EXPECT_TRUE(r.leftOpen); }},
        {"Aide (question mark)", "the help opens at the note's topic; the window steps back", false,
         [&](Window& n) {
             ClickControl(n, CNote::IDC_HELP);
             EXPECT_FALSE(n.isTopmost());
             EXPECT_FALSE(g_noteVisible);
             EXPECT_FALSE(g_noteWindowOpen) << "due notes may open again";
             EXPECT_TRUE(n.isVisible());
         },
         [&](const NoteWindowRun&) {
             // The help was asked for at topic 7, once.
             EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "showHelp|7"), 1);
         }},
        {"Musik, a file chosen", "the file is stored with the note and starts when the note opens", false,
         [&](Window& n) {
             m_platform.queueOpenFile("/music/reveil.mp3");
             typeText(n, "Debout");
             ClickControl(n, CNote::IDC_MUSIC);
             EXPECT_EQ(n.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             EXPECT_EQ(note.m_text, "Debout" + MusicBlock("/music/reveil.mp3"));
             // Choosing the file starts nothing.
             EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "shellOpen|/music/reveil.mp3"), 0)
                 << "nothing plays when it is chosen";
             // Reopening the saved note in Edit mode starts its music once.
             RunNoteWindowWith(m_platform, m_notes, [](CNote&) {}, NoteWindowMode::Edit, &note);
             EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "shellOpen|/music/reveil.mp3"), 1);
         }},
        {"Musik, cancelled", "the note has no music", false,
         [&](Window& n) {
             m_platform.queueOpenFile(std::nullopt);
             typeText(n, "Silence");
             ClickControl(n, CNote::IDC_MUSIC);
             EXPECT_EQ(n.control(CNote::IDC_MUSIC)->toolTip().toStdString(), LoadString(32871));
             save(n);
         },
         [&](const NoteWindowRun&) {
             EXPECT_EQ(OnlyNote().m_text, "Silence");
             EXPECT_EQ(std::count_if(m_platform.calls.begin(), m_platform.calls.end(),
                                     [](const std::string& c) { return c.rfind("chooseOpenFile|", 0) == 0; }), 1);
         }},
        {"close box, answered Yes", "the note is deleted from the data file", true,
         [&](Window& n) {
             m_platform.queueAnswer(IDYES);
             // Closed through the window handle, as the close box does, which asks before
             // deleting.
             n.windowHandle()->close();
         },
         [&](const NoteWindowRun& r) {
             EXPECT_FALSE(r.leftOpen);
             EXPECT_TRUE(fileNotes().empty());
             ASSERT_EQ(m_platform.messages().size(), 1u);
             EXPECT_EQ(m_platform.messages()[0].text, LoadString(32842));
         }},
        {"close box, answered No", "the window stays and the note with it", true,
         [&](Window& n) {
             m_platform.queueAnswer(IDNO);
             n.windowHandle()->close();
             // After No the window is still shown.
             EXPECT_TRUE(n.isVisible());
         },
         [&](const NoteWindowRun& r) {
             EXPECT_TRUE(r.leftOpen);
             EXPECT_EQ(OnlyNote(), sample);
         }},
        // --- fields and their arrows ---
        {"type list", "the note is stored with its type and one step of it", false,
         [&](Window& n) {
             typeText(n, "Chaque jour");
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 3);
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             EXPECT_EQ(note.m_typeCount, 3);
             // One daily step from 10 March 09:15 gives 11 March 09:15.
             EXPECT_EQ(note.m_alarm, At(2026, 3, 11, 9, 15));
         }},
        {"x field, typed", "every 15 minutes: the count is stored and stepped", false,
         [&](Window& n) {
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 7);
             TypeInto(line(n, CNote::IDC_COUNT), "15");
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // The expected values fit count × 100 + type index: 15 × 100 + 7 = 1507; the alarm is
             // stepped by 15 minutes.
             EXPECT_EQ(note.m_typeCount, 1507);
             EXPECT_EQ(note.m_alarm, After(At(2026, 3, 10, 9, 15), 0, 15));
         }},
        {"x arrows, up twice", "every 2 hours", false,
         [&](Window& n) {
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 8);
             auto* spin = n.control<UpDownControl>(CNote::IDC_COUNT_SPIN);
             ClickWhereDrawn(UpDownArrow(spin, true));
             ClickWhereDrawn(UpDownArrow(spin, true));
             // Two clicks on the up arrow from 0 give 2.
             EXPECT_EQ(line(n, CNote::IDC_COUNT)->text(), "2");
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // 2 × 100 + 8 = 208; the alarm is stepped by two hours.
             EXPECT_EQ(note.m_typeCount, 208);
             EXPECT_EQ(note.m_alarm, After(At(2026, 3, 10, 9, 15), 2, 0));
         }},
        {"x arrows, down from 0", "wraps to 10000: every 10000 minutes", false,
         [&](Window& n) {
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 7);
             // Down from 0 wraps to the top of the range, 10000.
             ClickWhereDrawn(UpDownArrow(n.control<UpDownControl>(CNote::IDC_COUNT_SPIN), false));
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // 10000 × 100 + 7 = 1000007.
             EXPECT_EQ(note.m_typeCount, 1000007);
             EXPECT_EQ(note.m_alarm, After(At(2026, 3, 10, 9, 15), 0, 10000));
             // 10000 minutes is 6 days 22 h 40 min: from 09:15 on 10 March that gives 07:55 on 17
             // March.
             EXPECT_EQ(note.m_alarm.toIso(), "2026-03-17 07:55:00");
         }},
        {"x field, arrow keys", "Up three times: every 3 days", false,
         [&](Window& n) {
             ChooseInCombo(combo(n, CNote::IDC_TYPE), 9);
             ClickWhereDrawn(line(n, CNote::IDC_COUNT));
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(line(n, CNote::IDC_COUNT), Qt::Key_Up);
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // 3 × 100 + 9 = 309; three days after 10 March is 13 March.
             EXPECT_EQ(note.m_typeCount, 309);
             EXPECT_EQ(note.m_alarm, At(2026, 3, 13, 9, 15));
         }},
        {"date check box, cleared", "the note has no alarm", false,
         [&](Window& n) {
             typeText(n, "Un jour");
             ClickWhereDrawn(n.control<DatePicker>(CNote::IDC_DATE)->checkBox());
             EXPECT_FALSE(n.control<DatePicker>(CNote::IDC_DATE)->hasDate());
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // No alarm is stored as day value 0.0, and no type either.
             EXPECT_EQ(note.m_alarm.m_dt, 0.0);
             EXPECT_EQ(note.m_typeCount, 0);
         }},
        {"date field, arrow key", "the note is stored on the day shown", false,
         [&](Window& n) {
             QDateEdit* date = n.control<DatePicker>(CNote::IDC_DATE)->dateEdit();
             ClickWhereDrawn(date);
             QTest::keyClick(date, Qt::Key_Up);
             EXPECT_NE(date->date(), QDate(2026, 3, 10));
             // Recorded as shown, since the test does not fix which part of the date the key
             // changes.
             shown = QDateTime(date->date(), QTime(9, 15));
             save(n);
         },
         [&](const NoteWindowRun&) {
             const QDate d = shown.date();
             EXPECT_EQ(OnlyNote().m_alarm, At(d.year(), d.month(), d.day(), 9, 15));
         }},
        {"date drop-down, a day clicked", "the note is stored on that day", false,
         [&](Window& n) {
             QDateEdit* date = n.control<DatePicker>(CNote::IDC_DATE)->dateEdit();
             ClickWhereDrawn(date, DropDownArrow(date));
             // Day 20 of the month on show, March.
             ClickDayInCalendar(20);
             EXPECT_EQ(date->date(), QDate(2026, 3, 20));
             save(n);
         },
         [&](const NoteWindowRun&) { EXPECT_EQ(OnlyNote().m_alarm, At(2026, 3, 20, 9, 15)); }},
        {"time arrows, up", "the note is stored at the time shown", false,
         [&](Window& n) {
             QTimeEdit* t = time(n, CNote::IDC_TIME);
             ClickWhereDrawn(t, SpinArrow(t, true));
             EXPECT_NE(t->time().toString("H:mm"), "9:15");
             // Recorded as shown, since the test does not fix how far one arrow click moves the
             // time.
             shown = QDateTime(QDate(2026, 3, 10), t->time());
             save(n);
         },
         [&](const NoteWindowRun&) {
             EXPECT_EQ(OnlyNote().m_alarm, At(2026, 3, 10, shown.time().hour(), shown.time().minute()));
         }},
        {"time field, arrow key up", "the note is stored at the time shown", false,
         [&](Window& n) {
             QTimeEdit* t = time(n, CNote::IDC_TIME);
             ClickWhereDrawn(t);
             QTest::keyClick(t, Qt::Key_Up);
             EXPECT_NE(t->time().toString("H:mm"), "9:15");
             shown = QDateTime(QDate(2026, 3, 10), t->time());
             save(n);
         },
         [&](const NoteWindowRun&) {
             EXPECT_EQ(OnlyNote().m_alarm, At(2026, 3, 10, shown.time().hour(), shown.time().minute()));
         }},
        {"\"Alarme dans\" arrows, up", "the alarm comes that much after the pickers' moment", false,
         [&](Window& n) {
             QTimeEdit* delay = time(n, CNote::IDC_DELAY);
             ClickWhereDrawn(delay, SpinArrow(delay, true));
             EXPECT_NE(delay->time(), QTime(0, 0));
             // The delay's hours and minutes, kept in the time part of shown.
             shown = QDateTime(QDate(2026, 3, 10), delay->time());
             save(n);
         },
         [&](const NoteWindowRun&) {
             const QTime d = shown.time();
             // The alarm is the pickers' moment plus the delay.
             EXPECT_EQ(OnlyNote().m_alarm, After(At(2026, 3, 10, 9, 15), d.hour(), d.minute()));
         }},
        {"warning amount typed, unit chosen", "rings 10 minutes early and says so", false,
         [&](Window& n) {
             typeText(n, "Train");
             TypeInto(line(n, CNote::IDC_WARN_AMOUNT), "10");
             ChooseInCombo(combo(n, CNote::IDC_WARN_UNIT), 1);
             shown.setDate(QDate());
             save(n);
         },
         [&](const NoteWindowRun&) {
             const CAlarm note = OnlyNote();
             // Ten minutes before the pickers' 09:15.
             EXPECT_EQ(note.m_alarm, After(At(2026, 3, 10, 9, 15), 0, -10));
             const std::string sentence = english ? "You asked to be warned 10 Minute(s) before."
                                                  : "Vous avez demandé à être prévenu(e) 10 Minute(s) avant.";
             EXPECT_EQ(note.m_text, "Train" + WarningBlock(sentence, -599));
         }},
        {"warning arrows, up, hours chosen", "rings an hour early", false,
         [&](Window& n) {
             // With the amount at 0 the unit list is disabled; the arrow to 1 enables it.
             EXPECT_FALSE(combo(n, CNote::IDC_WARN_UNIT)->isEnabled());
             ClickWhereDrawn(UpDownArrow(n.control<UpDownControl>(CNote::IDC_WARN_SPIN), true));
             EXPECT_EQ(line(n, CNote::IDC_WARN_AMOUNT)->text(), "1");
             ChooseInCombo(combo(n, CNote::IDC_WARN_UNIT), 2);
             // Index 2 is hours, so the alarm rings an hour before 09:15.
             save(n);
         },
         [&](const NoteWindowRun&) { EXPECT_EQ(OnlyNote().m_alarm, After(At(2026, 3, 10, 9, 15), -1, 0)); }},
        // --- keys ---
        {"Enter outside the text", "saves, Save being the default button", false,
         [&](Window& n) {
             typeText(n, "Entree");
             ClickWhereDrawn(line(n, CNote::IDC_WARN_AMOUNT));
             // Return in a one-line field triggers the default button, Save.
             QTest::keyClick(line(n, CNote::IDC_WARN_AMOUNT), Qt::Key_Return);
         },
         [&](const NoteWindowRun& r) {
             EXPECT_EQ(r.result, QDialog::Accepted);
             EXPECT_EQ(OnlyNote().m_text, "Entree");
         }},
        {"Enter in the text", "a new line; nothing is saved", false,
         [&](Window& n) {
             typeText(n, "Ligne 1");
             QTest::keyClick(text(n), Qt::Key_Return);
             QTest::keyClicks(text(n), "Ligne 2");
             EXPECT_TRUE(n.isVisible());
             // noteText gives the text with CRLF line breaks.
             EXPECT_EQ(n.noteText(), "Ligne 1\r\nLigne 2");
         },
         [&](const NoteWindowRun& r) {
             EXPECT_TRUE(r.leftOpen);
             // The runner ends the open window with Cancel, so nothing is written.
             EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
         }},
        {"Escape", "closes without saving or deleting", true,
         [&](Window& n) {
             typeText(n, "change ");
             // Escape rejects the window; the sample stays in the file as it was.
             QTest::keyClick(text(n), Qt::Key_Escape);
         },
         [&](const NoteWindowRun& r) {
             EXPECT_FALSE(r.leftOpen);
             EXPECT_EQ(r.result, QDialog::Rejected);
             EXPECT_EQ(OnlyNote(), sample);
             EXPECT_TRUE(m_platform.messages().empty());
         }},
        // --- the context menu: the tray's menu, carried out as from the tray ---
        {"Shift+F10, then \"Aide\"", "the menu opens at the window's corner; the help opens at its contents", false,
         [&](Window& n) {
             // Static so the reference held by the timer stays valid; reset for each run.
             static MenuUse use;
             use = MenuUse{};
             ChooseInMenuSoon(use, CSabloDlg::ID_HELP);
             n.activateWindow();
             // Waits until the window is active so that the keys go to it.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&n));
             ClickWhereDrawn(text(n));
             QTest::keyClick(text(n), Qt::Key_F10, Qt::ShiftModifier);
             EXPECT_TRUE(use.used);
             // A menu opened from the keyboard appears 5 px in from the window's top-left corner.
             EXPECT_EQ(use.at, n.mapToGlobal(QPoint(5, 5)));
             EXPECT_EQ(use.pauseLabel, english ? "Put Sablo in &pause" : "Mettre Sablo en &Pause");
         },
         [&](const NoteWindowRun& r) {
             EXPECT_TRUE(r.leftOpen);
             // The help was asked for at topic 0, its contents.
             EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "showHelp|0"), 1);
         }},
        {"right click, then \"Copier le nom de votre email\"", "the menu opens at the mouse; the address is copied",
         false,
         [&](Window& n) {
             // The registry value that the menu's copy command puts on the clipboard.
             m_platform.setRegistryValue("email", "marie@example.org");
             static MenuUse use;
             use = MenuUse{};
             ChooseInMenuSoon(use, CSabloDlg::ID_COPY_MAIL);
             const QPoint free = FreeSpot(n);
             ASSERT_EQ(n.childAt(free), nullptr);
             // Right click on the window handle at a spot no control covers, so the window itself
             // receives it.
             QTest::mouseClick(n.windowHandle(), Qt::RightButton, {}, free);
             EXPECT_TRUE(use.used);
             // A menu opened with the mouse appears at the point clicked.
             EXPECT_EQ(use.at, n.mapToGlobal(free));
         },
         [&](const NoteWindowRun& r) {
             EXPECT_TRUE(r.leftOpen);
             EXPECT_EQ(m_platform.clipboardText(), std::optional<std::string>("marie@example.org"));
         }},
    };

    // The context menu is the main dialog's.
    CSabloDlg mainDialog(m_platform);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.control) + ": " + row.effect);
        // Each row starts from the same state; rows on an existing note start from the sample
        // alone.
        Fresh(row.existing);
        const NoteWindowRun r = run([&](CNote& note) { row.drive(note); },
                                    row.existing ? NoteWindowMode::Edit : NoteWindowMode::New,
                                    row.existing ? &sample : nullptr);
        // Without act having run, the row's checks would prove nothing.
        ASSERT_TRUE(r.acted);
        row.check(r);
        // Stops at the first fatal failure so that later rows do not run on broken state.
        if (HasFatalFailure())
            return;
    }
}

// The two runs are named French and English after their parameter.
INSTANTIATE_TEST_SUITE_P(Languages, NoteWindowEffects, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
