// The sync engine against a real Radicale where the sync report is not used: changes found
// by every event's ETag, as with a server that does not offer the sync-collection report.
// (The report's path and sablo-notes are driven by tests/sync/test_sync.py.)

#include "ical/LocalZone.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "sync/CalendarSync.h"
#include "sync/SyncJournal.h"

#include "RadicaleServer.h"
#include "RunCalendarSync.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

namespace {

CAlarm Note(const std::string& key, const std::string& text)
{
    CAlarm n;
    n.m_key = key;
    n.m_text = text;
    n.m_alarm = DateTime(46460.375);
    n.m_rect = {200, 150, 706, 597};
    n.m_typeCount = 3;
    return n;
}

class CalendarSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "unit_tests";
            static char* argv[] = {name, nullptr};
            app = new QCoreApplication(argc, argv);
        }
        if (!RadicaleServer::available())
            return;
        folder = new TempFolder;
        server = new RadicaleServer;
        started = server->start(QString::fromStdString((folder->path() / "radicale").string()),
                                QStringLiteral("anne"), QStringLiteral("pw"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete folder;
        server = nullptr;
        folder = nullptr;
    }
    void SetUp() override
    {
        if (!RadicaleServer::available())
            GTEST_SKIP() << "radicale is not installed";
        ASSERT_TRUE(started) << "radicale did not start";
    }
    static SyncOutcome Sync(const std::string& data, NotesMap& map)
    {
        SyncSetup setup;
        setup.dataPath = data;
        setup.url = server->url().toStdString();
        setup.user = "anne";
        setup.password = "pw";
        setup.events.tzid = LocalTimeZoneName();
        setup.useSyncCollection = false;
        return RunCalendarSync(setup, map);
    }

    static inline QCoreApplication* app = nullptr;
    static inline TempFolder* folder = nullptr;
    static inline RadicaleServer* server = nullptr;
    static inline bool started = false;
    TempFolder dir;
};

TEST_F(CalendarSyncTest, ByETagsAddsEditsAndDeletesBothWays)
{
    const std::string a = (dir.path() / "a.dat").string(), b = (dir.path() / "b.dat").string();
    NotesMap ma, mb;
    ma["270101093000"] = Note("270101093000", "Un");
    ma["270102093000"] = Note("270102093000", "Deux");
    ASSERT_TRUE(WriteNotesFile(ma, a, OpenMode::CreateIfMissing).ok());
    ASSERT_TRUE(WriteNotesFile(mb, b, OpenMode::CreateIfMissing).ok());
    ASSERT_TRUE(LoadNotesFileTracked(a, ma).ok());
    ASSERT_TRUE(LoadNotesFileTracked(b, mb).ok());

    SyncOutcome o = Sync(a, ma);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.sent, 2);
    o = Sync(b, mb);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.received, 2);
    EXPECT_EQ(*mb.find("270101093000"), *ma.find("270101093000"));

    // Nothing changed: one listing of the ETags.
    o = Sync(a, ma);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.requests, 1);
    EXPECT_EQ(o.received + o.sent, 0);

    // b edits one and deletes the other; a gets both.
    NoteChange edit;
    edit.note = Note("270101093000", "Un, changé");
    ASSERT_TRUE(ChangeNotesFile(mb, b, edit).ok());
    NoteChange remove;
    remove.kind = NoteChange::Remove;
    remove.key = "270102093000";
    ASSERT_TRUE(ChangeNotesFile(mb, b, remove).ok());
    o = Sync(b, mb);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.sent, 1);
    EXPECT_EQ(o.deletedThere, 1);
    o = Sync(a, ma);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.received, 1);
    EXPECT_EQ(o.deletedHere, 1);
    NotesMap onDisk;
    ASSERT_TRUE(LoadNotesFile(a, onDisk).ok());
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk.find("270101093000")->m_text, "Un, changé");
    EXPECT_EQ(server->items(QStringLiteral("anne")), QStringList{QStringLiteral("270101093000.ics")});

    // The journal lost, as when a sync was cut off before it was written: every note is
    // found already there, and nothing is doubled on either side.
    std::filesystem::remove(SyncJournalPath(a));
    o = Sync(a, ma);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.sent + o.received + o.conflicts, 0);
    NotesMap again;
    ASSERT_TRUE(LoadNotesFile(a, again).ok());
    EXPECT_EQ(again.size(), 1u);
    EXPECT_EQ(server->items(QStringLiteral("anne")), QStringList{QStringLiteral("270101093000.ics")});
}

} // namespace
