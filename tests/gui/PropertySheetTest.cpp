// The property sheet and its pages, clicked where they are drawn, in French and in English.
#include "core/Globals.h"
#include "gui/app/CSabloDlg.h"
#include "gui/nameday/CFetes.h"
#include "gui/properties/CAbout.h"
#include "gui/properties/CMyPropertySheet.h"
#include "gui/properties/CPreviewWnd.h"
#include "gui/properties/CPropInternet.h"
#include "gui/properties/CProprietes.h"
#include "gui/properties/CTempsPartiel.h"
#include "gui/widgets/BitmapButton.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "res/Strings.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

class PropertySheetTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setLoginName("alice");
        platform.setRegistryKey(true);
        platform.setUserLocaleName(english ? "en_GB.UTF-8" : "fr_FR.UTF-8");
    }

    std::unique_ptr<CMyPropertySheet> Open()
    {
        auto sheet = std::make_unique<CMyPropertySheet>(platform);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }
    static void ClickTab(CMyPropertySheet& sheet, int index)
    {
        QTabBar* bar = sheet.tabs()->tabBar();
        const QPoint at = bar->tabRect(index).center();
        ASSERT_EQ(sheet.childAt(bar->mapTo(&sheet, at)), bar);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    }
    QString Ini() const
    {
        QFile f(dir.path() + "/Sablo.ini");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    int Stored(SettingId id) const
    {
        ClearProfileCache();
        return ReadSettingInt(platform, id);
    }
};

TEST_P(PropertySheetTest, TabsInOrderWithThePreviewBeside)
{
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), english ? QStringLiteral("Properties") : QStringLiteral("Propriétés"));
    const QStringList french = {QStringLiteral("Caractéristiques générales"), QStringLiteral("Internet"),
                                QStringLiteral("Temps partiel"), QStringLiteral("A propos de Sablo"),
                                QStringLiteral("Fêtes")};
    const QStringList english4 = {QStringLiteral("General settings"), QStringLiteral("Internet"),
                                  QStringLiteral("Part time"), QStringLiteral("About Sablo")};
    QStringList tabs;
    for (int i = 0; i < sheet->tabs()->count(); ++i)
        tabs << sheet->tabs()->tabText(i);
    EXPECT_EQ(tabs, english ? english4 : french);
    EXPECT_EQ(sheet->tabs()->currentIndex(), 0);
    EXPECT_EQ(sheet->nameDays() != nullptr, !english);
    // The preview lies in the 100-pixel strip right of the pages, and is animating.
    const int w = sheet->width() - 100;
    EXPECT_EQ(sheet->preview()->geometry(), QRect(w + 25, 25, 50, 125));
    EXPECT_GE(w, sheet->tabs()->geometry().right());
    EXPECT_TRUE(sheet->preview()->isVisible());
    EXPECT_TRUE(sheet->preview()->ticking());
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
}

TEST_P(PropertySheetTest, NameDayTabFollowsTheLocaleEachTimeTheSheetIsBuilt)
{
    for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8", "fr_BE", "C"}) {
        SCOPED_TRACE(locale);
        platform.setUserLocaleName(locale);
        CMyPropertySheet sheet(platform);
        const bool french = QByteArray(locale).startsWith("fr");
        EXPECT_EQ(sheet.tabs()->count(), french ? 5 : 4);
    }
}

TEST_P(PropertySheetTest, ChimeLevelsNestAndAreWrittenNested)
{
    struct Case {
        std::vector<int> clicks;
        bool hour, half, quarter;
    };
    const Case cases[] = {
        {{CProprietes::IDC_QUARTER}, true, true, true},
        {{CProprietes::IDC_QUARTER, CProprietes::IDC_HOUR}, false, false, false},
        {{CProprietes::IDC_HALF}, true, true, false},
        {{CProprietes::IDC_QUARTER, CProprietes::IDC_HALF}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.size());
        ResetSettings();
        SonnerieHeure = DemiHeure = QuartHeure = 0;
        auto sheet = Open();
        CProprietes* page = sheet->general();
        for (int id : c.clicks)
            ClickWhereDrawn(page->control(id));
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_HOUR)->isChecked(), c.hour);
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_HALF)->isChecked(), c.half);
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_QUARTER)->isChecked(), c.quarter);
        EXPECT_TRUE(sheet->applyButton()->isEnabled());
        EXPECT_EQ(SonnerieHeure, 0) << "the boxes act on OK";
        ClickWhereDrawn(sheet->okButton());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(SonnerieHeure, c.hour);
        EXPECT_EQ(DemiHeure, c.half);
        EXPECT_EQ(QuartHeure, c.quarter);
        EXPECT_EQ(Stored(SettingId::SonnerieHeure), c.hour);
        EXPECT_EQ(Stored(SettingId::DemiHeure), c.half);
        EXPECT_EQ(Stored(SettingId::QuartHeure), c.quarter);
    }
}

TEST_P(PropertySheetTest, RepeatBoxGreysTheMinutesAndActsAtOnce)
{
    WriteSetting(platform, SettingId::NbRepetition, 7);
    NbRepetition = 7;
    auto sheet = Open();
    CProprietes* page = sheet->general();
    auto* minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
    EXPECT_EQ(minutes->text(), QStringLiteral("7"));
    ASSERT_TRUE(minutes->isEnabled());
    ClickWhereDrawn(page->control(CProprietes::IDC_REPEAT));
    EXPECT_FALSE(minutes->isEnabled());
    EXPECT_EQ(RepeteAlarme, 0) << "in memory at once";
    // Cancel restores nothing in memory.
    ClickWhereDrawn(sheet->cancelButton());
    EXPECT_EQ(RepeteAlarme, 0);
    EXPECT_TRUE(Ini().isEmpty() || !Ini().contains(QStringLiteral("RepeteAlarme")));

    auto again = Open();
    page = again->general();
    minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
    EXPECT_FALSE(minutes->isEnabled());
    ClickWhereDrawn(again->okButton());
    EXPECT_EQ(Stored(SettingId::RepeteAlarme), 0);
    EXPECT_EQ(Stored(SettingId::NbRepetition), 7) << "untouched while the alarm does not repeat";
    EXPECT_EQ(NbRepetition, 7);

    // Checked again with a new interval: both written.
    auto third = Open();
    page = third->general();
    ClickWhereDrawn(page->control(CProprietes::IDC_REPEAT));
    minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
    ASSERT_TRUE(minutes->isEnabled());
    ClickWhereDrawn(minutes);
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("12"));
    ClickWhereDrawn(third->okButton());
    EXPECT_EQ(Stored(SettingId::RepeteAlarme), 1);
    EXPECT_EQ(Stored(SettingId::NbRepetition), 12);
    EXPECT_EQ(NbRepetition, 12);
}

TEST_P(PropertySheetTest, MinutesOutOfRangeKeepTheSheetOpenOnThePage)
{
    struct Case {
        const char* typed;
        int messageId;
    };
    const Case cases[] = {{"0", 61714}, {"91", 61714}, {"", 61712}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetSettings();
        QFile::remove(dir.path() + "/Sablo.ini");
        ClearProfileCache();
        const std::size_t before = platform.messages().size();
        auto sheet = Open();
        CProprietes* page = sheet->general();
        auto* minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
        ClickWhereDrawn(minutes);
        minutes->selectAll();
        QTest::keyClick(minutes, Qt::Key_Delete);
        QTest::keyClicks(minutes, QString::fromUtf8(c.typed));
        // Leaving the page is refused...
        ClickTab(*sheet, 2);
        EXPECT_EQ(sheet->tabs()->currentIndex(), 0);
        // ...and so is OK.
        ClickWhereDrawn(sheet->okButton());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->tabs()->currentIndex(), 0);
        EXPECT_TRUE(minutes->hasFocus());
        ASSERT_EQ(platform.messages().size(), before + 2);
        const std::string expected = c.messageId == 61714 ? FormatString(61714, "1", "90") : LoadString(61712);
        EXPECT_EQ(platform.messages()[before].text, expected);
        EXPECT_EQ(platform.messages()[before + 1].text, expected);
        EXPECT_FALSE(QFile::exists(dir.path() + "/Sablo.ini"));
        EXPECT_EQ(NbRepetition, 5);
        // Mended, the sheet closes.
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("90"));
        ClickWhereDrawn(sheet->okButton());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(NbRepetition, 90);
    }
}

TEST_P(PropertySheetTest, BackupChoiceGreyedUnderTheSharedDataLocation)
{
    struct Case {
        const char* login;
        bool multiX;
        bool shared;
    };
    const Case cases[] = {{"alice", false, false}, {"DoReD01", false, true}, {"alice", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        ResetSettings();
        QFile::remove(dir.path() + "/Sablo.ini");
        platform.setLoginName(c.login);
        if (c.multiX) {
            QFile ini(dir.path() + "/Sablo.ini");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Multi]\nX=1\n");
        }
        ClearProfileCache();
        backupFilePath = "/data/mes notes.bak";
        backupFileName = "mes notes.bak";
        auto sheet = Open();
        CProprietes* page = sheet->general();
        EXPECT_EQ(page->control(CProprietes::IDC_CHOOSE_BACKUP)->isEnabled(), !c.shared);
        EXPECT_EQ(page->control(CProprietes::IDC_BACKUP_NAME)->isEnabled(), !c.shared);
        EXPECT_EQ(page->control<QLabel>(CProprietes::IDC_BACKUP_NAME)->text(),
                  c.shared ? QStringLiteral("NomFicBackup") : QStringLiteral("mes notes.bak"));
        ClickWhereDrawn(sheet->okButton());
        ClearProfileCache();
        EXPECT_TRUE(Ini().contains(QStringLiteral("Fichier=/data/mes notes.bak"))) << Ini().toStdString();
    }
}

TEST_P(PropertySheetTest, PlayButtonsPlayTheChosenSoundsBlocking)
{
    alarmSoundPath = "/sons/Alarme.wav";
    chimeSoundPath = "/sons/Carillon.wav";
    auto sheet = Open();
    ClickWhereDrawn(sheet->general()->control(CProprietes::IDC_PLAY_ALARM));
    ClickWhereDrawn(sheet->general()->control(CProprietes::IDC_PLAY_CHIME));
    ASSERT_EQ(platform.sounds().size(), 2u);
    EXPECT_EQ(platform.sounds()[0].name, "/sons/Alarme.wav");
    EXPECT_TRUE(platform.sounds()[0].blocking);
    EXPECT_EQ(platform.sounds()[1].name, "/sons/Carillon.wav");
    EXPECT_FALSE(sheet->applyButton()->isEnabled()) << "playing changes nothing";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(PropertySheetTest, PartTimeDaysWrittenAllZeroThenTheSelected)
{
    struct Case {
        std::vector<int> keep;   // the days left selected (all start selected)
        int days[7];
    };
    const Case cases[] = {
        {{0}, {1, 0, 0, 0, 0, 0, 0}},
        {{}, {0, 0, 0, 0, 0, 0, 0}},
        {{1, 3, 6}, {0, 1, 0, 1, 0, 0, 1}},
    };
    const SettingId keys[7] = {SettingId::Lundi, SettingId::Mardi, SettingId::Mercredi, SettingId::Jeudi,
                               SettingId::Vendredi, SettingId::Samedi, SettingId::Dimanche};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep.size());
        ResetSettings();
        auto sheet = Open();
        ClickTab(*sheet, 2);
        QListWidget* list = sheet->partTime()->days();
        ASSERT_EQ(list->count(), 7);
        EXPECT_EQ(list->item(0)->text(), english ? QStringLiteral("Monday") : QStringLiteral("Lundi"));
        EXPECT_EQ(list->selectedItems().size(), 7);
        for (int i = 0; i < 7; ++i) {
            if (std::find(c.keep.begin(), c.keep.end(), i) != c.keep.end())
                continue;
            const QRect r = list->visualItemRect(list->item(i));
            if (!list->viewport()->rect().contains(r.center()))
                list->scrollToItem(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(i)).center());
        }
        EXPECT_TRUE(sheet->applyButton()->isEnabled());
        ClickWhereDrawn(sheet->okButton());
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(partTimeDays[i], c.days[i]) << i;
            EXPECT_EQ(Stored(keys[i]), c.days[i]) << i;
        }
        EXPECT_TRUE(Ini().contains(QStringLiteral("Lundi=")));
    }
}

TEST_P(PropertySheetTest, MailTypedOnTheInternetPageIsWhatCtrlClickCopies)
{
    platform.setRegistryValue("email", "old@example.org");
    auto sheet = Open();
    ClickTab(*sheet, 1);
    auto* mail = sheet->internet()->control<QLineEdit>(CPropInternet::IDC_EMAIL);
    EXPECT_EQ(mail->text(), QStringLiteral("old@example.org"));
    ClickWhereDrawn(mail);
    mail->selectAll();
    QTest::keyClicks(mail, QStringLiteral("marie@example.org"));
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    ClickWhereDrawn(sheet->applyButton());
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    ClickWhereDrawn(sheet->okButton());
    EXPECT_EQ(platform.registryRead("email"), std::optional<std::string>("marie@example.org"));

    CSabloDlg dlg(platform);
    platform.setCtrlDown(true);
    dlg.OnTrayNotify(Platform::TrayLButtonDown);
    EXPECT_EQ(platform.clipboardText(), std::optional<std::string>("marie@example.org"));
}

TEST_P(PropertySheetTest, InternetButtonsOpenWithoutMarkingModified)
{
    auto sheet = Open();
    ClickTab(*sheet, 1);
    ClickWhereDrawn(sheet->internet()->control(CPropInternet::IDC_SITE));
    ClickWhereDrawn(sheet->internet()->control(CPropInternet::IDC_DOWNLOAD));
    ClickWhereDrawn(sheet->internet()->control(CPropInternet::IDC_MAIL));
    std::vector<std::string> opened;
    for (const std::string& call : platform.calls)
        if (call.rfind("shellOpen", 0) == 0)
            opened.push_back(call);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find(LoadString(32859)), std::string::npos);
    EXPECT_NE(opened[1].find(LoadString(32860)), std::string::npos);
    EXPECT_NE(opened[2].find("mailto:"), std::string::npos);
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
}

TEST_P(PropertySheetTest, AboutShowsThePictureAndChangesNothing)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto sheet = Open();
        ClickTab(*sheet, 3);
        CAbout* about = sheet->about();
        ASSERT_TRUE(about->m_IconAbout);
        EXPECT_TRUE(about->m_IconAbout->hasBitmaps());
        EXPECT_TRUE(platform.messages().empty());
        bool versionShown = false;
        for (QLabel* l : about->findChildren<QLabel*>()) {
            versionShown |= l->text() == QStringLiteral("Version 2.11");
            EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
        }
        EXPECT_TRUE(versionShown);
        ClickWhereDrawn(ok ? sheet->okButton() : sheet->cancelButton());
        EXPECT_FALSE(sheet->isVisible());
        // Only a page that was shown writes: the general page (shown on opening) on OK.
        if (ok)
            EXPECT_FALSE(Ini().contains(QStringLiteral("Lundi")));
        else
            EXPECT_FALSE(QFile::exists(dir.path() + "/Sablo.ini"));
    }
}

TEST_P(PropertySheetTest, NothingCutOrCovered)
{
    auto sheet = Open();
    for (int i = 0; i < sheet->tabs()->count(); ++i) {
        ClickTab(*sheet, i);
        QWidget* page = sheet->tabs()->widget(i);
        SCOPED_TRACE(sheet->tabs()->tabText(i).toStdString());
        if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
            sheet->grab().save(artefacts + QStringLiteral("/properties-%1-%2.png").arg(i).arg(english ? "en" : "fr"));
        EXPECT_LE(page->minimumSize().width(), sheet->tabs()->currentWidget()->width());
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            if (qobject_cast<BitmapButton*>(b) || !b->isVisible())
                continue;
            if (qobject_cast<QCheckBox*>(b)) {
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
            } else {
                // A push button's text with a little margin on each side.
                const QString text = QString(b->text()).remove(u'&');
                EXPECT_LE(b->fontMetrics().horizontalAdvance(text) + 8, b->width()) << b->text().toStdString();
            }
        }
        for (QLabel* l : page->findChildren<QLabel*>())
            if (!l->wordWrap())
                EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PropertySheetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

}   // namespace
