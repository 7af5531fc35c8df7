// The start-up of the real application object and main dialog on the fake platform.
#include "gui/app/CSabloApp.h"
#include "gui/app/CSabloDlg.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "gui/note/CNote.h"
#include "notes/NoteCommands.h"
#include "notes/NotesFile.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; if the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode writes the bytes unchanged, so "\r\n" stays as given; the temporary stream closes at
// the end of the statement, so the file is complete before the next line reads it.
void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Two notes, as the program writes them.
std::string twoNotes()
{
    // The two notes are serialized by the program's own writer, so tests can compare the files on
    // disk with exactly the bytes the program produces.
    NotesMap map;
    for (const char* key : {"050312143005", "060101080000"}) {
        CAlarm& n = map[key];
        n.m_key = key;
        n.m_text = std::string("Appeler le garage ") + key;
        n.m_alarm = DateTime::fromFields(2099, 1, 1, 9, 0);
        n.m_rect = {200, 150, 706, 597};
        n.m_typeCount = 3;
    }
    return SerializeNotes(map);
}

// Each test gets a fresh folder, with "prog" holding the program path, and so the data file and
// backup, and "config" serving as the settings folder; the fake platform is rebuilt for every
// test.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps two runs of the test binary apart; remove_all first
        // clears whatever a run that stopped before TearDown left behind.
        dir = fs::temp_directory_path() / ("sablo-startup-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "prog");
        fs::create_directories(dir / "config");
        // Process-wide state is reset so that settings, the resource module, the profile cache and
        // an unwritable-file mark from one test cannot leak into the next; the looping tests call
        // TearDown and SetUp per case and rely on this.
        ResetGlobals();
        ResetSettings();
        ResetResourceModule();
        ClearProfileCache();
        ClearUnwritableDataFile();
        platform.setProgramPath((dir / "prog" / "Sablo").string());
        platform.setWindowsDir((dir / "config").string());
        // The X folder is only named here, not made, so a shared-location start first finds no
        // drive X.
        platform.setXDrive((dir / "X").string());
        platform.setLoginName("marie");
        platform.setNow(1796000000);
    }
    void TearDown() override
    {
        // Cleared here too, so a hook left by a test that stopped midway cannot fail the file
        // calls of the next test.
        SetFileWriteFaultHook(nullptr);
        ClearUnwritableDataFile();
        fs::remove_all(dir);
    }

    // Runs the application until its loop is up, looks at the main dialog, lets the
    // test act on it (whileRunning), quits.
    int runApp(std::vector<std::string> args = {}, const std::function<void(CSabloDlg&)>& whileRunning = {})
    {
        // Reset so that a run in which no main dialog appears leaves -1, which matches no
        // expectation.
        notesAtStart = -1;
        // Posted before InitInstance, this runs only once the application's event loop is up,
        // after the main dialog exists and the notes are loaded; it finds the dialog among the
        // top-level widgets.
        QTimer::singleShot(0, [this, whileRunning] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<CSabloDlg*>(w)) {
                    notesAtStart = static_cast<int>(dlg->notes().size());
                    // Read while running, because the icon is removed again at quit.
                    trayDuringRun = platform.trayShown();
                    if (whileRunning)
                        whileRunning(*dlg);
                    // The quit command ends the loop so that InitInstance returns; without it the
                    // test would wait forever.
                    dlg->OnCommand(CSabloDlg::ID_QUIT);
                }
            }
        });
        // The application object lives only for this run; each call of runApp starts the program
        // anew on the same platform and folder.
        CSabloApp app(platform);
        return app.InitInstance(args);
    }

    fs::path prog(const char* name) const { return dir / "prog" / name; }

    fs::path dir;
    FakePlatform platform;
    int notesAtStart = -1;
    bool trayDuringRun = false;
};

TEST_F(Startup, FirstStartShowsTheTrayIconAndNothingElse)
{
    EXPECT_EQ(runApp(), 0);
    EXPECT_EQ(notesAtStart, 0);
    EXPECT_TRUE(trayDuringRun);
    // The icon is shown during the run and gone afterwards, and with no data file there is nothing
    // to copy, so neither Sablo.bak nor Sablo.dat is made.
    EXPECT_FALSE(platform.trayShown()) << "the icon is removed at the end";
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(fs::exists(prog("Sablo.bak")));
    EXPECT_FALSE(fs::exists(prog("Sablo.dat")));
    // Tray icon 128 with the tip of string 32858, and the two timers.
    EXPECT_NE(std::find(platform.calls.begin(), platform.calls.end(),
                        "trayAdd|128|Sablo\nMenu : clic\nCréer Note : dblClic\nListe : clic-droit"),
              platform.calls.end());
    EXPECT_NE(std::find(platform.calls.begin(), platform.calls.end(), "setTimer|750|1"), platform.calls.end());
    EXPECT_NE(std::find(platform.calls.begin(), platform.calls.end(), "setTimer|5000|2"), platform.calls.end());
}

// An older backup is replaced by a copy of the data file at start, and the data file itself is not
// rewritten when the program ends.
TEST_F(Startup, BackupCopyIsTakenAndTheNotesLoad)
{
    const std::string bytes = twoNotes();
    writeFile(prog("Sablo.dat"), bytes);
    writeFile(prog("Sablo.bak"), "older backup");
    EXPECT_EQ(runApp(), 0);
    EXPECT_EQ(notesAtStart, 2);
    EXPECT_EQ(readFile(prog("Sablo.bak")), bytes);
    EXPECT_EQ(readFile(prog("Sablo.dat")), bytes) << "nothing is written at the end";
    EXPECT_TRUE(platform.messages().empty());
}

// A legacy Sablo.xpl is renamed to Sablo.dat when no data file exists, and the backup is then
// taken from the moved file.
TEST_F(Startup, LegacyFileMovesOnlyWhenThereIsNoDataFile)
{
    const std::string bytes = twoNotes();
    writeFile(prog("Sablo.xpl"), bytes);
    runApp();
    EXPECT_EQ(notesAtStart, 2);
    EXPECT_FALSE(fs::exists(prog("Sablo.xpl")));
    EXPECT_EQ(readFile(prog("Sablo.dat")), bytes);
    EXPECT_EQ(readFile(prog("Sablo.bak")), bytes);

    // Both present: nothing moves and the data file is the one loaded.
    writeFile(prog("Sablo.xpl"), "legacy");
    // A map of a single note, so a count of 1 shows the data file was loaded and not the legacy
    // one.
    NotesMap one;
    one["070101000000"].m_key = "070101000000";
    writeFile(prog("Sablo.dat"), SerializeNotes(one));
    runApp();
    EXPECT_EQ(notesAtStart, 1);
    // The legacy file stays untouched when a data file is already there.
    EXPECT_EQ(readFile(prog("Sablo.xpl")), "legacy");
}

TEST_F(Startup, SharedDataLocationUsesDriveXAndIgnoresTheBackupSetting)
{
    const std::string bytes = twoNotes();
    writeFile(prog("Sablo.dat"), bytes); // beside the program: not used
    // Written before start so the program reads the shared-location setting; backupFilePath is set
    // to a folder that must stay unused.
    WritePrivateProfileString(platform, "Multi", "X", "1", "Sablo.ini");
    backupFilePath = (dir / "elsewhere.bak").string();

    // Drive X does not exist yet, so nothing is read or copied, and no message is shown either.
    runApp(); // no drive X: yet: no backup, no message, no notes
    EXPECT_EQ(notesAtStart, 0);
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(fs::exists(dir / "X" / "Sablo.bak"));

    fs::create_directories(dir / "X");
    writeFile(dir / "X" / "Sablo.dat", bytes);
    runApp();
    EXPECT_EQ(notesAtStart, 2);
    // With the data file on X, the backup is taken beside it on X; neither the backup setting nor
    // the program folder receives a copy.
    EXPECT_EQ(readFile(dir / "X" / "Sablo.bak"), bytes);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.bak"));
    EXPECT_FALSE(fs::exists(prog("Sablo.bak")));
}

TEST_F(Startup, DamagedFileIsKeptAsideAndNamedInTheMessage)
{
    const std::string whole = twoNotes();
    // Cutting the last ten bytes leaves the first record whole and ends the second early, so
    // reading stops with an error after one note.
    const std::string cut = whole.substr(0, whole.size() - 10); // second note ends early
    writeFile(prog("Sablo.dat"), cut);
    runApp();

    EXPECT_EQ(notesAtStart, 1) << "the note read before the damage stays";
    ASSERT_EQ(platform.messages().size(), 1u);
    const FakePlatform::Message& m = platform.messages()[0];
    EXPECT_EQ(m.caption, "Sablo");
    EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONSTOP));
    const std::string path = prog("Sablo.dat").string();
    // rfind with position 0 is a prefix test: the message must begin with the reason naming the
    // data file.
    EXPECT_EQ(m.text.rfind("Tentative d'accès à " + path + " après sa fin.", 0), 0u) << m.text;

    fs::path kept;
    // The copy's name has an unknown suffix after "Sablo.dat.damaged-", so the folder is scanned
    // for that prefix.
    for (const auto& e : fs::directory_iterator(dir / "prog"))
        if (e.path().filename().string().rfind("Sablo.dat.damaged-", 0) == 0) kept = e.path();
    ASSERT_FALSE(kept.empty()) << "no copy of the damaged file";
    EXPECT_EQ(readFile(kept), cut);
    EXPECT_NE(m.text.find(kept.string()), std::string::npos) << "the message says where the copy is";
    // Keeping a copy aside does not change the damaged data file itself.
    EXPECT_EQ(readFile(prog("Sablo.dat")), cut);
}

// The system call the fault hook makes fail, with its errno; none when call is null.
const char* g_failingCall = nullptr;
// The fault hook is handed the name of each file-system call before it runs; a nonzero return is
// the errno with which that call fails, 0 lets it proceed.
int g_failingErrno = 0;
// Call names are compared by their characters, not by pointer, because the writer passes its own
// strings.
int FailTheChosenCall(const char* call)
{
    return g_failingCall && std::string(call) == g_failingCall ? g_failingErrno : 0;
}

// Whether two data file images hold the same notes, whatever their order.
bool SameNotes(const std::string& a, const std::string& b)
{
    // Any parse failure or difference in count gives false; with equal counts and unique keys,
    // finding each key of a in b with an equal note proves both hold the same set.
    NotesMap ma, mb;
    if (!ReadNotes(a, ma).ok() || !ReadNotes(b, mb).ok() || ma.size() != mb.size())
        return false;
    for (const auto& [key, note] : ma)
        if (const CAlarm* other = mb.find(key); !other || !(*other == note))
            return false;
    return true;
}

// Only the first "%1" is replaced; text without one is returned as it is. For example "%1 est
// introuvable." with "/t/prog/Sablo.dat" becomes "/t/prog/Sablo.dat est introuvable.".
std::string WithPath(std::string text, const std::string& path)
{
    const auto at = text.find("%1");
    return at == std::string::npos ? text : text.replace(at, 2, path);
}

// A failure while the data file is written (or while a damaged one is kept aside at
// start) is told with the file and the reason, and loses nothing: map and file agree
// afterwards, and the backup keeps the last file that loaded whole.
TEST_F(Startup, WriteFailuresAreShownAndLoseNothing)
{
    const std::string good = twoNotes();
    const std::string damaged = good.substr(0, good.size() - 10); // the second note ends early
    // Save stores a new note, Delete removes the first note, and DeleteMissingFile first removes
    // the data file from disk and then deletes that note.
    enum Action { Save, Delete, DeleteMissingFile };
    const struct Case {
        const char* what;
        // Bound to good or damaged, so the checks after the run can tell which file a case started
        // with by comparing addresses.
        const std::string& fileAtStart;
        const char* startFault; // call failing during start-up (keeping the damaged file aside)
        Action action;
        const char* actionFault; // call failing during the save or delete
        int error;
        const char* reason;      // after "Pb on disk ?", %1 the data file; null: no message
        bool notePresentAfter;   // the saved note is in the map / the deleted one still is
    } cases[] = {
        {"delete, disk full", good, nullptr, Delete, "rename", ENOSPC,
         "Disque plein pendant l'accès à %1.", true},
        {"delete, data file removed meanwhile", good, nullptr, DeleteMissingFile, nullptr, 0,
         "%1 est introuvable.", true},
        {"save, disk full while writing", good, nullptr, Save, "write", ENOSPC,
         "Disque plein pendant l'accès à %1.", false},
        {"save, device error at the flush", good, nullptr, Save, "fsync", EIO,
         "Une erreur matérielle d'entrée/sortie a été signalée pendant l'accès à %1.", false},
        {"damaged file kept aside: saves go on", damaged, nullptr, Save, nullptr, 0, nullptr, true},
        {"damaged file not kept aside: save refused", damaged, "write", Save, nullptr, ENOSPC, "unwritable", false},
        {"damaged file not kept aside: delete refused", damaged, "write", Delete, nullptr, ENOSPC, "unwritable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp gives every case the same empty folder and freshly reset globals,
        // including any unwritable mark a previous case left.
        TearDown();
        SetUp();
        platform.forgetMessages();
        const std::string path = prog("Sablo.dat").string();
        writeFile(path, c.fileAtStart);
        writeFile(prog("Sablo.bak"), "older backup");
        // The start-up fault is armed only for the start; inside the running program it is swapped
        // for the action's fault, after the start messages are counted.
        g_failingCall = c.startFault;
        g_failingErrno = c.error;
        SetFileWriteFaultHook(FailTheChosenCall);

        std::size_t messagesAtStart = 0;
        std::string mapImage;
        bool inMap = false;
        CAlarm added;
        // A key that twoNotes does not use, so a successful save adds a third note.
        added.m_key = "261231235959";
        added.m_text = "Nouvelle note";
        runApp({}, [&](CSabloDlg& dlg) {
            messagesAtStart = platform.messages().size();
            g_failingCall = c.actionFault;
            NotesMap& notes = dlg.notes();
            ASSERT_FALSE(notes.empty());
            // Taken from the map's first entry, so the delete targets a note the map really holds.
            const std::string first = (*notes.begin()).first;
            bool done = false;
            if (c.action == Save) {
                done = StoreNote(platform, notes, added);
                // Whether the note is in the map is read right after the call, as the map no
                // longer exists once the dialog has quit.
                inMap = notes.find(added.m_key) != nullptr;
            } else {
                if (c.action == DeleteMissingFile)
                    fs::remove(path);
                done = DeleteNote(platform, notes, first);
                inMap = notes.find(first) != nullptr;
            }
            // The call reports success exactly when no message is expected; the last message text
            // is streamed only to explain a failure.
            EXPECT_EQ(done, c.reason == nullptr) << platform.messages().back().text;
            // Serialized here, because the map is gone once runApp returns.
            mapImage = SerializeNotes(notes);
            // Disarmed before quit, so the program's shutdown is not failed by the case's fault.
            g_failingCall = nullptr;
        });

        // At start: the load error, and the damaged file either kept aside or marked unwritable.
        const bool keptAsideFailed = c.startFault != nullptr;
        // For a damaged start the first message must name the unwritable file when keeping it
        // aside failed, and say a copy was kept when it succeeded; never both.
        if (&c.fileAtStart == &damaged) {
            ASSERT_GE(messagesAtStart, 1u);
            const std::string& startMessage = platform.messages()[0].text;
            EXPECT_EQ(startMessage.find(UnwritableDataFileMessage(path)) != std::string::npos, keptAsideFailed)
                << startMessage;
            EXPECT_EQ(startMessage.find("Une copie du fichier endommagé a été gardée") != std::string::npos,
                      !keptAsideFailed) << startMessage;
            // The backup is taken only from a file that loaded whole, so a damaged start leaves
            // the older backup in place.
            EXPECT_EQ(readFile(prog("Sablo.bak")), "older backup") << "a damaged file never replaces the backup";
        } else {
            EXPECT_EQ(messagesAtStart, 0u);
            EXPECT_EQ(readFile(prog("Sablo.bak")), good) << "the backup holds the file as it was at start";
        }

        // The save or delete: its message, then map and file in agreement.
        ASSERT_EQ(platform.messages().size(), messagesAtStart + (c.reason ? 1 : 0));
        if (c.reason) {
            const FakePlatform::Message& m = platform.messages().back();
            // "unwritable" is a marker in the table: it stands for the program's own
            // unwritable-file message for this path.
            const std::string reason = std::string(c.reason) == "unwritable" ? UnwritableDataFileMessage(path)
                                                                             : WithPath(c.reason, path);
            EXPECT_EQ(m.text, "Pb on disk ?\n\n" + reason);
            EXPECT_EQ(m.caption, "Sablo");
        }
        EXPECT_EQ(inMap, c.notePresentAfter);
        // After the run: a removed data file stays removed; a failed write leaves the file byte
        // for byte, and when the file loaded whole the map is put back to its notes; a success
        // leaves the file equal to the map.
        if (c.action == DeleteMissingFile) {
            EXPECT_FALSE(fs::exists(path));
        } else if (c.reason) {
            EXPECT_EQ(readFile(path), c.fileAtStart) << "a failed write leaves the file as it was";
            if (!keptAsideFailed)
                EXPECT_TRUE(SameNotes(mapImage, good)) << "the map is put back as the file holds it";
        } else {
            EXPECT_EQ(readFile(path), mapImage);
        }
    }
}

// A record whose copy of the key differs from the key it is stored under is loaded under
// that key, so it can be deleted, and a save replaces it instead of adding a copy.
TEST_F(Startup, RecordWhoseOwnKeyDiffersIsLoadedUnderItsKey)
{
    NotesMap map;
    for (const char* key : {"050312143005", "060101080000"}) {
        CAlarm& n = map[key];
        // The first record's own key copy differs from the key it is stored under in the file.
        n.m_key = key == std::string("050312143005") ? "999999999999" : key;
        n.m_text = std::string("Note ") + key;
    }
    writeFile(prog("Sablo.dat"), SerializeNotes(map));
    std::string keyAfterLoad;
    std::size_t afterSave = 0, afterDelete = 0;
    runApp({}, [&](CSabloDlg& dlg) {
        NotesMap& notes = dlg.notes();
        ASSERT_NE(notes.find("050312143005"), nullptr);
        // Read after the load: the test expects the storage key to have replaced the record's own
        // copy.
        keyAfterLoad = notes.find("050312143005")->m_key;
        CAlarm edited = *notes.find("050312143005");
        edited.m_text = "Modifiée";
        // Saving under that key must replace the record, so the file still holds two notes
        // afterwards.
        EXPECT_TRUE(StoreNote(platform, notes, edited));
        NotesMap file;
        LoadNotesFile(prog("Sablo.dat").string(), file);
        afterSave = file.size();
        // Deleting by the loaded key must remove the record from the file, leaving one note.
        EXPECT_TRUE(DeleteNote(platform, notes, keyAfterLoad));
        file.clear();
        LoadNotesFile(prog("Sablo.dat").string(), file);
        afterDelete = file.size();
        EXPECT_EQ(file.find("050312143005"), nullptr);
    });
    EXPECT_EQ(keyAfterLoad, "050312143005");
    EXPECT_EQ(afterSave, 2u);
    EXPECT_EQ(afterDelete, 1u);
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Startup, QuitInANoteOfTheOverduePassEndsTheProgramAtOnce)
{
    NotesMap map;
    for (const char* key : {"050312143005", "060101080000"}) {
        CAlarm& n = map[key];
        n.m_key = key;
        n.m_text = std::string("En retard ") + key;
        // Both notes share an early alarm, so both fall into the overdue pass at start and the
        // first one opens a note window.
        n.m_alarm = DateTime::fromFields(2020, 1, 1, 9, 0);
        n.m_rect = {200, 150, 706, 597};
    }
    const std::string bytes = SerializeNotes(map);
    writeFile(prog("Sablo.dat"), bytes);

    // Counts the note windows shown; one that is still up after a while is closed by hand,
    // and a late quit ends the main loop, so that a program that ignores the quit still ends.
    struct NoteCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<CNote*>(watched)) ++shown;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    // pending keeps the poll from scheduling a second close while one is waiting.
    bool pending = false;
    QTimer poll;
    // Every 5 ms the poll looks for a note on screen and, if one is up and no close is pending,
    // closes it by reject 300 ms later.
    poll.callOnTimeout([&] {
        if (pending || !CNote::OnScreen()) return;
        pending = true;
        QTimer::singleShot(300, [&] {
            if (CNote* note = CNote::OnScreen()) note->reject();
            pending = false;
        });
    });
    poll.start(5);
    QTimer late;
    late.setSingleShot(true);
    // A fallback that quits the main dialog at 1500 ms, so the test ends even if the first quit
    // were ignored.
    late.callOnTimeout([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CSabloDlg*>(w)) dlg->OnCommand(CSabloDlg::ID_QUIT);
    });
    late.start(1500);

    // runApp chooses quit as soon as a loop runs: here, the first overdue note's.
    EXPECT_EQ(runApp(), 0);
    // Removed before counter goes out of scope at the end of the test.
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.shown, 1) << "the second overdue note must not open after quit";
    EXPECT_EQ(notesAtStart, 2);
    EXPECT_EQ(CNote::OnScreen(), nullptr);
    // The fallback timer never fired, so the quit issued inside the first note's loop ended the
    // program once that note was closed.
    EXPECT_TRUE(late.isActive()) << "quit took effect only after the note was closed by hand";
    EXPECT_FALSE(platform.trayShown());
    EXPECT_EQ(readFile(prog("Sablo.dat")), bytes) << "quitting saves nothing";
}

TEST_F(Startup, AStopFromOutsideKeepsTheTextBeingTypedAndTheNextStartNamesIt)
{
    const std::string bytes = twoNotes();
    writeFile(prog("Sablo.dat"), bytes);
    // Lists the files in the program folder that begin with "Sablo.dat.unsaved-", where text typed
    // before an outside stop is kept.
    const auto keptFiles = [this] {
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(dir / "prog"))
            if (e.path().filename().string().rfind("Sablo.dat.unsaved-", 0) == 0) kept.push_back(e.path());
        return kept;
    };
    struct Case {
        const char* typed;
        bool existing; // the window shows a note of the file
    };
    // Three cases: nothing typed in a new note, nothing typed in an existing note, and two lines
    // typed in a new note.
    for (const Case& c : {Case{"", false}, Case{"", true}, Case{"Rappeler Léa\nà midi", false}}) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "'" + (c.existing ? " in an existing note" : ""));
        bool stopped = false;
        const int rc = runApp({}, [&](CSabloDlg& dlg) {
            // Posted before the note window's loop starts, so it runs inside that loop once the
            // window is on screen.
            QTimer::singleShot(0, [&] {
                CNote* note = CNote::OnScreen();
                ASSERT_NE(note, nullptr);
                if (*c.typed) {
                    // Typed as keys, then what QTest cannot type as keys as text at the cursor.
                    auto* text = note->control<QPlainTextEdit>(CNote::IDC_TEXT);
                    QTest::keyClicks(text, "Rappeler L");
                    // "Rappeler L" is ten characters, so mid(10) of "Rappeler Léa\nà midi" is
                    // "éa\nà midi", which is inserted as text after the typed keys.
                    text->insertPlainText(QString::fromUtf8(c.typed).mid(10));
                }
                // The outside stop comes while the note window's loop is still running.
                dlg.EndSession();
                stopped = true;
            });
            // The window's loop is ended by the stop, or the test fails instead of hanging.
            QTimer::singleShot(3000, [] { if (CNote* note = CNote::OnScreen()) note->reject(); });
            // An existing note is opened in Edit mode on a copy of the first note; otherwise the
            // new-note command opens an empty window.
            if (c.existing) {
                const CAlarm first = (*dlg.notes().begin()).second;
                RunNoteWindow(platform, dlg.notes(), NoteWindowMode::Edit, &first);
            }
            else
                dlg.OnCommand(CSabloDlg::ID_NEW_NOTE);
        });
        EXPECT_TRUE(stopped);
        EXPECT_EQ(rc, 0);
        EXPECT_FALSE(platform.trayShown()) << "the icon is removed as at a quit";
        EXPECT_EQ(readFile(prog("Sablo.dat")), bytes) << "nothing is saved into the data file";
        if (!*c.typed) {
            EXPECT_TRUE(keptFiles().empty()) << "nothing typed: nothing to keep";
            continue;
        }
        const std::vector<fs::path> kept = keptFiles();
        ASSERT_EQ(kept.size(), 1u);
        // The typed "\n" is kept as "\r\n" in the file.
        EXPECT_EQ(readFile(kept[0]), "Rappeler Léa\r\nà midi");

        // The next start says where the text is, once; the notes load as ever.
        const std::size_t before = platform.messages().size();
        // The next start shows one information message naming the kept file; a further start shows
        // none, and the file stays in place.
        runApp();
        EXPECT_EQ(notesAtStart, 2);
        ASSERT_EQ(platform.messages().size(), before + 1);
        const FakePlatform::Message& m = platform.messages().back();
        EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_NE(m.text.find(kept[0].string()), std::string::npos) << m.text;
        runApp();
        EXPECT_EQ(platform.messages().size(), before + 1) << "named once";
        EXPECT_TRUE(fs::exists(kept[0])) << "the text stays for the user to take";
    }
}

TEST_F(Startup, TimerFailuresEndTheProgramWithTheirMessage)
{
    // Each run uses a fresh fake platform, so its messages and calls start empty; failSetTimerCall
    // makes the first or the second timer request fail.
    for (int failing : {1, 2}) {
        FakePlatform fresh;
        fresh.setProgramPath(platform.programPath());
        fresh.setWindowsDir(platform.windowsDir());
        fresh.failSetTimerCall(failing);
        CSabloApp app(fresh);
        EXPECT_EQ(app.InitInstance({}), 0);
        ASSERT_EQ(fresh.messages().size(), 1u);
        EXPECT_EQ(fresh.messages()[0].text, failing == 1 ? "Pb Timer1" : "Pb Timer2");
        EXPECT_EQ(fresh.messages()[0].caption, "Sablo");
        // With no owner, this message does not belong to any window.
        EXPECT_EQ(fresh.messages()[0].owner, nullptr);
        EXPECT_FALSE(fresh.trayShown());
    }
}

TEST_F(Startup, AutomationCommandLineEndsAtOnce)
{
    // The cases show that "/Embedding" and "-automation" end the program at any argument position
    // and in any case, while a word without its leading sign or a shortened word does not.
    struct Case { std::vector<std::string> args; bool ends; } cases[] = {
        {{"/Embedding"}, true}, {{"-automation"}, true}, {{"x", "-EMBEDDING"}, true},
        {{"Embedding"}, false}, {{"/Embed"}, false}, {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSabloApp::IsAutomationCommandLine(c.args), c.ends) << (c.args.empty() ? "" : c.args.back());

    CSabloApp app(platform);
    EXPECT_EQ(app.InitInstance({"/Embedding"}), 0);
    // No platform call is recorded, so the program ends before doing anything on the platform.
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(Startup, InstalledProgramUsesTheUserDataFolderAndTheLanguageOfTheLocale)
{
    fs::create_directories(dir / "usr" / "bin");
    fs::create_directories(dir / "usr" / "share" / "sablo");
    // The English module is placed in the shared data folder beside the installed program's bin
    // folder.
    fs::copy_file(fs::path(SABLO_BIN_DIR) / "en" / "res.dll", dir / "usr" / "share" / "sablo" / "res.dll");
    platform.setProgramPath((dir / "usr" / "bin" / "Sablo").string());
    platform.setUserDataDir((dir / "data" / "sablo").string());

    // A French user: the built-in French resources; the data folder is made at the first start.
    isFrenchLocale = true;
    EXPECT_EQ(runApp(), 0);
    EXPECT_FALSE(IsEnglishResources());
    // The user data folder did not exist before the first start and is made by it.
    EXPECT_TRUE(fs::is_directory(dir / "data" / "sablo"));

    // Another language: the shipped English module; the notes are the user's own.
    const std::string bytes = twoNotes();
    writeFile(dir / "data" / "sablo" / "Sablo.dat", bytes);
    // Reset so that the next start chooses its resource module anew.
    ResetResourceModule();
    isFrenchLocale = false;
    runApp();
    EXPECT_TRUE(IsEnglishResources());
    EXPECT_EQ(notesAtStart, 2);
    EXPECT_EQ(readFile(dir / "data" / "sablo" / "Sablo.bak"), bytes);
    // The installed program keeps its data and backup in the user data folder; its own folder
    // stays empty.
    EXPECT_TRUE(fs::is_empty(dir / "usr" / "bin")) << "nothing is written beside the program";

    // A module in the settings folder wins over the shipped one (here: French again).
    ResetResourceModule();
    // The file named res.dll in the settings folder holds the French resource source, and the run
    // that follows uses French resources.
    writeFile(dir / "config" / "res.dll", readFile(fs::path(SABLO_SOURCE_DIR) / "src" / "res" / "Sablo.rcs"));
    runApp();
    EXPECT_FALSE(IsEnglishResources());
    // Reset again so that later tests do not inherit this module.
    ResetResourceModule();
}

TEST_F(Startup, ASecondStartDoesWhatARightClickOnTheIconDoes)
{
    CSabloApp app(platform);
    // Before InitInstance no main dialog exists, so the call has nothing to act on.
    app.OnSecondStart();   // before the main dialog exists: nothing
    EXPECT_TRUE(platform.messages().empty());
    QTimer::singleShot(0, [&] {
        // Runs inside the loop, where the dialog exists; with no notes loaded, the right-click
        // action shows "Aucune note !".
        app.OnSecondStart();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CSabloDlg*>(w)) dlg->OnCommand(CSabloDlg::ID_QUIT);
    });
    EXPECT_EQ(app.InitInstance({}), 0);
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_EQ(platform.messages()[0].text, "Aucune note !");
}

} // namespace

// A data or settings folder that cannot be written (a read-only home, a full disk) is named
// at start with the reason, in one message, before any note is typed; a folder that only
// refuses new files while the files themselves can be rewritten where they lie is fine.
TEST_F(Startup, FoldersThatCannotBeWrittenAreNamedOnceAtStart)
{
    // A reason holds the French and English wording of one failure, with %1 the folder; an empty
    // pair stands for no part in the message.
    struct Reason { const char* french; const char* english; }; // %1 the folder; null: none
    const Reason readOnly = {"L'accès à %1 a été refusé. Le disque est en lecture seule.",
                             "Access to %1 was denied. The disk is read-only."};
    const Reason full = {"Disque plein pendant l'accès à %1.", "Disk full while accessing %1."};
    const Reason cannotBeMade = {"%1 est introuvable.", "%1 was not found."};
    const Reason none = {nullptr, nullptr};
    const struct Case {
        const char* what;
        bool files;         // the data file and Sablo.ini exist
        const char* call;   // the writer's call that fails, with error
        int error;
        bool blockSettings; // the settings folder would lie under a plain file: it cannot be made
        bool installedBlocked; // an installed program whose data folder would lie under a plain file
        Reason data, settings;
    } cases[] = {
        {"read-only home", false, "create", EROFS, false, false, readOnly, readOnly},
        {"full disk", true, "write", ENOSPC, false, false, full, full},
        {"folders refuse new files, the files are rewritten in place", true, "create", EACCES, false, false, none,
         none},
        {"settings folder cannot be made", true, nullptr, 0, true, false, none, cannotBeMade},
        {"installed, data folder cannot be made", false, nullptr, 0, false, true, cannotBeMade, none},
        {"everything writable", false, nullptr, 0, false, false, none, none},
    };
    // Every case runs in both languages; English comes from an English res.dll placed beside the
    // program.
    for (const bool english : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (english ? " (English)" : ""));
            TearDown();
            SetUp();
            platform.forgetMessages();
            if (english)
                fs::copy_file(fs::path(SABLO_BIN_DIR) / "en" / "res.dll", prog("res.dll"));
            fs::path config = dir / "config";
            // A plain file named "blocked" makes the settings folder "blocked/sablo" impossible to
            // create.
            if (c.blockSettings) {
                writeFile(dir / "blocked", "a file where a folder should be");
                config = dir / "blocked" / "sablo";
                platform.setWindowsDir(config.string());
            }
            fs::path notesFolder = dir / "prog";
            // The installed layout moves the data folder to "data/sablo", and a plain file at
            // "data" keeps that folder from being made; the English module is copied next to the
            // moved program.
            if (c.installedBlocked) {
                fs::create_directories(dir / "usr" / "bin");
                fs::create_directories(dir / "usr" / "share" / "sablo");
                platform.setProgramPath((dir / "usr" / "bin" / "Sablo").string());
                if (english)
                    fs::copy_file(prog("res.dll"), dir / "usr" / "bin" / "res.dll");
                writeFile(dir / "data", "a file where a folder should be");
                notesFolder = dir / "data" / "sablo";
                platform.setUserDataDir(notesFolder.string());
            }
            if (c.files) {
                writeFile(prog("Sablo.dat"), twoNotes());
                // Sablo.ini is written only when its folder can exist.
                if (!c.blockSettings)
                    writeFile(config / "Sablo.ini", "[Son]\r\nAlarmeSonore=1\r\n");
            }
            // The hook is armed only around the run, so the test's own file checks below are not
            // failed.
            g_failingCall = c.call;
            g_failingErrno = c.error;
            SetFileWriteFaultHook(FailTheChosenCall);
            runApp();
            SetFileWriteFaultHook(nullptr);

            const std::string notes = notesFolder.string(), settings = config.string();
            std::string expected;
            // The data part comes first, then the settings part after a blank line, forming one
            // message; for the English full disk, the message begins "Notes cannot be saved in the
            // folder <prog>:\nDisk full while accessing <prog>.".
            if (const char* reason = english ? c.data.english : c.data.french)
                expected = english ? "Notes cannot be saved in the folder " + notes + ":\n" + WithPath(reason, notes) +
                                         "\nUntil this is mended, a note you save stays in its window."
                                   : "Les notes ne pourront pas être enregistrées dans le dossier " + notes + " :\n" +
                                         WithPath(reason, notes) +
                                         "\nJusqu'à ce que ce soit réparé, une note que vous enregistrez reste "
                                         "dans sa fenêtre.";
            if (const char* reason = english ? c.settings.english : c.settings.french)
                expected += (expected.empty() ? "" : "\n\n") +
                    (english ? "The settings cannot be saved in the folder " + settings + ":\n" +
                                   WithPath(reason, settings) +
                                   "\nChanges made in the Properties will be lost when Sablo ends."
                             : "Les réglages ne pourront pas être enregistrés dans le dossier " + settings + " :\n" +
                                   WithPath(reason, settings) +
                                   "\nLes changements faits dans les Propriétés seront perdus à la fin de Sablo.");
            // All messages are joined only to show them when a count check fails.
            std::string shown;
            for (const FakePlatform::Message& m : platform.messages())
                shown += m.text + "\n--\n";
            if (expected.empty()) {
                EXPECT_TRUE(platform.messages().empty()) << shown;
            } else {
                ASSERT_EQ(platform.messages().size(), 1u) << shown;
                EXPECT_EQ(platform.messages()[0].text, expected);
                EXPECT_EQ(platform.messages()[0].caption, "Sablo");
                EXPECT_EQ(platform.messages()[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
            }
            EXPECT_EQ(notesAtStart, c.files ? 2 : 0) << "the notes load as ever";
            // The trial writes leave nothing behind.
            for (const fs::path& tried : {dir / "prog", config}) {
                if (!fs::is_directory(tried))
                    continue;
                for (const auto& e : fs::directory_iterator(tried))
                    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
            }
        }
    }
}
