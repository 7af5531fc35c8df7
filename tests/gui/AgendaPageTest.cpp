// The "Agenda" page of the properties with a real calendar server, in French and English:
// "Synchroniser maintenant" and the outcome it shows, and the password kept by the desktop's
// own keyring. (Each control's effect with the keyring's stand-in is in the property
// sheet's table, PropertySheetTest.cpp.)

#include "core/Globals.h"
#include "gui/properties/CAgenda.h"
#include "gui/properties/CMyPropertySheet.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeSecretStore.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "sync/AgendaSync.h"
#include "sync/SecretStore.h"

#include "../support/CalendarSyncSupport.h"
#include "../support/ClickWhereDrawn.h"
#include "../support/RadicaleServer.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Fixture run once per language, with the `english` parameter inherited from
// `LanguageWindowFixture`. It sets up an `AgendaSync` that later tests drive directly while a
// property sheet shows its outcome.
class AgendaPageTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        // A fatal failure in the base `SetUp` means the window fixture is not ready, so nothing
        // here is built on top of it.
        if (HasFatalFailure())
            return;
        platform.setLoginName("alice");
        // The user locale follows the parameter, so the outcome line, dates and messages come out
        // in the language under test.
        platform.setUserLocaleName(english ? "en_GB.UTF-8" : "fr_FR.UTF-8");
        dataPath = (dir.path() + "/Sablo.dat").toStdString();
        // The lambda reads `dataPath` each time it is called, so it must stay set as long as
        // `agenda` lives. It is filled just above.
        agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return dataPath; }, secrets);
    }
    void TearDown() override
    {
        // The sync object goes first because it was built from the platform, the notes and the
        // secret store. Settings are reset and the base fixture torn down only afterwards.
        agenda.reset();
        ResetSettings();
        LanguageWindowFixture::TearDown();
    }
    // Opens a fresh sheet and reaches the Agenda page by clicking its tab at the tab's centre, as
    // a user would. The checks are `EXPECT`, not `ASSERT`, so the sheet is still returned.
    // Assigning the result to an existing `unique_ptr` destroys the sheet held before.
    std::unique_ptr<CMyPropertySheet> OpenOnAgenda()
    {
        auto sheet = std::make_unique<CMyPropertySheet>(platform);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        QTabBar* bar = sheet->tabs()->tabBar();
        const int index = sheet->tabs()->indexOf(sheet->agenda());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        EXPECT_TRUE(sheet->agenda()->isVisible());
        return sheet;
    }
    // The sheet on the page, with the server's address, the user and the password typed in.
    std::unique_ptr<CMyPropertySheet> OpenOnAgendaFilled(const QString& url, const QString& user,
                                                         const QString& password)
    {
        auto sheet = OpenOnAgenda();
        Type(*sheet, CAgenda::IDC_ADDRESS, url);
        Type(*sheet, CAgenda::IDC_USER, user);
        Type(*sheet, CAgenda::IDC_PASSWORD, password);
        return sheet;
    }
    // Focuses the field by clicking it, then sends Ctrl+A so the typed text replaces whatever the
    // field held instead of being appended to it.
    static void Type(CMyPropertySheet& s, int id, const QString& text)
    {
        auto* edit = s.agenda()->control<QLineEdit>(id);
        ClickWhereDrawn(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // A letter beyond ASCII comes as the keyboard gives it: a key event with its text.
        for (const QChar c : text) {
            // For example "clé-du-bureau-9" goes key by key: 'c' and 'l' as plain keys, 'é' as a
            // `Key_unknown` event carrying the text "é".
            if (c.unicode() < 128)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // The profile cache is cleared so the value is read from `Sablo.ini` on disk. "<missing>"
    // marks a key that was never written, telling it apart from an empty one.
    std::string StoredText(SettingId id) const
    {
        ClearProfileCache();
        return GetPrivateProfileString(platform, Setting(id).section, Setting(id).key, "<missing>", "Sablo.ini");
    }
    // Raw bytes of `Sablo.ini`. An unopenable file gives an empty array, so any `contains` check
    // on it is false.
    QByteArray Ini() const
    {
        QFile f(dir.path() + "/Sablo.ini");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::string dataPath;
    NotesMap notes;
    FakeSecretStore secrets;
    // Declared last, so it is destroyed before `secrets`, `notes` and `dataPath`, which it was
    // built from.
    std::unique_ptr<AgendaSync> agenda;
};

// "Synchroniser maintenant" syncs with a real server, on the network, while the sheet
// stays usable; the outcome shows on the page.
TEST_P(AgendaPageTest, SyncNowSendsTheNotesAndShowsTheOutcome)
{
    // The test needs the radicale server installed. Without it the test is skipped, not failed.
    if (!RadicaleServer::available())
        GTEST_SKIP() << "radicale is not installed";
    RadicaleServer server;
    // The server's account is "marie" with password "pw", the same values typed into the page
    // below.
    ASSERT_TRUE(server.start(dir.path() + "/radicale", QStringLiteral("marie"), QStringLiteral("pw")));
    NotesMap file;
    // One note in the data file and an empty server, hence the "0 in, 1 out" expected on the page.
    file["270314090000"] = SyncTestNote("270314090000", "Appeler le garage");
    ASSERT_TRUE(WriteNotesFile(file, dataPath, OpenMode::CreateIfMissing).ok());

    auto sheet = OpenOnAgendaFilled(server.url(), QStringLiteral("marie"), QStringLiteral("pw"));
    auto* button = sheet->agenda()->control<QPushButton>(CAgenda::IDC_SYNC_NOW);
    ClickWhereDrawn(button);
    // Checked right after the click: the button is greyed while the sync runs in the background,
    // and the event loop keeps turning.
    EXPECT_FALSE(button->isEnabled()) << "while it syncs";
    // `qWaitFor` processes events for up to 30 s until an outcome exists. Without that, the
    // network reply could not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return agenda->lastOutcome().has_value(); }, 30000));
    EXPECT_TRUE(agenda->lastOutcome()->ok()) << SyncOutcomeText(*agenda->lastOutcome());
    // The note reaches the server as a single item named after its key, with ".ics" added.
    EXPECT_EQ(server.items(QStringLiteral("marie")), QStringList{QStringLiteral("270314090000.ics")});
    EXPECT_TRUE(button->isEnabled());
    auto* last = sheet->agenda()->control<QLabel>(CAgenda::IDC_LAST);
    // Both forms are a dd/mm/yyyy hh:mm stamp followed by the counts. The French one puts a space
    // before the colon.
    const QRegularExpression inSync(english ? QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d: in sync \\(0 in, 1 out\\)$")
                                            : QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d : synchronisé "
                                                             "\\(0 reçues, 1 envoyées\\)$"));
    EXPECT_TRUE(inSync.match(last->text()).hasMatch()) << last->text().toStdString();
    EXPECT_TRUE(last->toolTip().isEmpty());
    EXPECT_EQ(notes.size(), 1u);
    // The address typed on the page was saved under the `AgendaAdresse` setting.
    EXPECT_EQ(StoredText(SettingId::AgendaAdresse), server.url().toStdString());
    EXPECT_TRUE(platform.messages().empty());

    // A wrong password is told once, with the reason, and once when it works again.
    agenda->settingsChanged(std::string("wrong"));
    // The password is changed on the sync object directly, not through the page, so the page's
    // outcome line shows a run it did not start.
    agenda->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agenda->running() && !agenda->lastOutcome()->ok(); }, 30000));
    // The page gives the reason; the server's own words, which may be long, are its tip.
    EXPECT_TRUE(last->text().endsWith(english ? QStringLiteral("the user name or password was refused")
                                              : QStringLiteral("nom d'utilisateur ou mot de passe refusé")))
        << last->text().toStdString();
    EXPECT_TRUE(last->toolTip().contains(QStringLiteral("refused the user name or the password")))
        << last->toolTip().toStdString();
    // Each run starts 100 ms later on the fake clock than the one before. The message count is
    // read only after the last run.
    platform.advanceMs(100);
    agenda->settingsChanged(std::string("wrong"));
    agenda->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agenda->running(); }, 30000));
    platform.advanceMs(100);
    agenda->settingsChanged(std::string("pw"));
    agenda->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agenda->running() && agenda->lastOutcome()->ok(); }, 30000));
    platform.advanceMs(100);
    // Three runs: refused, refused again, then accepted. Only two messages: the first refusal and
    // the recovery. The repeated refusal is not told a second time.
    ASSERT_EQ(platform.messages().size(), 2u);
    EXPECT_NE(platform.messages()[0].text.find(english ? "password was refused" : "mot de passe refusé"),
              std::string::npos)
        << platform.messages()[0].text;
    EXPECT_NE(platform.messages()[1].text.find(english ? "works again" : "fonctionne de nouveau"), std::string::npos);
}

// A desktop without a Secret Service: the real store cannot keep the password, the page
// says so, and this run of the program syncs with the password typed all the same.
TEST_P(AgendaPageTest, WithoutASecretServiceThePasswordTypedIsToldNotKeptAndStillUsed)
{
    if (!RadicaleServer::available())
        GTEST_SKIP() << "radicale is not installed";
    // A session bus that is not there (and no autolaunch of one).
    qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + dir.path() + "/no-bus").toUtf8());
    // This is the real desktop store rather than the fake one. The sync object is rebuilt on it,
    // and the old object is released first.
    std::unique_ptr<SecretStore> desktop = DesktopSecretStore();
    agenda.reset();
    agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return dataPath; }, *desktop);
    RadicaleServer server;
    ASSERT_TRUE(server.start(dir.path() + "/radicale", QStringLiteral("marie"), QStringLiteral("pw")));
    // An empty notes file is enough here: the point is only whether the sync is accepted.
    ASSERT_TRUE(WriteNotesFile(NotesMap(), dataPath, OpenMode::CreateIfMissing).ok());

    auto sheet = OpenOnAgendaFilled(server.url(), QStringLiteral("marie"), QStringLiteral("pw"));
    // OK saves the page and closes the sheet. The keyring's answer comes later, so the message is
    // waited for for up to 10 s.
    ClickWhereDrawn(sheet->okButton());
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.messages().empty(); }, 10000)) << "nothing told";
    const std::string told = platform.messages()[0].text;
    // `rfind` with a start position of 0 can only match at position 0, so this is a starts-with
    // check on the message.
    EXPECT_EQ(told.rfind(english ? "The password could not be kept in the desktop's keyring: "
                                 : "Le mot de passe n'a pas pu être gardé dans le trousseau du bureau : ",
                         0),
              0u)
        << told;
    // The password that could not be kept is not written to `Sablo.ini` instead.
    EXPECT_FALSE(Ini().contains("pw"));

    // The sync still succeeds, so the password typed is held for this run even though the keyring
    // refused it.
    agenda->syncNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agenda->running() && agenda->lastOutcome(); }, 30000));
    EXPECT_TRUE(agenda->lastOutcome()->ok()) << SyncOutcomeText(*agenda->lastOutcome());
    // The bus address is restored so later tests in the same process see the real session bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The desktop's own keyring: gnome-keyring on a private session bus, set up by
// tests/sync/with-keyring.sh (its own CTest entry; this one is left out of the plain run).
class AgendaPageKeyringTest : public AgendaPageTest {
protected:
    // Runs only inside the private keyring session, marked by `SABLO_TEST_KEYRING`, and with
    // radicale installed. The fixture's sync object is rebuilt on the real desktop store.
    void SetUp() override
    {
        AgendaPageTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!qEnvironmentVariableIsSet("SABLO_TEST_KEYRING"))
            GTEST_SKIP() << "needs the private keyring of tests/sync/with-keyring.sh";
        if (!RadicaleServer::available())
            GTEST_SKIP() << "radicale is not installed";
        desktop = DesktopSecretStore();
        agenda.reset();
        agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return dataPath; }, *desktop);
    }
    // The lookup answers through a callback, so a local event loop runs until the callback quits
    // it. It returns no value when nothing is kept for this url and user, and expects no error
    // either way.
    std::optional<std::string> Kept(const QString& url, const std::string& user)
    {
        std::optional<std::string> kept;
        QEventLoop loop;
        desktop->lookup(url.toStdString(), user, [&](std::optional<std::string> password, std::string error) {
            EXPECT_EQ(error, "");
            kept = std::move(password);
            loop.quit();
        });
        loop.exec();
        return kept;
    }
    // sablo-notes sync as a user runs it: no password in its environment.
    std::pair<int, QString> SabloNotesSync(const QString& url)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With `SABLO_DAV_PASSWORD` removed, the only place the tool can find the password is the
        // keyring.
        env.remove(QStringLiteral("SABLO_DAV_PASSWORD"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(SABLO_BIN_DIR "/sablo-notes"),
                   {QStringLiteral("sync"), QString::fromStdString(dataPath), QStringLiteral("--url"), url,
                    QStringLiteral("--user"), QStringLiteral("marie")});
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
    }

    // The sync object in the base fixture was built on this store. The base `TearDown` resets that
    // object before this member, a derived class's, is destroyed.
    std::unique_ptr<SecretStore> desktop;
};

TEST_P(AgendaPageKeyringTest, ThePasswordTypedIsKeptThereAndServesSabloNotes)
{
    RadicaleServer server;
    // The 'é' in this password takes `Type`'s key-event path, and the keyring must give it back
    // byte for byte.
    ASSERT_TRUE(server.start(dir.path() + "/radicale", QStringLiteral("marie"), QStringLiteral("clé-du-bureau-9")));
    NotesMap file;
    file["270314090000"] = SyncTestNote("270314090000", "Appeler le garage");
    ASSERT_TRUE(WriteNotesFile(file, dataPath, OpenMode::CreateIfMissing).ok());

    auto sheet = OpenOnAgendaFilled(server.url(), QStringLiteral("marie"), QStringLiteral("clé-du-bureau-9"));
    ClickWhereDrawn(sheet->okButton());
    EXPECT_FALSE(sheet->isVisible());
    (void)QTest::qWaitFor([&] { return Kept(server.url(), "marie").has_value(); }, 10000);
    EXPECT_EQ(Kept(server.url(), "marie"), std::optional<std::string>("clé-du-bureau-9"));
    EXPECT_FALSE(Ini().contains("bureau-9")) << "never in Sablo.ini";
    EXPECT_TRUE(platform.messages().empty());

    // The tool's exit status 0 and the item on the server show it authenticated with the password
    // taken from the keyring.
    auto [status, error] = SabloNotesSync(server.url());
    EXPECT_EQ(status, 0) << error.toStdString();
    EXPECT_EQ(server.items(QStringLiteral("marie")), QStringList{QStringLiteral("270314090000.ics")});

    // The page shows the kept password again; emptied and confirmed, it is taken away.
    sheet = OpenOnAgenda();
    auto* password = sheet->agenda()->control<QLineEdit>(CAgenda::IDC_PASSWORD);
    (void)QTest::qWaitFor([&] { return password->text() == QStringLiteral("clé-du-bureau-9"); }, 5000);
    EXPECT_EQ(password->text(), QStringLiteral("clé-du-bureau-9"));
    ClickWhereDrawn(password);
    // Ctrl+A then Delete empties the field. Confirming an empty password removes the keyring
    // entry, which is waited for.
    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_Delete);
    ClickWhereDrawn(sheet->okButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Kept(server.url(), "marie"); }, 10000));
    // With no entry left, the tool has no password: it exits with status 1 and its error mentions
    // authentication.
    std::tie(status, error) = SabloNotesSync(server.url());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(error.contains(QStringLiteral("authentication"))) << error.toStdString();
}

// Each suite runs twice, with false named "French" and true named "English".
INSTANTIATE_TEST_SUITE_P(Languages, AgendaPageKeyringTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

INSTANTIATE_TEST_SUITE_P(Languages, AgendaPageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
