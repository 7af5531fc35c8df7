// The "Agenda" page of the properties: each control driven where it is drawn, in French
// and English, and checked by its effect (the settings written, the password given to the
// desktop's keyring and never to Sablo.ini, the refusals, a sync with a real Radicale).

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

#include "../support/ClickWhereDrawn.h"
#include "../support/RadicaleServer.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class AgendaPageTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setLoginName("alice");
        platform.setUserLocaleName(english ? "en_GB.UTF-8" : "fr_FR.UTF-8");
        dataPath = (dir.path() + "/Sablo.dat").toStdString();
        agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return dataPath; }, secrets);
    }
    void TearDown() override
    {
        agenda.reset();
        ResetSettings();
        LanguageWindowFixture::TearDown();
    }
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
    static void Type(CMyPropertySheet& s, int id, const QString& text)
    {
        auto* edit = s.agenda()->control<QLineEdit>(id);
        ClickWhereDrawn(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    std::string StoredText(SettingId id) const
    {
        ClearProfileCache();
        return GetPrivateProfileString(platform, Setting(id).section, Setting(id).key, "<missing>", "Sablo.ini");
    }
    QByteArray Ini() const
    {
        QFile f(dir.path() + "/Sablo.ini");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::string dataPath;
    NotesMap notes;
    FakeSecretStore secrets;
    std::unique_ptr<AgendaSync> agenda;
};

struct Row {
    const char* control;
    std::function<void(CMyPropertySheet&)> act;
    std::function<void(CMyPropertySheet&)> effect;
};

TEST_P(AgendaPageTest, EveryControlByItsEffect)
{
    const auto ok = [](CMyPropertySheet& s) { ClickWhereDrawn(s.okButton()); };
    const std::vector<Row> rows = {
        {"address, user and minutes, then OK",
         [&](CMyPropertySheet& s) {
             Type(s, CAgenda::IDC_ADDRESS, QStringLiteral("https://dav.exemple.fr/marie/"));
             Type(s, CAgenda::IDC_USER, QStringLiteral("marie"));
             Type(s, CAgenda::IDC_MINUTES, QStringLiteral("30"));
             EXPECT_TRUE(s.applyButton()->isEnabled());
             ok(s);
         },
         [&](CMyPropertySheet& s) {
             EXPECT_FALSE(s.isVisible());
             EXPECT_EQ(StoredText(SettingId::AgendaAdresse), "https://dav.exemple.fr/marie/");
             EXPECT_EQ(StoredText(SettingId::AgendaUtilisateur), "marie");
             EXPECT_EQ(StoredText(SettingId::AgendaMinutes), "30");
             EXPECT_EQ(agendaAddress, "https://dav.exemple.fr/marie/");
             EXPECT_EQ(agendaMinutes, 30);
             EXPECT_EQ(secrets.stores, 0) << "no password typed";
         }},
        {"the password, then Apply",
         [&](CMyPropertySheet& s) {
             Type(s, CAgenda::IDC_ADDRESS, QStringLiteral("https://dav.exemple.fr/"));
             Type(s, CAgenda::IDC_USER, QStringLiteral("marie"));
             Type(s, CAgenda::IDC_PASSWORD, QStringLiteral("mot-de-passe-42"));
             EXPECT_EQ(s.agenda()->control<QLineEdit>(CAgenda::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
             ClickWhereDrawn(s.applyButton());
         },
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             QTest::qWait(20);
             const auto key = std::make_pair(SecretServerName("https://dav.exemple.fr/"), std::string("marie"));
             EXPECT_EQ(secrets.passwords[key], "mot-de-passe-42");
             EXPECT_FALSE(Ini().contains("mot-de-passe-42"));
             EXPECT_EQ(StoredText(SettingId::AgendaUtilisateur), "marie");
         }},
        {"plain http to another machine is refused",
         [&](CMyPropertySheet& s) {
             Type(s, CAgenda::IDC_ADDRESS, QStringLiteral("http://dav.exemple.fr/"));
             ok(s);
         },
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_NE(platform.messages()[0].text.find("https://"), std::string::npos) << platform.messages()[0].text;
             EXPECT_EQ(StoredText(SettingId::AgendaAdresse), "<missing>");
             EXPECT_TRUE(s.agenda()->control<QLineEdit>(CAgenda::IDC_ADDRESS)->hasFocus());
         }},
        {"minutes out of range are refused",
         [&](CMyPropertySheet& s) {
             Type(s, CAgenda::IDC_MINUTES, QStringLiteral("5000"));
             ok(s);
         },
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_EQ(platform.messages()[0].text, FormatString(61714, "0", "1440"));
             EXPECT_EQ(StoredText(SettingId::AgendaMinutes), "<missing>");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        ResetSettings(!english);
        QFile::remove(dir.path() + "/Sablo.ini");
        ClearProfileCache();
        platform.forgetMessages();
        secrets.passwords.clear();
        secrets.stores = 0;
        auto sheet = OpenOnAgenda();
        row.act(*sheet);
        row.effect(*sheet);
    }
}

// "Synchroniser maintenant" syncs with a real server, on the network, while the sheet
// stays usable; the outcome shows on the page.
TEST_P(AgendaPageTest, SyncNowSendsTheNotesAndShowsTheOutcome)
{
    if (!RadicaleServer::available())
        GTEST_SKIP() << "radicale is not installed";
    RadicaleServer server;
    ASSERT_TRUE(server.start(dir.path() + "/radicale", QStringLiteral("marie"), QStringLiteral("pw")));
    NotesMap file;
    CAlarm note;
    note.m_key = "270314090000";
    note.m_text = "Appeler le garage";
    note.m_alarm = DateTime(46460.375);
    note.m_rect = {200, 150, 706, 597};
    file[note.m_key] = note;
    ASSERT_TRUE(WriteNotesFile(file, dataPath, OpenMode::CreateIfMissing).ok());

    auto sheet = OpenOnAgenda();
    Type(*sheet, CAgenda::IDC_ADDRESS, server.url());
    Type(*sheet, CAgenda::IDC_USER, QStringLiteral("marie"));
    Type(*sheet, CAgenda::IDC_PASSWORD, QStringLiteral("pw"));
    auto* button = sheet->agenda()->control<QPushButton>(CAgenda::IDC_SYNC_NOW);
    ClickWhereDrawn(button);
    EXPECT_FALSE(button->isEnabled()) << "while it syncs";
    QTRY_VERIFY_WITH_TIMEOUT(agenda->lastOutcome().has_value(), 30000);
    EXPECT_TRUE(agenda->lastOutcome()->ok()) << SyncOutcomeText(*agenda->lastOutcome());
    EXPECT_EQ(server.items(QStringLiteral("marie")), QStringList{QStringLiteral("270314090000.ics")});
    EXPECT_TRUE(button->isEnabled());
    const QString shown = sheet->agenda()->control<QLabel>(CAgenda::IDC_LAST)->text();
    EXPECT_TRUE(shown.contains(english ? QStringLiteral("in sync") : QStringLiteral("synchronisé"))) << shown.toStdString();
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(StoredText(SettingId::AgendaAdresse), server.url().toStdString());
    EXPECT_TRUE(platform.messages().empty());

    // A wrong password is told once, with the reason, and once when it works again.
    agenda->settingsChanged(std::string("wrong"));
    agenda->syncNow();
    QTRY_VERIFY_WITH_TIMEOUT(!agenda->running() && !agenda->lastOutcome()->ok(), 30000);
    platform.advanceMs(100);
    agenda->settingsChanged(std::string("wrong"));
    agenda->syncNow();
    QTRY_VERIFY_WITH_TIMEOUT(!agenda->running(), 30000);
    platform.advanceMs(100);
    agenda->settingsChanged(std::string("pw"));
    agenda->syncNow();
    QTRY_VERIFY_WITH_TIMEOUT(!agenda->running() && agenda->lastOutcome()->ok(), 30000);
    platform.advanceMs(100);
    ASSERT_EQ(platform.messages().size(), 2u);
    EXPECT_NE(platform.messages()[0].text.find(english ? "password was refused" : "mot de passe refusé"),
              std::string::npos)
        << platform.messages()[0].text;
    EXPECT_NE(platform.messages()[1].text.find(english ? "works again" : "fonctionne de nouveau"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, AgendaPageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
