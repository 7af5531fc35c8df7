// What the calendar sync keeps between two syncs: the journal beside the data file, read
// back after a kill at any point, and the change of several notes in one transaction that
// applies the server's notes without overwriting a note saved meanwhile.

#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "sync/SyncJournal.h"

#include "TempFolder.h"
#include "TestNote.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(SyncJournal, ReadsBackWhatWasAppendedAndSkipsATornLastLine)
{
    TempFolder dir;
    // The journal sits beside the data file, under the data file's name with an extra extension.
    const std::string path = (dir.path() / "Sablo.dat.sync").string();
    // The resource carries a tab, CR LF, a percent sign and a trailing space. The journal stores
    // tab-separated lines, so all of these must come back unchanged.
    const std::string resource = "BEGIN:VCALENDAR\r\nX-ODD:tab\there 100% \r\nEND:VCALENDAR\r\n";
    {
        SyncJournal j(path);
        // Loading a journal that does not exist yet succeeds, and nullptr stands for no error text
        // wanted.
        ASSERT_TRUE(j.load(nullptr));
        ASSERT_TRUE(j.setCollection("https://dav.example.org/anne/sablo/", "https://dav.example.org/"));
        ASSERT_TRUE(j.put("270101093000", {"/anne/sablo/270101093000.ics", "\"e1\"", 0x0123456789abcdefull, ""}));
        ASSERT_TRUE(j.put("270102093000", {"/anne/sablo/phone 1%.ics", "\"e2\"", 42, resource}));
        // A second put for the same key replaces the first, so the reload shows etag "e3" and hash
        // 7.
        ASSERT_TRUE(j.put("270101093000", {"/anne/sablo/270101093000.ics", "\"e3\"", 7, ""}));
        ASSERT_TRUE(j.setToken("tok\t1"));
        // Erasing the second key also drops its href, so keyOf gives an empty key for that path
        // after the reload.
        ASSERT_TRUE(j.erase("270102093000"));
        ASSERT_TRUE(j.flush());
    }
    // A kill in the middle of the next line.
    {
        std::ofstream f(path, std::ios::app | std::ios::binary);
        // The line has no newline and stops partway through its hash. Load must still succeed and
        // must not create an entry for that key.
        f << "E\t270103093000\t/anne/sablo/270103093000.ics\t\"e4\"\t00000000000000";
    }
    SyncJournal j(path);
    ASSERT_TRUE(j.load(nullptr));
    EXPECT_EQ(j.collection(), "https://dav.example.org/anne/sablo/");
    EXPECT_EQ(j.origin(), "https://dav.example.org/");
    EXPECT_EQ(j.token(), "tok\t1");
    ASSERT_EQ(j.entries().size(), 1u);
    const JournalEntry* e = j.entry("270101093000");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->etag, "\"e3\"");
    EXPECT_EQ(e->hash, 7u);
    EXPECT_EQ(j.keyOf("/anne/sablo/270101093000.ics"), "270101093000");
    EXPECT_EQ(j.keyOf("/anne/sablo/phone 1%.ics"), "");
    EXPECT_EQ(j.entry("270103093000"), nullptr);

    // Compacted, the same; the resource with its tab and CR LF intact.
    ASSERT_TRUE(j.put("270102093000", {"/anne/sablo/phone 1%.ics", "\"e5\"", 43, resource}));
    ASSERT_TRUE(j.setOutcome(1800000000, true, "in sync"));
    // compact rewrites the journal from its current state, and the reload must show the same
    // entries, token and outcome.
    ASSERT_TRUE(j.compact());
    SyncJournal again(path);
    ASSERT_TRUE(again.load(nullptr));
    EXPECT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entry("270102093000")->resource, resource);
    EXPECT_EQ(again.keyOf("/anne/sablo/phone 1%.ics"), "270102093000");
    EXPECT_EQ(again.token(), "tok\t1");
    EXPECT_EQ(again.lastTime(), 1800000000);
    EXPECT_TRUE(again.lastOk());
    // Another collection forgets every entry and the token.
    ASSERT_TRUE(again.setCollection("https://other.example.org/sablo/", "https://other.example.org/"));
    EXPECT_TRUE(again.entries().empty());
    EXPECT_EQ(again.token(), "");
}

TEST(SyncJournal, RefusesAFileThatIsNoJournal)
{
    TempFolder dir;
    const std::string path = (dir.path() / "Sablo.dat.sync").string();
    std::ofstream(path) << "something else\n";
    SyncJournal j(path);
    std::string error;
    // A file that lacks the journal's form makes load return false and explain why in the error
    // text.
    EXPECT_FALSE(j.load(&error));
    EXPECT_NE(error.find("not a sync journal"), std::string::npos) << error;
}

TEST(SyncJournal, NoteHashSeesEveryFieldButTheKey)
{
    const CAlarm base = TestNote("270101093000", "Texte");
    CAlarm otherKey = base;
    otherKey.m_key = "270101093001";
    // The key is left out of the hash, so the same note under another key hashes the same.
    EXPECT_EQ(NoteHash(base), NoteHash(otherKey));
    // Each copy changes exactly one field of the base note, and every one of the six must change
    // the hash, including a text that becomes empty.
    std::vector<CAlarm> changed(6, base);
    changed[0].m_text = "Texte ";
    changed[1].m_alarm.m_dt += 1.0 / 86400;
    changed[2].m_alarm.m_status = 1;
    changed[3].m_rect.right = 5;
    changed[4].m_typeCount = 103;
    changed[5].m_text = "";
    for (const CAlarm& c : changed)
        EXPECT_NE(NoteHash(c), NoteHash(base));
}

// The server's notes are applied in one write, each only while the note there is still
// the one the sync saw: a note saved meanwhile by a window is never overwritten, and a
// change that goes with a skipped one is skipped too.
TEST(SeveralChangesInOneTransaction, SkipWhatChangedMeanwhileAndWriteOnce)
{
    TempFolder dir;
    const std::string path = (dir.path() / "Sablo.dat").string();
    NotesMap file;
    file["270101093000"] = TestNote("270101093000", "unchanged here");
    file["270102093000"] = TestNote("270102093000", "will be saved meanwhile");
    file["270103093000"] = TestNote("270103093000", "removed there");
    ASSERT_TRUE(WriteNotesFile(file, path, OpenMode::CreateIfMissing).ok());
    NotesMap seen;
    // The tracked load records the file's version in seen, and the transaction later compares
    // against that version.
    ASSERT_TRUE(LoadNotesFileTracked(path, seen).ok());

    // Another writer saves 270102093000 after the sync looked.
    {
        NotesMap other;
        ASSERT_TRUE(LoadNotesFile(path, other).ok());
        other["270102093000"].m_text = "saved in a window";
        // This writes through a separate map, as another window would, so the file now differs
        // from what seen recorded.
        ASSERT_TRUE(WriteNotesFile(other, path, OpenMode::ExistingOnly).ok());
    }

    // Change 1 is skipped because its note changed after the sync looked. Change 2 has after = 1,
    // so it is skipped with it, and both keys come back empty. The remove returns its key, and the
    // last AddNew gets a freshly made key.
    std::vector<NoteChange> changes(5);
    changes[0].kind = NoteChange::Store;
    changes[0].note = TestNote("270101093000", "from the server");
    changes[0].ifCurrent = *seen.find("270101093000");
    changes[1].kind = NoteChange::Store;
    changes[1].note = TestNote("270102093000", "from the server too");
    changes[1].ifCurrent = *seen.find("270102093000");
    changes[2].kind = NoteChange::AddNew; // goes with the skipped change
    changes[2].note = TestNote("", "kept copy");
    changes[2].created = 1800000000;
    changes[2].after = 1;
    changes[3].kind = NoteChange::Remove;
    changes[3].key = "270103093000";
    changes[3].ifCurrent = *seen.find("270103093000");
    changes[4].kind = NoteChange::AddNew;
    changes[4].note = TestNote("", "made on a phone");
    changes[4].created = 1800000000;
    const NotesTransactionResult r = ChangeNotesFile(seen, path, std::span<const NoteChange>(changes));
    ASSERT_TRUE(r.ok()) << r.detail;
    // reloaded is set because the file had changed since seen was loaded.
    EXPECT_TRUE(r.reloaded);
    ASSERT_EQ(r.keys.size(), 5u);
    EXPECT_EQ(r.keys[0], "270101093000");
    EXPECT_EQ(r.keys[1], "");
    EXPECT_EQ(r.keys[2], "");
    EXPECT_EQ(r.keys[3], "270103093000");
    EXPECT_FALSE(r.keys[4].empty());

    NotesMap after;
    ASSERT_TRUE(LoadNotesFile(path, after).ok());
    // Three notes remain: 270101093000 with the server's text, 270102093000 with the window's
    // text, and the newly added note. The removed note is gone.
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.find("270101093000")->m_text, "from the server");
    EXPECT_EQ(after.find("270102093000")->m_text, "saved in a window");
    EXPECT_EQ(after.find("270103093000"), nullptr);
    EXPECT_EQ(after.find(r.keys[4])->m_text, "made on a phone");
    EXPECT_EQ(after.find(r.keys[4])->m_key, r.keys[4]);
    // The last write came from this process, so the file does not count as changed.
    EXPECT_FALSE(NotesFileChanged(path)); // this process wrote that version
}

TEST(SeveralChangesInOneTransaction, AWriteFailureGivesTheMapBack)
{
    TempFolder dir;
    const std::string path = (dir.path() / "Sablo.dat").string();
    NotesMap map;
    map["270101093000"] = TestNote("270101093000", "here");
    ASSERT_TRUE(WriteNotesFile(map, path, OpenMode::CreateIfMissing).ok());
    ASSERT_TRUE(LoadNotesFileTracked(path, map).ok());
    const NotesMap before = map;
    // The hook makes every call named "write" fail with a nonzero code and lets every other call
    // through.
    SetFileWriteFaultHook([](const char* call) { return std::string(call) == "write" ? 28 : 0; });
    std::vector<NoteChange> changes(2);
    changes[0].kind = NoteChange::Store;
    changes[0].note = TestNote("270101093000", "changed");
    changes[1].kind = NoteChange::AddNew;
    changes[1].note = TestNote("", "new");
    changes[1].created = 1800000000;
    const NotesTransactionResult r = ChangeNotesFile(map, path, std::span<const NoteChange>(changes));
    // The hook is cleared before any check can end the test early, so later tests write normally.
    SetFileWriteFaultHook(nullptr);
    EXPECT_EQ(r.status, NotesTransactionResult::WriteFailed);
    // After the failed write, the in-memory map holds its earlier content and the file on disk is
    // unchanged.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find("270101093000")->m_text, "here");
    NotesMap onDisk;
    ASSERT_TRUE(LoadNotesFile(path, onDisk).ok());
    EXPECT_EQ(onDisk.find("270101093000")->m_text, "here");
}

} // namespace
