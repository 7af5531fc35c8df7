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

#include <QApplication>
#include <QComboBox>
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

bool Enabled(CNote& note, int id)
{
    QWidget* w = note.control(id);
    return w && w->isEnabled();
}

class NoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        ASSERT_TRUE(m_dir.isValid());
        m_platform.setProgramPath(folder() + "/Sablo");
        m_platform.setWindowsDir(folder());
        m_platform.setNow(kNow);
    }
    void TearDown() override
    {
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
        return RunNoteWindowWith(m_platform, m_notes, act, mode, opened);
    }

    // A note stored in the map and in the file.
    void store(const CAlarm& note)
    {
        m_notes[note.m_key] = note;
        ASSERT_TRUE(WriteNotesFile(m_notes, dataPath(), OpenMode::CreateIfMissing).ok());
    }

    NotesMap fileNotes() const
    {
        NotesMap map;
        LoadNotesFile(dataPath(), map);
        return map;
    }

    static CAlarm SampleNote()
    {
        CAlarm note;
        note.m_text = "Rendez-vous\r\nchez le dentiste";
        note.m_alarm = DateTime::fromFields(2026, 3, 12, 14, 0);
        note.m_key = "260301080000";
        note.m_rect = {60, 70, 460, 470};
        note.m_typeCount = 3;
        return note;
    }

    const std::time_t kNow = DateTime::fromFields(2026, 3, 10, 9, 15, 42).toTime();
    QTemporaryDir m_dir;
    FakePlatform m_platform;
    NotesMap m_notes;
};

TEST_F(NoteWindowTest, NewDailyNoteIsSavedWithItsKeyAlarmPlaceAndText)
{
    g_repeatArmed = true;
    QRect frame;
    bool flagsWhileOpen = false;
    const Run r = run([&](CNote& note) {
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
        note.control<QComboBox>(CNote::IDC_TYPE)->setCurrentIndex(3);
        EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentText(), "Quotidienne");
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
    const CAlarm* note = saved.find("260310091542");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_key, "260310091542");
    EXPECT_EQ(note->m_alarm, DateTime::fromFields(2026, 3, 13, 10, 30));
    EXPECT_EQ(note->m_typeCount, 3);
    EXPECT_EQ(note->m_rect, (NoteRect{frame.left(), frame.top(), frame.left() + frame.width(),
                                      frame.top() + frame.height()}));
    EXPECT_EQ(note->m_text, "Arroser les plantes");
    EXPECT_TRUE(m_platform.messages().empty());
}

TEST_F(NoteWindowTest, WarningAndMusicAreStoredAfterTheText)
{
    m_platform.queueOpenFile("/music/reveil.mp3");
    const Run r = run([&](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "Train");
        note.control<QTimeEdit>(CNote::IDC_TIME)->setTime(QTime(10, 0));
        note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT)->setText("10");
        note.control<QComboBox>(CNote::IDC_WARN_UNIT)->setCurrentIndex(1);
        // The music button lies under its group box in the window's stacking: clicked directly.
        QTest::mouseClick(note.control(CNote::IDC_MUSIC), Qt::LeftButton);
        EXPECT_EQ(note.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        ASSERT_FALSE(m_platform.calls.empty());
        EXPECT_EQ(m_platform.calls.back(),
                  "chooseOpenFile|Mp3 Files (*.Mp3);;Vorbis Files (*.Ogg);;Wav Files (*.Wav);;"
                  "CD Files (*.CDA);;Exec Files (*.EXE);;All files (*)|Mp3|/music/reveil.mp3");
        ClickControl(note, CNote::IDC_SAVE);
    });
    ASSERT_EQ(r.result, QDialog::Accepted);
    const NotesMap saved = fileNotes();
    const CAlarm* note = saved.find("260310091542");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_text, "Train\r\n²msgPrevVous avez demandé à être prévenu(e) 10 Minute(s) avant.²prev-599"
                            " \r\n ²musik/music/reveil.mp3");
    EXPECT_EQ(note->m_alarm, DateTime(DateTime::fromFields(2026, 3, 10, 10, 0).m_dt - 600.0 / 86400.0));
}

TEST_F(NoteWindowTest, RungNoteOpensAtItsPlaceWithoutItsBlocksAndStartsItsMusic)
{
    // Saved with a 10-minute warning on 10:00: stored alarm 09:50.
    CAlarm stored = SampleNote();
    stored.m_alarm = DateTime(DateTime::fromFields(2026, 3, 12, 10, 0).m_dt - 600.0 / 86400.0);
    stored.m_text = "RDV: dentiste" + WarningBlock("Vous avez demandé à être prévenu(e) 10 Minute(s) avant.", -599) +
                    MusicBlock("/music/reveil.mp3");
    store(stored);
    CNote* seen = nullptr;
    bool copyShown = false;
    const Run r = run([&](CNote& note) {
        seen = &note;
        EXPECT_EQ(note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(), "RDV: dentiste");
        EXPECT_EQ(note.control<DatePicker>(CNote::IDC_DATE)->date(), QDate(2026, 3, 12));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_TIME)->text(), "10:00");
        EXPECT_EQ(note.control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 3);
        EXPECT_EQ(note.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        EXPECT_EQ(note.frameGeometry().topLeft(), QPoint(60, 70));
        EXPECT_EQ(note.frameGeometry().size(), QSize(400, 400));
        EXPECT_EQ(g_currentNote.text, "RDV: dentiste");
        EXPECT_EQ(g_currentNote.alarm.hour(), 10);
        EXPECT_EQ(g_currentNote.alarm.minute(), 0);
        EXPECT_EQ(g_musicPath, "/music/reveil.mp3");
        EXPECT_EQ(std::count(m_platform.calls.begin(), m_platform.calls.end(), "shellOpen|/music/reveil.mp3"), 1);

        // The hand-over no longer holds the blocks: a copy opened from it (Duplicate) shows
        // no warning and starts no music.
        m_platform.calls.clear();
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
        EXPECT_EQ(g_musicPath, "/music/reveil.mp3") << "the first window keeps its music";
        QTest::keyClick(&note, Qt::Key_Escape);
    }, NoteWindowMode::Edit, &stored);
    EXPECT_TRUE(copyShown);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(r.result, QDialog::Rejected);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, "Vous avez demandé à être prévenu(e) 10 Minute(s) avant.");
    EXPECT_EQ(m_platform.messages()[0].caption, "Sablo : Avertissement");
    EXPECT_EQ(m_platform.messages()[0].style, unsigned(MB_OK));
    EXPECT_EQ(m_platform.messages()[0].owner, seen);
    // Escape changes nothing.
    EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
    // The opener puts back what it found.
    EXPECT_EQ(g_musicPath, "");
    EXPECT_EQ(g_currentNote.key, "");
    EXPECT_EQ(g_currentNote.text, "");
}

TEST_F(NoteWindowTest, CloseBoxAsksBeforeDeleting)
{
    const std::string question = LoadString(32842);
    CAlarm other = SampleNote();
    other.m_key = "250101000000";
    m_notes[other.m_key] = other;
    const CAlarm sample = SampleNote();
    store(sample);

    m_platform.queueAnswer(IDNO);
    Run r = run([](CNote& note) { note.close(); }, NoteWindowMode::Edit, &sample);
    EXPECT_TRUE(r.leftOpen);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, question);
    EXPECT_EQ(m_platform.messages()[0].caption, "Sablo");
    EXPECT_EQ(m_platform.messages()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(fileNotes().size(), 2u);

    m_platform.queueAnswer(IDYES);
    r = run([](CNote& note) { note.close(); }, NoteWindowMode::Edit, &sample);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(m_platform.messages().size(), 2u);
    EXPECT_EQ(m_notes.find(SampleNote().m_key), nullptr);
    const NotesMap left = fileNotes();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_NE(left.find("250101000000"), nullptr);
    EXPECT_EQ(g_currentNote.key, "");
}

TEST_F(NoteWindowTest, ClosingAnEmptyNewNoteOrAViewedNoteAsksNothingAndAnUnsavedNoteWritesNothing)
{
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
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));

    const CAlarm sample = SampleNote();
    store(sample);
    r = run([](CNote& note) { note.close(); }, NoteWindowMode::View, &sample);
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(m_platform.messages().size(), 1u);
    EXPECT_NE(fileNotes().find(SampleNote().m_key), nullptr);
}

TEST_F(NoteWindowTest, ReadOnlyModeDisablesEditingButNotHideHelpAndMusic)
{
    const CAlarm sample = SampleNote();
    store(sample);
    m_platform.setClipboard("presse-papiers");
    run([](CNote& note) {
        for (int id : {CNote::IDC_DELAY, CNote::IDC_DATE, CNote::IDC_TIME, CNote::IDC_TYPE, CNote::IDC_TEXT,
                       CNote::IDC_CUT, CNote::IDC_COPY, CNote::IDC_PASTE, CNote::IDC_DUPLICATE, CNote::IDC_UNDO,
                       CNote::IDC_PRINT, CNote::IDC_SAVE})
            EXPECT_FALSE(Enabled(note, id)) << id;
        for (int id : {CNote::IDC_PIN, CNote::IDC_HELP, CNote::IDC_MUSIC})
            EXPECT_TRUE(Enabled(note, id)) << id;
    }, NoteWindowMode::View, &sample);
}

TEST_F(NoteWindowTest, ControlRules)
{
    run([](CNote& note) {
        auto* type = note.control<QComboBox>(CNote::IDC_TYPE);
        auto* count = note.control<QLineEdit>(CNote::IDC_COUNT);
        type->setCurrentIndex(7);
        EXPECT_TRUE(Enabled(note, CNote::IDC_COUNT));
        EXPECT_TRUE(Enabled(note, CNote::IDC_COUNT_SPIN));
        count->setText("15");
        type->setCurrentIndex(5);
        EXPECT_FALSE(Enabled(note, CNote::IDC_COUNT));
        EXPECT_FALSE(Enabled(note, CNote::IDC_COUNT_SPIN));
        EXPECT_EQ(count->text(), "0");

        auto* amount = note.control<QLineEdit>(CNote::IDC_WARN_AMOUNT);
        amount->setText("5");
        for (int id : {CNote::IDC_WARN_UNIT, CNote::IDC_WARN_LABEL, CNote::IDC_WARN_AFTER})
            EXPECT_TRUE(Enabled(note, id)) << id;
        amount->setText("0");
        EXPECT_FALSE(Enabled(note, CNote::IDC_WARN_UNIT));

        auto* date = note.control<DatePicker>(CNote::IDC_DATE);
        type->setCurrentIndex(8);
        note.control<QTimeEdit>(CNote::IDC_DELAY)->setTime(QTime(1, 30));
        date->setDate(QDate(2026, 5, 1));
        EXPECT_EQ(note.control<QTimeEdit>(CNote::IDC_DELAY)->time(), QTime(0, 0));
        date->setHasDate(false);
        for (int id : {CNote::IDC_TIME, CNote::IDC_TYPE, CNote::IDC_COUNT, CNote::IDC_COUNT_SPIN})
            EXPECT_FALSE(Enabled(note, id)) << id;
        EXPECT_EQ(type->currentIndex(), 0);
        // Ticked again: today's date, time and type usable again.
        date->setHasDate(true);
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
        note.control<QLineEdit>(CNote::IDC_COUNT)->setText("20000");
        ClickControl(note, CNote::IDC_SAVE);
    });
    EXPECT_TRUE(r.leftOpen);
    ASSERT_EQ(m_platform.messages().size(), 1u);
    EXPECT_EQ(m_platform.messages()[0].text, "Tapez un nombre entier compris entre 0 et 10000.");
    EXPECT_TRUE(m_notes.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
}

TEST_F(NoteWindowTest, TwoNewNotesSavedInTheSameSecondBothKeep)
{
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
    static int createError = 0;
    for (const bool english : {false, true}) {
        if (english) {
            ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (english ? " (English)" : ""));
            m_platform.forgetMessages();
            m_platform.setProgramPath(folder() + c.folder + "/Sablo");
            createError = c.createError;
            SetFileWriteFaultHook([](const char* call) { return std::string(call) == "create" ? createError : 0; });
            const Run r = run([](CNote& note) {
                QTest::keyClicks(note.control(CNote::IDC_TEXT), "Ne pas perdre");
                ClickControl(note, CNote::IDC_SAVE);
                EXPECT_EQ(note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(), "Ne pas perdre");
            });
            SetFileWriteFaultHook(nullptr);
            EXPECT_TRUE(r.leftOpen);
            ASSERT_EQ(m_platform.messages().size(), 1u);
            std::string reason = english ? c.english : c.french;
            reason.replace(reason.find("%1"), 2, folder() + c.folder);
            EXPECT_EQ(m_platform.messages()[0].text, "Pb on disk ?\n\n" + reason);
            EXPECT_EQ(m_platform.messages()[0].caption, "Sablo");
            EXPECT_TRUE(m_notes.empty());
            EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath())));
        }
    }
    ResetResourceModule();
    m_platform.forgetMessages();

    // The write itself fails: the old record stays in map and file, and the
    // window keeps the note's key for the next save, which then replaces it.
    m_platform.setProgramPath(folder() + "/Sablo");
    const CAlarm stored = SampleNote();
    store(stored);
    SetFileWriteFaultHook([](const char* call) { return std::string(call) == "rename" ? 28 : 0; });
    const Run r = run([&](CNote& note) {
        QTest::keyClicks(note.control(CNote::IDC_TEXT), "modifie ");
        ClickControl(note, CNote::IDC_SAVE);
        EXPECT_EQ(note.noteText(), "modifie Rendez-vous\r\nchez le dentiste");
        ASSERT_EQ(m_platform.messages().size(), 1u);
        EXPECT_EQ(m_platform.messages()[0].text,
                  "Pb on disk ?\n\nDisque plein pendant l'accès à " + dataPath() + ".");
        ASSERT_EQ(m_notes.size(), 1u);
        EXPECT_EQ(*m_notes.find(stored.m_key), stored);
        EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
        EXPECT_TRUE(note.ownsKey());

        SetFileWriteFaultHook(nullptr);
        ClickControl(note, CNote::IDC_SAVE);
    }, NoteWindowMode::Edit, &stored);
    SetFileWriteFaultHook(nullptr);
    EXPECT_FALSE(r.leftOpen);
    const NotesMap saved = fileNotes();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_NE(saved.find(stored.m_key), nullptr);
    EXPECT_EQ(saved.find(stored.m_key)->m_text, "modifie Rendez-vous\r\nchez le dentiste");
}

TEST_F(NoteWindowTest, SaveWhileAnotherProgramHoldsTheLockKeepsTheWindowUntilTheLockIsFree)
{
    const int timeoutBefore = NotesLockTimeoutMs();
    SetNotesLockTimeoutMs(100);
    const CAlarm stored = SampleNote();
    for (const NoteWindowMode mode : {NoteWindowMode::New, NoteWindowMode::Edit}) {
        SCOPED_TRACE(mode == NoteWindowMode::New ? "new note" : "existing note");
        m_notes.clear();
        store(stored);
        const auto fileBytes = [this] {
            QFile f(QString::fromStdString(dataPath()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = fileBytes();
        const std::size_t messagesBefore = m_platform.messages().size();
        // Another program's lock: flock locks belong to the open file description, so
        // this one of the test stands for another process.
        const int other = ::open(NotesLockPath(dataPath()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        const std::string typed = "Toujours la ";
        const std::string text = mode == NoteWindowMode::New ? typed : typed + stored.m_text;
        const Run r = run([&](CNote& note) {
            QTest::keyClicks(note.control(CNote::IDC_TEXT), QString::fromStdString(typed));
            ClickControl(note, CNote::IDC_SAVE);
            EXPECT_EQ(ShownNote(), &note) << "the window stays open";
            EXPECT_EQ(note.noteText(), text);
            ASSERT_EQ(m_platform.messages().size(), messagesBefore + 1);
            const FakePlatform::Message& m = m_platform.messages().back();
            EXPECT_EQ(m.text, "Le fichier des notes " + dataPath() + " est utilisé par un autre programme.\n"
                              "Rien n'a été enregistré : réessayez dans un instant.");
            EXPECT_EQ(m.caption, "Sablo");
            EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONEXCLAMATION));
            EXPECT_EQ(fileBytes(), before) << "nothing written";
            ASSERT_EQ(m_notes.size(), 1u);
            EXPECT_EQ(*m_notes.find(stored.m_key), stored);

            // The other program is done: the same click saves.
            ::close(other);
            ClickControl(note, CNote::IDC_SAVE);
        }, mode, &stored);
        EXPECT_FALSE(r.leftOpen);
        EXPECT_EQ(m_platform.messages().size(), messagesBefore + 1);
        const NotesMap saved = fileNotes();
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
    stored.m_rect = {9000, 7000, 9300, 7250};
    store(stored);
    run([](CNote& note) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(note.frameGeometry())) << screen.width() << "x" << screen.height();
        EXPECT_EQ(note.frameGeometry().size(), QSize(300, 250));
    }, NoteWindowMode::Edit, &stored);
}

TEST_F(NoteWindowTest, TextButtonsHideAndHelp)
{
    m_platform.setClipboard(std::nullopt);
    run([&](CNote& note) {
        auto* text = note.control<QPlainTextEdit>(CNote::IDC_TEXT);
        QTest::keyClicks(text, "abc");
        EXPECT_FALSE(Enabled(note, CNote::IDC_PASTE));
        ClickControl(note, CNote::IDC_CUT);
        EXPECT_EQ(m_platform.clipboardText(), std::optional<std::string>("abc"));
        EXPECT_EQ(text->toPlainText(), "");
        for (int id : {CNote::IDC_CUT, CNote::IDC_COPY, CNote::IDC_UNDO, CNote::IDC_PRINT})
            EXPECT_FALSE(Enabled(note, id)) << id;
        EXPECT_TRUE(Enabled(note, CNote::IDC_PASTE));
        // Copy with nothing selected takes the whole text; Undo is one level deep.
        QTest::keyClicks(text, "abc");
        text->moveCursor(QTextCursor::End);
        ClickControl(note, CNote::IDC_COPY);
        EXPECT_EQ(text->textCursor().selectedText(), "abc");
        text->moveCursor(QTextCursor::Start);
        ClickControl(note, CNote::IDC_PASTE);
        EXPECT_EQ(text->toPlainText(), "abcabc");
        ClickControl(note, CNote::IDC_UNDO);
        EXPECT_EQ(text->toPlainText(), "abc");
        ClickControl(note, CNote::IDC_UNDO);
        EXPECT_EQ(text->toPlainText(), "abcabc");

        auto* pin = note.control<BitmapButton>(CNote::IDC_PIN);
        EXPECT_TRUE(pin->isChecked());
        QTest::mouseClick(pin, Qt::LeftButton);
        EXPECT_FALSE(note.isTopmost());
        EXPECT_FALSE(g_noteVisible);
        EXPECT_FALSE(pin->isChecked());
        QTest::mouseClick(pin, Qt::LeftButton);
        EXPECT_TRUE(note.isTopmost());
        EXPECT_TRUE(g_noteVisible);
        EXPECT_TRUE(pin->isChecked());
        EXPECT_TRUE(note.isVisible());

        ClickControl(note, CNote::IDC_HELP);
        EXPECT_FALSE(note.isTopmost());
        EXPECT_FALSE(g_noteVisible);
        EXPECT_FALSE(pin->isChecked());
        EXPECT_FALSE(g_noteWindowOpen);
        EXPECT_TRUE(note.isVisible());
    });
    EXPECT_NE(std::find(m_platform.calls.begin(), m_platform.calls.end(), "showHelp|7"), m_platform.calls.end());
}

TEST_F(NoteWindowTest, TextKeepsItsMarginsWhenResized)
{
    run([](CNote& note) {
        const double d = note.logicalDpiY() / 96.0;
        const int m = int(d * 8), t = int(d * 150);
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
    stored.m_text += MusicBlock("/music/reveil.mp3");
    store(stored);
    bool nestedActed = false;
    const Run r = run([&](CNote& outer) {
        QTimer::singleShot(0, [&] {
            CNote* copy = NoteOver(&outer);
            if (!copy)
                return;
            nestedActed = true;
            EXPECT_EQ(copy->noteText(), "Rendez-vous\r\nchez le dentiste");
            EXPECT_EQ(copy->control<QComboBox>(CNote::IDC_TYPE)->currentIndex(), 0);
            EXPECT_EQ(copy->key(), stored.m_key);
            EXPECT_EQ(copy->control(CNote::IDC_MUSIC)->toolTip().toStdString(), LoadString(32871));
            ClickControl(*copy, CNote::IDC_SAVE);
        });
        ClickControl(outer, CNote::IDC_DUPLICATE);
        EXPECT_EQ(outer.control(CNote::IDC_MUSIC)->toolTip(), "/music/reveil.mp3");
        ClickControl(outer, CNote::IDC_SAVE);
    }, NoteWindowMode::Edit, &stored);
    ASSERT_TRUE(nestedActed);
    EXPECT_EQ(r.result, QDialog::Accepted);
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
    EXPECT_EQ(first->m_text, "Rendez-vous\r\nchez le dentiste \r\n \xc2\xb2musik/music/reveil.mp3");
    EXPECT_EQ(first->m_typeCount, 3);
}

TEST_F(NoteWindowTest, EnglishResourcesShowTwelveHourTimeAndEnglishWarningCaption)
{
    ASSERT_TRUE(LoadResourceLibrary(std::string(SABLO_BIN_DIR) + "/en/res.dll"));
    CAlarm stored = SampleNote();
    stored.m_alarm = DateTime(DateTime::fromFields(2026, 3, 12, 9, 30).m_dt - 60.0 / 86400.0);
    stored.m_text = "Call" + WarningBlock("You asked to be warned 1 Minute(s) before.", -59);
    store(stored);
    QString shown, delay;
    run([&](CNote& note) {
        shown = note.control<QTimeEdit>(CNote::IDC_TIME)->text();
        delay = note.control<QTimeEdit>(CNote::IDC_DELAY)->text();
    }, NoteWindowMode::Edit, &stored);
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
                text->clear();
                // QTest cannot type "²" as keys: the text goes in as typed text at the cursor.
                text->insertPlainText(QString::fromUtf8(c.typed));
                ClickWhereDrawn(note.control(CNote::IDC_SAVE));
                EXPECT_EQ(text->toPlainText(), QString::fromUtf8(c.typed));
                EXPECT_EQ(text->textCursor().selectedText(), QString::fromUtf8(c.marker));
            }, NoteWindowMode::Edit, &stored);
            EXPECT_TRUE(r.leftOpen);
            ASSERT_EQ(m_platform.messages().size(), before + 1);
            EXPECT_EQ(m_platform.messages()[before].text, TypedMarkerMessage(english, c.marker));
            EXPECT_EQ(m_platform.messages()[before].caption, "Sablo");
            EXPECT_EQ(m_notes.size(), 1u);
            EXPECT_EQ(*m_notes.find(stored.m_key), stored);
            EXPECT_EQ(*fileNotes().find(stored.m_key), stored);
        }
        ResetResourceModule();
    }
    const std::string french = TypedMarkerMessage(false, "\xC2\xB2prev");
    EXPECT_NE(french, TypedMarkerMessage(true, "\xC2\xB2prev"));

    // Stored with typed markers by an older version: opens whole, starts nothing.
    CAlarm old = SampleNote();
    old.m_key = "250101000000";
    old.m_text = "RDV \xC2\xB2prev 12 h\r\nrock \xC2\xB2musik/usr/bin/xterm";
    store(old);
    m_platform.calls.clear();
    const std::size_t before = m_platform.messages().size();
    QString shown;
    run([&](CNote& note) { shown = note.control<QPlainTextEdit>(CNote::IDC_TEXT)->toPlainText(); },
        NoteWindowMode::Edit, &old);
    EXPECT_EQ(shown, QString::fromUtf8("RDV \xC2\xB2prev 12 h\nrock \xC2\xB2musik/usr/bin/xterm"));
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
            const int textEnd = lg.x() + label->fontMetrics().horizontalAdvance(label->text());
            // The nearest visible control to the right whose rows overlap the label's.
            const QWidget* next = nullptr;
            for (QWidget* w : note.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect g = w->geometry();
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
            EXPECT_GE(next->geometry().x() - textEnd, 3) << label->text().toStdString();
        }
        EXPECT_TRUE(sawDateLabel);
    });
}
