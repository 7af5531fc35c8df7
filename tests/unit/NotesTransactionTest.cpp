// Several writers of one data file: the transaction (lock, re-read, one change,
// atomic write) loses nobody's note.

#include "alarm/AlarmWatch.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "notes/NoteCommands.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/fake/FakePlatform.h"
#include "TestNote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs body in a child process (its own view of the file, its own stamps).
pid_t spawn(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NotesTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        char tmpl[] = "/tmp/sablo-tx-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        platform.setProgramPath((dir / "Sablo").string());
        platform.setWindowsDir(dir.string());
        path = NotesDataPath(platform);
        ASSERT_EQ(path, (dir / "Sablo.dat").string());
    }
    void TearDown() override
    {
        SetNotesLockTimeoutMs(5000);
        fs::remove_all(dir);
        ResetGlobals();
        ResetSettings();
    }

    NotesMap fileNotes() const
    {
        NotesMap m;
        EXPECT_TRUE(LoadNotesFile(path, m).ok());
        return m;
    }

    fs::path dir;
    std::string path;
    FakePlatform platform;
};

// Each process saves through the note window's StoreNote, with its own map
// that never sees the other's notes except through the file.
TEST_F(NotesTransactionTest, TwoProcessesStoringAtOnceKeepEveryNote)
{
    auto writer = [&](char tag) {
        return [&, tag] {
            NotesMap mine;
            LoadNotesFileTracked(path, mine);
            for (int i = 0; i < 200; ++i) {
                char key[16];
                std::snprintf(key, sizeof key, "26010%c%06d", tag, i);
                if (!StoreNote(platform, mine, TestNote(key, std::string("note ") + key)))
                    return 1;
            }
            return 0;
        };
    };
    const pid_t a = spawn(writer('1'));
    const pid_t b = spawn(writer('2'));
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
    const NotesMap result = fileNotes();
    EXPECT_EQ(result.size(), 400u);
    ASSERT_TRUE(result.find("260101000199"));
    EXPECT_EQ(result.find("260102000007")->m_text, "note 260102000007");
}

TEST_F(NotesTransactionTest, StoreWinsOverADeleteAndADeleteDoesNotComeBack)
{
    NotesMap mine;
    mine["260101000001"] = TestNote("260101000001", "kept");
    mine["260101000002"] = TestNote("260101000002", "deleted elsewhere");
    ASSERT_TRUE(WriteNotesFile(mine, path, OpenMode::CreateIfMissing).ok());
    mine.clear();
    ASSERT_TRUE(LoadNotesFileTracked(path, mine).ok());

    // Another writer deletes both notes; this one then saves its edit of the
    // first and some other note: the edited note is back, the other stays deleted.
    const pid_t other = spawn([&] {
        NotesMap theirs;
        LoadNotesFileTracked(path, theirs);
        return DeleteNote(platform, theirs, "260101000001") && DeleteNote(platform, theirs, "260101000002") ? 0 : 1;
    });
    ASSERT_EQ(waitFor(other), 0);
    EXPECT_EQ(fileNotes().size(), 0u);

    ASSERT_TRUE(StoreNote(platform, mine, TestNote("260101000001", "edited here")));
    ASSERT_TRUE(StoreNote(platform, mine, TestNote("260101000003", "new here")));
    const NotesMap result = fileNotes();
    EXPECT_EQ(result.size(), 2u);
    ASSERT_TRUE(result.find("260101000001"));
    EXPECT_EQ(result.find("260101000001")->m_text, "edited here");
    EXPECT_FALSE(result.find("260101000002"));
    EXPECT_EQ(mine.keys(), result.keys()); // the map agrees with the file, in the file's order
    EXPECT_EQ(SerializeNotes(mine), SerializeNotes(result));
}

TEST_F(NotesTransactionTest, DeletesRacingSavesLoseOnlyTheDeletedNotes)
{
    NotesMap seed;
    for (int i = 0; i < 100; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "2601010%05d", i);
        seed[key] = TestNote(key, "seed");
    }
    ASSERT_TRUE(WriteNotesFile(seed, path, OpenMode::CreateIfMissing).ok());
    const pid_t deleter = spawn([&] {
        NotesMap m;
        LoadNotesFileTracked(path, m);
        for (int i = 0; i < 100; i += 2) {
            char key[16];
            std::snprintf(key, sizeof key, "2601010%05d", i);
            if (!DeleteNote(platform, m, key))
                return 1;
        }
        return 0;
    });
    const pid_t saver = spawn([&] {
        NotesMap m;
        LoadNotesFileTracked(path, m);
        for (int i = 0; i < 100; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "2601020%05d", i);
            if (!StoreNote(platform, m, TestNote(key, "saved")))
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(waitFor(deleter), 0);
    EXPECT_EQ(waitFor(saver), 0);
    const NotesMap result = fileNotes();
    EXPECT_EQ(result.size(), 150u);
    EXPECT_FALSE(result.find("260101000010"));
    EXPECT_TRUE(result.find("260101000011"));
    EXPECT_TRUE(result.find("260102000099"));
}

TEST_F(NotesTransactionTest, LockHeldTooLongLeavesFileAndMapAndSaysSo)
{
    NotesMap mine;
    mine["260101000001"] = TestNote("260101000001", "first");
    ASSERT_TRUE(StoreNote(platform, mine, mine.find("260101000001") ? *mine.find("260101000001") : CAlarm{}));
    const std::string before = SerializeNotes(fileNotes());
    SetNotesLockTimeoutMs(300);

    NotesFileLock held(path, 0); // another open of the lock file conflicts, as another process would
    ASSERT_EQ(held.status(), NotesFileLock::Locked);
    platform.calls.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(StoreNote(platform, mine, TestNote("260101000002", "second")));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(mine.find("260101000002"));
    EXPECT_EQ(SerializeNotes(fileNotes()), before);
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_NE(platform.calls[0].find("utilisé par un autre programme"), std::string::npos) << platform.calls[0];
}

TEST_F(NotesTransactionTest, ReloadSeesAnotherWritersNoteOnlyWhenTheFileChanged)
{
    NotesMap mine;
    ASSERT_TRUE(StoreNote(platform, mine, TestNote("260101000001", "mine")));
    EXPECT_FALSE(ReloadNotesIfChanged(mine, path)); // this process's own write is no change
    const uint64_t generation = mine.generation();

    const pid_t other = spawn([&] {
        NotesMap theirs;
        LoadNotesFileTracked(path, theirs);
        return StoreNote(platform, theirs, TestNote("260101000002", "theirs")) ? 0 : 1;
    });
    ASSERT_EQ(waitFor(other), 0);
    EXPECT_TRUE(ReloadNotesIfChanged(mine, path));
    EXPECT_NE(mine.generation(), generation);
    EXPECT_EQ(SerializeNotes(mine), SerializeNotes(fileNotes()));
    EXPECT_FALSE(ReloadNotesIfChanged(mine, path));
}

TEST_F(NotesTransactionTest, DamagedFileIsNotOverwrittenByASave)
{
    NotesMap mine;
    ASSERT_TRUE(StoreNote(platform, mine, TestNote("260101000001", "mine")));
    { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("not a data file at all", f); std::fclose(f); }
    platform.calls.clear();
    EXPECT_FALSE(StoreNote(platform, mine, TestNote("260101000002", "second")));
    ASSERT_EQ(platform.calls.size(), 1u);
    NotesMap back;
    EXPECT_FALSE(LoadNotesFile(path, back).ok());
    EXPECT_EQ(fs::file_size(path), 22u);

    // The watch leaves the map alone while the file stays damaged, and takes the
    // next good version another writer puts there.
    for (int tick = 0; tick < 2; ++tick)
        EXPECT_FALSE(ReloadNotesIfChanged(mine, path));
    EXPECT_EQ(mine.size(), 1u);
    NotesMap theirs;
    theirs["260101000003"] = TestNote("260101000003", "theirs");
    ASSERT_TRUE(WriteNotesFile(theirs, path, OpenMode::CreateIfMissing).ok());
    EXPECT_TRUE(ReloadNotesIfChanged(mine, path));
    EXPECT_EQ(SerializeNotes(mine), SerializeNotes(theirs));
}

// The running program's tick: reload when the file changed, then the alarm
// watch. A note another program adds rings on time; the alarm watch's cached
// earliest alarm does not hide it.
TEST_F(NotesTransactionTest, NoteAddedByAnotherProgramRingsOnTime)
{
    const std::time_t start = DateTime::fromFields(2026, 3, 10, 10, 0, 2).toTime();
    platform.setNow(start);
    NotesMap mine;
    CAlarm later = TestNote("260310090000", "later");
    later.m_alarm = DateTime::fromTime(start + 3600);
    ASSERT_TRUE(StoreNote(platform, mine, later));
    std::vector<std::string> opened;
    auto tick = [&] {
        ReloadNotesIfChanged(mine, path);
        AlarmWatchTick(platform, mine, [&](const CAlarm& note) { opened.push_back(note.m_key); });
    };
    tick();
    EXPECT_TRUE(opened.empty());

    const pid_t other = spawn([&] {
        NotesMap theirs;
        LoadNotesFileTracked(path, theirs);
        CAlarm soon = TestNote("260310095900", "soon");
        soon.m_alarm = DateTime::fromTime(start + 60);
        return StoreNote(platform, theirs, soon) ? 0 : 1;
    });
    ASSERT_EQ(waitFor(other), 0);
    for (int i = 0; i < 12; ++i) { // up to its alarm second: a note rings once that second is past
        platform.advance(5);
        tick();
    }
    EXPECT_TRUE(opened.empty()) << "not before its time";
    platform.advance(5);
    tick();
    EXPECT_EQ(opened, std::vector<std::string>{"260310095900"});
}

} // namespace
