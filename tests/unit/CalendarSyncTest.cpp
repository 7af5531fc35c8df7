// The sync engine against a real Radicale where the sync report is not used: changes found
// by every event's ETag, as with a server that does not offer the sync-collection report.
// (The report's path and sablo-notes are driven by tests/sync/test_sync.py.)

#include "ical/LocalZone.h"
#include "ical/NoteEvent.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "sync/CalendarSync.h"
#include "sync/SyncJournal.h"

#include "RadicaleServer.h"
#include "CalendarSyncSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include <QCoreApplication>
#include <QFile>

namespace {

class CalendarSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        if (!RadicaleServer::available())
            return;
        folder = new TempFolder;
        server = new RadicaleServer;
        // One user per test: each starts from an empty calendar.
        started = server->start(QString::fromStdString((folder->path() / "radicale").string()),
                                {QStringLiteral("anne:pw"), QStringLiteral("bruno:pw")});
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
    static SyncOutcome Sync(const std::string& data, NotesMap& map, std::function<void()> beforeSending = {},
                            const std::string& user = "anne")
    {
        SyncSetup setup;
        setup.dataPath = data;
        setup.url = server->url().toStdString();
        setup.user = user;
        setup.password = "pw";
        setup.events.tzid = LocalTimeZoneName();
        setup.useSyncCollection = false;
        setup.beforeSending = std::move(beforeSending);
        return RunCalendarSync(setup, map);
    }

    static inline TempFolder* folder = nullptr;
    static inline RadicaleServer* server = nullptr;
    static inline bool started = false;
    TempFolder dir;
};

TEST_F(CalendarSyncTest, ByETagsAddsEditsAndDeletesBothWays)
{
    const std::string a = (dir.path() / "a.dat").string(), b = (dir.path() / "b.dat").string();
    NotesMap ma, mb;
    ma["270101093000"] = SyncTestNote("270101093000", "Un");
    ma["270102093000"] = SyncTestNote("270102093000", "Deux");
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
    edit.note = SyncTestNote("270101093000", "Un, changé");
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

// Another client changes a note there after the listing, before the change here is sent:
// the server refuses the If-Match (412), its version wins in the note, and the text here is
// kept as a new note that says so; both reach the server, once.
TEST_F(CalendarSyncTest, ANoteThereBeforeItsPutIsComparedNotOverwritten)
{
    const std::string a = (dir.path() / "a.dat").string();
    const std::string key = "270301100000";
    NotesMap ma;
    ma[key] = SyncTestNote(key, "R\xC3\xA9union \xC3\xA0 10 h");
    ASSERT_TRUE(WriteNotesFile(ma, a, OpenMode::CreateIfMissing).ok());
    ASSERT_TRUE(LoadNotesFileTracked(a, ma).ok());
    ASSERT_TRUE(Sync(a, ma, {}, "bruno").ok());

    NoteChange edit;
    edit.note = SyncTestNote(key, "R\xC3\xA9union \xC3\xA0 9 h (ici)");
    ASSERT_TRUE(ChangeNotesFile(ma, a, edit).ok());
    bool changedThere = false;
    const SyncOutcome o = Sync(a, ma, [&] {
        EventOptions events;
        events.tzid = LocalTimeZoneName();
        events.now = std::time(nullptr);
        QFile item(server->itemFile(QStringLiteral("bruno"), QString::fromStdString(key + ".ics")));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly | QIODevice::Truncate));
        item.write(QByteArray::fromStdString(
            NoteEventResource(SyncTestNote(key, "R\xC3\xA9union \xC3\xA0 11 h (l\xC3\xA0-bas)"), events)));
        changedThere = true;
    }, "bruno");
    ASSERT_TRUE(changedThere);
    ASSERT_TRUE(o.ok()) << SyncOutcomeText(o);
    EXPECT_EQ(o.conflicts, 1);

    NotesMap onDisk;
    ASSERT_TRUE(LoadNotesFile(a, onDisk).ok());
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk.find(key)->m_text, "R\xC3\xA9union \xC3\xA0 11 h (l\xC3\xA0-bas)");
    for (const auto& [k, note] : onDisk)
        if (k != key) {
            EXPECT_EQ(note.m_text.rfind(ConflictNoteHeading(false), 0), 0u) << note.m_text;
            EXPECT_NE(note.m_text.find("R\xC3\xA9union \xC3\xA0 9 h (ici)"), std::string::npos) << note.m_text;
        }
    EXPECT_EQ(server->items(QStringLiteral("bruno")).size(), 2);
    const SyncOutcome quiet = Sync(a, ma, {}, "bruno");
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(quiet.sent + quiet.received + quiet.conflicts, 0);

    // A new note here that is already there, as after a sync cut off between its PUT and
    // the journal: If-None-Match meets 412, the two are compared, nothing is doubled.
    NoteChange add;
    add.note = SyncTestNote("270302100000", "Nouvelle");
    ASSERT_TRUE(ChangeNotesFile(ma, a, add).ok());
    const SyncOutcome resumed = Sync(a, ma, [&] {
        EventOptions events;
        events.tzid = LocalTimeZoneName();
        events.now = std::time(nullptr);
        QFile item(server->itemFile(QStringLiteral("bruno"), QStringLiteral("270302100000.ics")));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
        item.write(QByteArray::fromStdString(NoteEventResource(add.note, events)));
    }, "bruno");
    ASSERT_TRUE(resumed.ok()) << SyncOutcomeText(resumed);
    EXPECT_EQ(resumed.sent + resumed.received + resumed.conflicts, 0);
    onDisk = NotesMap();
    ASSERT_TRUE(LoadNotesFile(a, onDisk).ok());
    EXPECT_EQ(onDisk.size(), 3u);
    EXPECT_EQ(server->items(QStringLiteral("bruno")).size(), 3);
    EXPECT_EQ(Sync(a, ma, {}, "bruno").requests, 1) << "all known now";
}

} // namespace
