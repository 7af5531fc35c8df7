// The running program's calendar sync against a real Radicale, its moments driven by the
// platform's clock: a few seconds after the start, a few seconds after each note saved or
// deleted, every [Agenda] Minutes minutes; nothing at all without a server's address.

#include "core/Globals.h"
#include "notes/NoteCommands.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "notes/NotesTransaction.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeSecretStore.h"
#include "settings/SettingsTable.h"
#include "sync/AgendaSync.h"
#include "sync/SecretStore.h"

#include "RadicaleServer.h"
#include "CalendarSyncSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

class AgendaSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
    }
    void SetUp() override
    {
        ResetGlobals();
        ResetSettings();
        platform.setProgramPath((dir.path() / "Sablo").string());
        platform.setWindowsDir(dir.path().string());
        path = NotesDataPath(platform);
        ASSERT_TRUE(WriteNotesFile(NotesMap(), path, OpenMode::CreateIfMissing).ok());
        ASSERT_TRUE(LoadNotesFileTracked(path, notes).ok());
        // The path is asked for again at each use through NotesDataPath, so it follows the
        // platform's folders; the second test's rebuilt instance uses the stored path instead.
        agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return NotesDataPath(platform); }, secrets);
        // Advance compares this count before and after moving the clock to tell whether a sync
        // ran.
        agenda->setFinishedHandler([this] { ++syncs; });
    }
    void TearDown() override
    {
        // The sync is destroyed before the globals and settings are reset.
        agenda.reset();
        ResetGlobals();
        ResetSettings();
    }
    bool StartServer()
    {
        // Radicale keeps its data under the test's temporary folder and accepts only user paul
        // with password pw.
        if (!server.start(QString::fromStdString((dir.path() / "radicale").string()), QStringLiteral("paul"),
                          QStringLiteral("pw")))
            return false;
        agendaAddress = server.url().toStdString();
        agendaUser = "paul";
        // The sync finds its password in the fake secret store under the server name made from the
        // address, paired with the user.
        secrets.passwords[{SecretServerName(agendaAddress), agendaUser}] = "pw";
        return true;
    }
    // Moves the clock; true when that started a sync, which then runs to its end.
    bool Advance(int ms)
    {
        const int before = syncs;
        // Only the fake clock moves, so timers fire exactly at their due millisecond:
        // Advance(kStartDelayMs - 100) stays short of the start delay and the next Advance(100)
        // reaches it.
        platform.advanceMs(ms);
        QCoreApplication::processEvents();
        // A sync that already finished while events were processed still counts, through the
        // change in syncs.
        if (!agenda->running())
            return syncs != before;
        QElapsedTimer t;
        t.start();
        // Waits up to 30 seconds of real time, in 50 ms slices, for the network exchange with
        // Radicale to end.
        while (agenda->running() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(agenda->running());
        EXPECT_TRUE(agenda->lastOutcome() && agenda->lastOutcome()->ok())
            << (agenda->lastOutcome() ? SyncOutcomeText(*agenda->lastOutcome()) : "no outcome");
        return true;
    }
    // File names in paul's collection, one ".ics" item per note key.
    QStringList OnServer() const { return server.items(QStringLiteral("paul")); }

    TempFolder dir;
    FakePlatform platform;
    FakeSecretStore secrets;
    RadicaleServer server;
    std::string path;
    NotesMap notes;
    std::unique_ptr<AgendaSync> agenda;
    int syncs = 0;
};

TEST_F(AgendaSyncTest, AtStartAfterEachSaveOrDeleteAndEveryNMinutes)
{
    if (!RadicaleServer::available())
        GTEST_SKIP() << "radicale is not installed";
    ASSERT_TRUE(StartServer());
    // The period between syncs, in minutes.
    agendaMinutes = 10;
    ASSERT_TRUE(StoreNote(platform, notes, SyncTestNote("270314090000", "Avant le d\xC3\xA9marrage")));

    agenda->start();
    EXPECT_FALSE(Advance(AgendaSync::kStartDelayMs - 100));
    EXPECT_TRUE(Advance(100)) << "a few seconds after the start";
    EXPECT_EQ(OnServer(), QStringList{QStringLiteral("270314090000.ics")});

    // A note saved, then one deleted: each goes a few seconds later.
    ASSERT_TRUE(StoreNote(platform, notes, SyncTestNote("270315090000", "Saisie ici")));
    EXPECT_FALSE(Advance(AgendaSync::kAfterChangeDelayMs - 100));
    EXPECT_TRUE(Advance(100));
    EXPECT_EQ(OnServer().size(), 2);
    ASSERT_TRUE(DeleteNote(platform, notes, "270314090000"));
    EXPECT_FALSE(Advance(AgendaSync::kAfterChangeDelayMs - 100));
    EXPECT_TRUE(Advance(100));
    EXPECT_EQ(OnServer(), QStringList{QStringLiteral("270315090000.ics")});

    // Another machine adds a note; it arrives at the next period, ten minutes after the start.
    {
        // A second data file, synced on its own through RunCalendarSync, puts a third note on the
        // server as another machine would.
        const std::string other = (dir.path() / "other.dat").string();
        NotesMap theirs;
        theirs["270316090000"] = SyncTestNote("270316090000", "Venue d'ailleurs");
        ASSERT_TRUE(WriteNotesFile(theirs, other, OpenMode::CreateIfMissing).ok());
        ASSERT_TRUE(LoadNotesFileTracked(other, theirs).ok());
        SyncSetup setup;
        setup.dataPath = other;
        setup.url = agendaAddress;
        setup.user = "paul";
        setup.password = "pw";
        ASSERT_TRUE(RunCalendarSync(setup, theirs).ok());
    }
    // Clock time already spent since start(): the start delay plus two after-change delays.
    // Subtracting it, then 100 ms more, puts the clock 100 ms before the ten-minute mark.
    const int elapsed = AgendaSync::kStartDelayMs + 2 * AgendaSync::kAfterChangeDelayMs;
    EXPECT_FALSE(Advance(10 * 60000 - elapsed - 100));
    EXPECT_FALSE(notes.find("270316090000"));
    EXPECT_TRUE(Advance(100)) << "every 10 minutes";
    ASSERT_TRUE(notes.find("270316090000"));
    EXPECT_EQ(notes.find("270316090000")->m_text, "Venue d'ailleurs");
    NotesMap onDisk;
    ASSERT_TRUE(LoadNotesFile(path, onDisk).ok());
    // The fetched note is written to the data file too, beside the one saved here; the deleted
    // note is gone.
    EXPECT_EQ(onDisk.size(), 2u);
    EXPECT_TRUE(Advance(10 * 60000)) << "and again";
    EXPECT_TRUE(platform.messages().empty()) << "a server that works is not told";
}

// The next start shows when the last sync was and how it ended, a failure too.
TEST_F(AgendaSyncTest, TheLastOutcomeOutlivesTheProgram)
{
    if (!RadicaleServer::available())
        GTEST_SKIP() << "radicale is not installed";
    ASSERT_TRUE(StartServer());
    // The wrong password replaces the right one, so the server refuses the sync.
    secrets.passwords[{SecretServerName(agendaAddress), agendaUser}] = "wrong";
    // A fixed, nonzero clock, so that lastTime() is nonzero after the sync.
    platform.setNow(1800000000);
    agenda->syncNow();
    QElapsedTimer t;
    t.start();
    // syncNow may return before the outcome exists, so the loop waits for both the end and an
    // outcome.
    while ((agenda->running() || !agenda->lastOutcome()) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(agenda->lastOutcome());
    EXPECT_EQ(agenda->lastOutcome()->status, SyncOutcome::Authentication);

    agenda.reset();
    // The fresh instance knows no outcome until start(), which must bring back the failure the
    // destroyed one ended with.
    agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return path; }, secrets);
    EXPECT_FALSE(agenda->lastOutcome());
    agenda->start();
    ASSERT_TRUE(agenda->lastOutcome());
    EXPECT_FALSE(agenda->lastOutcome()->ok());
    EXPECT_NE(agenda->lastTime(), 0);
    EXPECT_NE(agenda->lastOutcome()->detail.find("authentication"), std::string::npos)
        << agenda->lastOutcome()->detail;
}

TEST_F(AgendaSyncTest, WithoutAnAddressNothingIsArmed)
{
    // ResetSettings left the server address unset; only the period is given.
    agendaMinutes = 10;
    agenda->start();
    ASSERT_TRUE(StoreNote(platform, notes, SyncTestNote("270314090000", "Ici seulement")));
    // Neither start() nor the saved note arms any timer on the platform.
    EXPECT_TRUE(platform.timers().empty());
    EXPECT_FALSE(Advance(60 * 60000));
    // No sync ran, so the password was never looked up.
    EXPECT_EQ(secrets.lookups, 0);
}

} // namespace
