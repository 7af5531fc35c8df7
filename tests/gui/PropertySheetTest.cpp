// The property sheet and its pages, clicked where they are drawn, in French and in English.
#include "core/Globals.h"
#include "gui/app/CSabloDlg.h"
#include "gui/nameday/CFetes.h"
#include "gui/properties/CAbout.h"
#include "gui/properties/CAgenda.h"
#include "gui/properties/CMyPropertySheet.h"
#include "gui/properties/CPreviewWnd.h"
#include "gui/properties/CPropInternet.h"
#include "gui/properties/CProprietes.h"
#include "gui/properties/CTempsPartiel.h"
#include "gui/widgets/BitmapButton.h"
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeSecretStore.h"
#include "res/ResourceModule.h"
#include "settings/SettingsStore.h"
#include "settings/Autostart.h"
#include "settings/SettingsTable.h"
#include "res/Strings.h"
#include "gui/nameday/CAfficheFetes.h"
#include "notes/NotesMap.h"
#include "sync/AgendaSync.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/DataFileFixture.h"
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
#include <QDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Runs once per language through LanguageWindowFixture; SetUp returns early when the base set-up
// already failed fatally, then gives the fake platform a login name, a registry key and a user
// locale that matches the language under test.
class PropertySheetTest : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setLoginName("alice");
        platform.setRegistryKey(true);
        // The locale decides whether the sheet gets its name-day page, so it must be set before
        // any sheet is built.
        platform.setUserLocaleName(english ? "en_GB.UTF-8" : "fr_FR.UTF-8");
    }

    // Shows the sheet and waits until it is exposed and active, so the simulated clicks and keys
    // that follow reach a window able to take them; the waits fail non-fatally and the test
    // carries on.
    std::unique_ptr<CMyPropertySheet> Open()
    {
        auto sheet = std::make_unique<CMyPropertySheet>(platform);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }
    // Clicks the centre of the tab's rectangle after asserting the tab bar is the widget found at
    // that point, so a tab covered by another widget fails rather than sending the click
    // elsewhere.
    static void ClickTab(CMyPropertySheet& sheet, int index)
    {
        QTabBar* bar = sheet.tabs()->tabBar();
        const QPoint at = bar->tabRect(index).center();
        ASSERT_EQ(sheet.childAt(bar->mapTo(&sheet, at)), bar);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Reads the ini file from the test folder as Latin-1; returns an empty string when the file
    // does not exist, which some checks use to mean nothing was written.
    QString Ini() const
    {
        QFile f(dir.path() + "/Sablo.ini");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The profile cache is cleared first so the value comes from the file as it now stands, not
    // from what an earlier read cached.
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
                                QStringLiteral("Temps partiel"), QStringLiteral("Agenda"),
                                QStringLiteral("A propos de Sablo"), QStringLiteral("Fêtes")};
    const QStringList english4 = {QStringLiteral("General settings"), QStringLiteral("Internet"),
                                  QStringLiteral("Part time"), QStringLiteral("Calendar"), QStringLiteral("About Sablo")};
    QStringList tabs;
    for (int i = 0; i < sheet->tabs()->count(); ++i)
        tabs << sheet->tabs()->tabText(i);
    EXPECT_EQ(tabs, english ? english4 : french);
    EXPECT_EQ(sheet->tabs()->currentIndex(), 0);
    // The name-day page exists only for a French locale, which SetUp chose by language.
    EXPECT_EQ(sheet->nameDays() != nullptr, !english);
    // The preview lies in the 100-pixel strip right of the pages, and is animating.
    const int w = sheet->width() - 100;
    EXPECT_EQ(sheet->preview()->geometry(), QRect(w + 25, 25, 50, 125));
    EXPECT_GE(w, sheet->tabs()->geometry().right());
    EXPECT_TRUE(sheet->preview()->isVisible());
    EXPECT_TRUE(sheet->preview()->ticking());
    // Apply starts disabled: opening and the preview's animation change nothing.
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
}

TEST_P(PropertySheetTest, NameDayTabFollowsTheLocaleEachTimeTheSheetIsBuilt)
{
    // A new sheet is built after each locale change: locales starting with "fr", "fr_BE" included,
    // get the sixth tab; "en_US.UTF-8" and "C" do not.
    for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8", "fr_BE", "C"}) {
        SCOPED_TRACE(locale);
        platform.setUserLocaleName(locale);
        CMyPropertySheet sheet(platform);
        const bool french = QByteArray(locale).startsWith("fr");
        EXPECT_EQ(sheet.tabs()->count(), french ? 6 : 5);
    }
}

TEST_P(PropertySheetTest, ChimeLevelsNestAndAreWrittenNested)
{
    struct Case {
        std::vector<int> clicks;
        bool hour, half, quarter;
    };
    // The levels nest: checking the quarter hour checks all three; unchecking the hour afterwards
    // clears all three; checking the half hour also checks the hour; and unchecking the half hour
    // after the quarter clears the quarter too, leaving the hour alone.
    const Case cases[] = {
        {{CProprietes::IDC_QUARTER}, true, true, true},
        {{CProprietes::IDC_QUARTER, CProprietes::IDC_HOUR}, false, false, false},
        {{CProprietes::IDC_HALF}, true, true, false},
        {{CProprietes::IDC_QUARTER, CProprietes::IDC_HALF}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.size());
        ResetSettings();
        // All three globals start at 0 so each case begins with every box clear.
        SonnerieHeure = DemiHeure = QuartHeure = 0;
        auto sheet = Open();
        CProprietes* page = sheet->general();
        for (int id : c.clicks)
            ClickWhereDrawn(page->control(id));
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_HOUR)->isChecked(), c.hour);
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_HALF)->isChecked(), c.half);
        EXPECT_EQ(page->control<QCheckBox>(CProprietes::IDC_QUARTER)->isChecked(), c.quarter);
        EXPECT_TRUE(sheet->applyButton()->isEnabled());
        // While the sheet is open the globals stay untouched; only OK copies the boxes into them.
        EXPECT_EQ(SonnerieHeure, 0) << "the boxes act on OK";
        ClickWhereDrawn(sheet->okButton());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(SonnerieHeure, c.hour);
        EXPECT_EQ(DemiHeure, c.half);
        EXPECT_EQ(QuartHeure, c.quarter);
        // Stored reads the file back, proving OK wrote the nested values and not only the globals.
        EXPECT_EQ(Stored(SettingId::SonnerieHeure), c.hour);
        EXPECT_EQ(Stored(SettingId::DemiHeure), c.half);
        EXPECT_EQ(Stored(SettingId::QuartHeure), c.quarter);
    }
}

TEST_P(PropertySheetTest, RepeatBoxGreysTheMinutesAndActsAtOnce)
{
    // Both file and memory hold 7, so the field opens showing "7".
    WriteSetting(platform, SettingId::NbRepetition, 7);
    NbRepetition = 7;
    auto sheet = Open();
    CProprietes* page = sheet->general();
    auto* minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
    EXPECT_EQ(minutes->text(), QStringLiteral("7"));
    ASSERT_TRUE(minutes->isEnabled());
    ClickWhereDrawn(page->control(CProprietes::IDC_REPEAT));
    EXPECT_FALSE(minutes->isEnabled());
    // Unlike the chime boxes, the repeat box writes RepeteAlarme in memory the moment it is
    // clicked.
    EXPECT_EQ(RepeteAlarme, 0) << "in memory at once";
    // Cancel restores nothing in memory.
    ClickWhereDrawn(sheet->cancelButton());
    EXPECT_EQ(RepeteAlarme, 0);
    // Cancel writes no RepeteAlarme key; either the file is absent or it lacks the key.
    EXPECT_TRUE(Ini().isEmpty() || !Ini().contains(QStringLiteral("RepeteAlarme")));

    auto again = Open();
    page = again->general();
    minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
    // The second sheet reads the in-memory RepeteAlarme of 0, so the minutes open greyed.
    EXPECT_FALSE(minutes->isEnabled());
    ClickWhereDrawn(again->okButton());
    EXPECT_EQ(Stored(SettingId::RepeteAlarme), 0);
    // The interval is not rewritten while repetition is off, so the earlier 7 survives in file and
    // memory.
    EXPECT_EQ(Stored(SettingId::NbRepetition), 7) << "untouched while the alarm does not repeat";
    EXPECT_EQ(NbRepetition, 7);

    // Checked again with a new interval: both written.
    auto third = Open();
    page = third->general();
    // Clicking the box again re-ticks it and enables the minutes, so the typed 12 and the repeat
    // flag are written together on OK.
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
    // "0" and "91" lie just outside 1 to 90 and get the message formatted with those bounds; an
    // empty field gets a different message with no bounds.
    const Case cases[] = {{"0", 61714}, {"91", 61714}, {"", 61712}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetSettings();
        // Removing the ini and clearing the cache lets the later check prove the refusal wrote no
        // file.
        QFile::remove(dir.path() + "/Sablo.ini");
        ClearProfileCache();
        const std::size_t before = platform.messages().size();
        auto sheet = Open();
        CProprietes* page = sheet->general();
        auto* minutes = page->control<QLineEdit>(CProprietes::IDC_MINUTES);
        ClickWhereDrawn(minutes);
        minutes->selectAll();
        // Delete after select-all empties the field, so only the typed text remains, including the
        // empty case.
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
        // Exactly two messages, the same text each time: one when the tab change is refused and
        // one when OK is refused.
        ASSERT_EQ(platform.messages().size(), before + 2);
        const std::string expected = c.messageId == 61714 ? FormatString(61714, "1", "90") : LoadString(61712);
        EXPECT_EQ(platform.messages()[before].text, expected);
        EXPECT_EQ(platform.messages()[before + 1].text, expected);
        EXPECT_FALSE(QFile::exists(dir.path() + "/Sablo.ini"));
        // NbRepetition keeps its default of 5 because nothing was accepted.
        EXPECT_EQ(NbRepetition, 5);
        // Mended, the sheet closes.
        minutes->selectAll();
        // Typing over the selection leaves "90", the upper bound, which is accepted and closes the
        // sheet.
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
    // The second case's login alone, or an X=1 in the [Multi] section of the ini, puts the data in
    // the shared location; an ordinary login without that section keeps the backup choice open.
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
        // Under the shared location both backup controls are greyed and the label shows
        // NomFicBackup as written instead of the backup's file name.
        EXPECT_EQ(page->control<QLabel>(CProprietes::IDC_BACKUP_NAME)->text(),
                  c.shared ? QStringLiteral("NomFicBackup") : QStringLiteral("mes notes.bak"));
        ClickWhereDrawn(sheet->okButton());
        ClearProfileCache();
        // In every case, greyed or not, OK writes the backup path under the Fichier key.
        EXPECT_TRUE(Ini().contains(QStringLiteral("Fichier=/data/mes notes.bak"))) << Ini().toStdString();
    }
}

TEST_P(PropertySheetTest, NamesOfAnOldSablo_iniAndLongNamesFitUnderTheirButtons)
{
    // Windows paths as the Windows program wrote them (Windows-1252, CR LF), and a long name.
    const std::string longName = "/home/marie/Sons/le réveil de grand-mère qui sonne fort le matin.wav";
    QFile ini(dir.path() + "/Sablo.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The chime name is converted to Windows-1252 with value() taken unchecked; every character of
    // this name exists in that code page.
    ini.write("[Son]\r\nAlarme=C:\\WINDOWS\\Media\\tada.wav\r\nCarillon=" +
              QByteArray::fromStdString(Utf8ToCp1252(longName).value()) + "\r\n[Backup]\r\nFichier=D:\\Copies\\Sablo.bak\r\n");
    ini.close();
    // Cleared so LoadSettings reads the file just written and not a cached profile.
    ClearProfileCache();
    LoadSettings(platform);
    auto sheet = Open();
    auto* alarm = sheet->general()->control<QLabel>(CProprietes::IDC_ALARM_NAME);
    auto* chime = sheet->general()->control<QLabel>(CProprietes::IDC_CHIME_NAME);
    auto* backup = sheet->general()->control<QLabel>(CProprietes::IDC_BACKUP_NAME);
    // Labels show the file name without its folder or extension, Windows backslash paths included:
    // "tada" from tada.wav, "Sablo" from Sablo.bak; the full path is the tool tip.
    EXPECT_EQ(alarm->text(), QStringLiteral("tada"));
    EXPECT_EQ(alarm->toolTip(), QStringLiteral("C:\\WINDOWS\\Media\\tada.wav"));
    EXPECT_EQ(backup->text(), QStringLiteral("Sablo"));
    // The long name ends in "…" within its field; the whole path is its tip.
    EXPECT_TRUE(chime->text().contains(QChar(0x2026))) << chime->text().toStdString();
    // The elided text must fit within the label's contents width, not merely contain the ellipsis.
    EXPECT_LE(chime->fontMetrics().horizontalAdvance(chime->text()), chime->contentsRect().width());
    EXPECT_EQ(chime->toolTip(), QString::fromStdString(longName));
}

TEST_P(PropertySheetTest, PlayButtonsPlayTheChosenSoundsBlocking)
{
    alarmSoundPath = "/sons/Alarme.wav";
    chimeSoundPath = "/sons/Carillon.wav";
    auto sheet = Open();
    ClickWhereDrawn(sheet->general()->control(CProprietes::IDC_PLAY_ALARM));
    ClickWhereDrawn(sheet->general()->control(CProprietes::IDC_PLAY_CHIME));
    // One sound per button, in click order; the alarm's is checked to be blocking, so the click
    // returns only after the sound.
    ASSERT_EQ(platform.sounds().size(), 2u);
    EXPECT_EQ(platform.sounds()[0].name, "/sons/Alarme.wav");
    EXPECT_TRUE(platform.sounds()[0].blocking);
    EXPECT_EQ(platform.sounds()[1].name, "/sons/Carillon.wav");
    EXPECT_FALSE(sheet->applyButton()->isEnabled()) << "playing changes nothing";
    // No override cursor may be left set once playing ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(PropertySheetTest, PartTimeDaysWrittenAllZeroThenTheSelected)
{
    struct Case {
        std::vector<int> keep;   // the days left selected (all start selected)
        int days[7];
    };
    // Every day starts selected and each day not kept is clicked off: keeping {1, 3, 6} leaves
    // Mardi, Jeudi and Dimanche at 1; keeping none writes all seven as 0.
    const Case cases[] = {
        {{0}, {1, 0, 0, 0, 0, 0, 0}},
        {{}, {0, 0, 0, 0, 0, 0, 0}},
        {{1, 3, 6}, {0, 1, 0, 1, 0, 0, 1}},
    };
    // Monday first, the same order as the list rows and the indexes of partTimeDays.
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
            // A row outside the visible viewport is scrolled into view first, and its rectangle is
            // taken again after the scroll before clicking.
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
        // Even the all-zero case writes the day keys rather than leaving them out.
        EXPECT_TRUE(Ini().contains(QStringLiteral("Lundi=")));
    }
}

TEST_P(PropertySheetTest, MailTypedOnTheInternetPageIsWhatCtrlClickCopies)
{
    // The email lives in the platform's registry values, not in the ini file.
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
    // Apply writes at once and disables itself until the next change.
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    ClickWhereDrawn(sheet->okButton());
    EXPECT_EQ(platform.registryRead("email"), std::optional<std::string>("marie@example.org"));

    CSabloDlg dlg(platform);
    // With Ctrl held, a left-button press on the tray icon copies the saved email to the
    // clipboard, so what the page wrote is what the main dialog reads.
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
    // The site and download buttons open addresses taken from string resources, the mail button a
    // mailto: address; opening links leaves Apply disabled.
    EXPECT_NE(opened[0].find(LoadString(32859)), std::string::npos);
    EXPECT_NE(opened[1].find(LoadString(32860)), std::string::npos);
    EXPECT_NE(opened[2].find("mailto:"), std::string::npos);
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
}

TEST_P(PropertySheetTest, AboutShowsThePictureAndChangesNothing)
{
    // Run once cancelled and once confirmed, each on a new sheet.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto sheet = Open();
        ClickTab(*sheet, 4);
        CAbout* about = sheet->about();
        ASSERT_TRUE(about->m_IconAbout);
        EXPECT_TRUE(about->m_IconAbout->hasBitmaps());
        EXPECT_TRUE(platform.messages().empty());
        bool versionShown = false;
        for (QLabel* l : about->findChildren<QLabel*>()) {
            versionShown |= l->text() == QStringLiteral("Version 2.11");
            // Each label's preferred width must fit within its actual width, so no label on the
            // page is cut.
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
        // When SABLO_ARTEFACTS names a folder, a picture of each page is saved there per page
        // index and language for inspection.
        if (const QString artefacts = qEnvironmentVariable("SABLO_ARTEFACTS"); !artefacts.isEmpty())
            sheet->grab().save(artefacts + QStringLiteral("/properties-%1-%2.png").arg(i).arg(english ? "en" : "fr"));
        EXPECT_LE(page->minimumSize().width(), sheet->tabs()->currentWidget()->width());
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            // Bitmap buttons and hidden buttons are skipped; check boxes must fit their size hint,
            // push buttons their text plus 8 pixels.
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
        // Word-wrapped labels are skipped: their size hint is not the width their wrapped text
        // needs.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (!l->wordWrap())
                EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    }
}

// --- every control by its effect ---------------------------------------------------------

// One row: what the user works on, through the mouse or the keyboard where it is drawn, and
// what that must have done. Each row starts from the settings' defaults, no Sablo.ini and no
// start-at-login entry, on a sheet opened after arrange().
struct EffectRow {
    // control names the row in the trace; arrange, which may be null, runs before the sheet opens;
    // act works the controls; effect checks what must have happened.
    const char* control;
    std::function<void()> arrange;
    std::function<void(CMyPropertySheet&)> act;
    std::function<void(CMyPropertySheet&)> effect;
};

class PropertySheetEffectTest : public PropertySheetTest {
protected:
    void SetUp() override
    {
        PropertySheetTest::SetUp();
        if (HasFatalFailure())
            return;
        // Folders used as sound and backup locations by the file-chooser rows.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Mes sons")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copies")));
        // The program's calendar sync, which the "Agenda" page talks to; nothing is armed
        // without a server's address.
        agenda = std::make_unique<AgendaSync>(platform, notes, [this] { return path("Sablo.dat"); }, secrets);
    }
    // The sync object is released before the base teardown, while the platform, notes and secret
    // store it was built with are still in place.
    void TearDown() override
    {
        agenda.reset();
        PropertySheetTest::TearDown();
    }
    void run(const std::vector<EffectRow>& rows)
    {
        // Before each row every piece of state a row can change is reset: settings, ini, autostart
        // entry, profile cache, recorded calls and messages, the shell-open result and stored
        // passwords; the sound and chooser counts become the row's baselines.
        for (const EffectRow& row : rows) {
            SCOPED_TRACE(row.control);
            ResetSettings();
            QFile::remove(dir.path() + "/Sablo.ini");
            QFile::remove(entry());
            ClearProfileCache();
            platform.calls.clear();
            platform.forgetMessages();
            platform.setShellOpenResult(true);
            secrets.passwords.clear();
            secrets.stores = 0;
            sounds = platform.sounds().size();
            choosers = platform.fileChoosers().size();
            if (row.arrange)
                row.arrange();
            auto sheet = Open();
            platform.calls.clear();   // what opening did (the preview's timer) is not the row's
            row.act(*sheet);
            row.effect(*sheet);
            // A fatal failure stops the remaining rows, since the sheet and globals may be left in
            // any state.
            if (::testing::Test::HasFatalFailure())
                return;
            // Every queued dialog answer must have been taken by a chooser; one left over means a
            // dialog that should have opened did not.
            EXPECT_EQ(platform.pendingDialogAnswers(), 0u) << "a chooser that was to open did not";
        }
    }
    // The full path of rel inside the temporary folder.
    std::string path(const char* rel) const { return (dir.path() + "/" + rel).toStdString(); }
    // Where the start-at-login rows expect the autostart entry to be written and removed.
    QString entry() const { return dir.path() + "/autostart/fr.vantor.Sablo.desktop"; }
    std::string StoredText(SettingId id) const
    {
        ClearProfileCache();
        // Reads the raw string under the setting's section and key; "<missing>" when the key is
        // absent, which rows use to prove nothing was written.
        return GetPrivateProfileString(platform, Setting(id).section, Setting(id).key, "<missing>", "Sablo.ini");
    }
    // The sounds started since the row began, as "<name>" (blocking) or "<name>&" (not).
    std::vector<std::string> SoundsStarted() const
    {
        // Starts at the baseline index taken in run, so sounds from earlier rows are not counted.
        std::vector<std::string> out;
        for (std::size_t i = sounds; i < platform.sounds().size(); ++i)
            out.push_back(platform.sounds()[i].name + (platform.sounds()[i].blocking ? "" : "&"));
        return out;
    }
    const FakePlatform::FileChooser* LastChooser() const
    {
        // Null when no file chooser opened since the row began.
        return platform.fileChoosers().size() > choosers ? &platform.fileChoosers().back() : nullptr;
    }
    static QString Label(CMyPropertySheet& sheet, int id)
    {
        return sheet.general()->control<QLabel>(id)->text();
    }
    static void Confirm(CMyPropertySheet& sheet)
    {
        ClickWhereDrawn(sheet.okButton());
        EXPECT_FALSE(sheet.isVisible());
    }
    static void Click(CMyPropertySheet& sheet, int id) { ClickWhereDrawn(sheet.general()->control(id)); }
    static void TypeOnAgenda(CMyPropertySheet& sheet, int id, const QString& text)
    {
        // Ctrl+A selects whatever the field holds so the typed text replaces it.
        auto* edit = sheet.agenda()->control<QLineEdit>(id);
        ClickWhereDrawn(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Baselines into the platform's sound and chooser lists, taken per row by run.
    std::size_t sounds = 0;
    std::size_t choosers = 0;
    NotesMap notes;
    FakeSecretStore secrets;
    std::unique_ptr<AgendaSync> agenda;
};

TEST_P(PropertySheetEffectTest, EveryControlOfTheGeneralPage)
{
    using P = CProprietes;
    // Builds an act that clicks the control, expects Apply enabled and confirms with OK.
    const auto clickThenOk = [](int id) {
        return [id](CMyPropertySheet& s) {
            Click(s, id);
            EXPECT_TRUE(s.applyButton()->isEnabled());
            Confirm(s);
        };
    };
    // The current sound is put inside "Mes sons" so the chooser should open on that folder, and
    // coucou.wav is queued as the chooser's answer.
    const auto soundChosen = [&](bool alarm) {
        return EffectRow{
            alarm ? "Choix son Alarme, a file chosen" : "Choix son Carillon, a file chosen",
            [&, alarm] {
                (alarm ? alarmSoundPath : chimeSoundPath) = path("Mes sons/ancien.wav");
                platform.queueOpenFile(path("Mes sons/coucou.wav"));
            },
            [alarm](CMyPropertySheet& s) { Click(s, alarm ? P::IDC_CHOOSE_ALARM : P::IDC_CHOOSE_CHIME); },
            [&, alarm](CMyPropertySheet& s) {
                const FakePlatform::FileChooser* c = LastChooser();
                ASSERT_TRUE(c);
                EXPECT_EQ(c->filter, "Wav Files (*.Wav)");
                EXPECT_EQ(c->defaultSuffix, "Wav");
                EXPECT_EQ(c->startFolder, path("Mes sons")) << "the folder of the current sound";
                EXPECT_TRUE(c->mustExist);
                EXPECT_EQ(c->owner, s.general());
                // The label shows the name without extension, the global changes at once, and the
                // chosen sound plays once, blocking (no "&").
                EXPECT_EQ(Label(s, alarm ? P::IDC_ALARM_NAME : P::IDC_CHIME_NAME), QStringLiteral("coucou"));
                EXPECT_EQ(alarm ? alarmSoundPath : chimeSoundPath, path("Mes sons/coucou.wav")) << "at once";
                EXPECT_EQ(SoundsStarted(), std::vector<std::string>{path("Mes sons/coucou.wav")});
                EXPECT_TRUE(s.applyButton()->isEnabled());
                Confirm(s);
                EXPECT_EQ(StoredText(alarm ? SettingId::Alarme : SettingId::Carillon), path("Mes sons/coucou.wav"));
            }};
    };
    // A null answer makes the chooser come back cancelled.
    const auto soundCancelled = [&](bool alarm) {
        return EffectRow{
            alarm ? "Choix son Alarme, cancelled" : "Choix son Carillon, cancelled",
            [&] { platform.queueOpenFile(std::nullopt); },
            [alarm](CMyPropertySheet& s) { Click(s, alarm ? P::IDC_CHOOSE_ALARM : P::IDC_CHOOSE_CHIME); },
            [&, alarm](CMyPropertySheet& s) {
                ASSERT_TRUE(LastChooser());
                const char* shipped = alarm ? "Alarme.wav" : "Carillon.wav";
                EXPECT_EQ(Label(s, alarm ? P::IDC_ALARM_NAME : P::IDC_CHIME_NAME), QString::fromUtf8(shipped));
                // Cancelling keeps the shipped default name in both the label and the global.
                EXPECT_EQ(alarm ? alarmSoundPath : chimeSoundPath, shipped);
                EXPECT_TRUE(SoundsStarted().empty());
                EXPECT_FALSE(s.applyButton()->isEnabled()) << "nothing changed";
                Confirm(s);
                EXPECT_EQ(StoredText(alarm ? SettingId::Alarme : SettingId::Carillon), shipped)
                    << "the sound is kept, not blanked";
            }};
    };
    // Each play button plays the current default sound to its end and changes nothing.
    const auto played = [&](int id, const char* sound) {
        return EffectRow{id == P::IDC_PLAY_ALARM ? "I> of the alarm" : "I> of the chime", nullptr,
                         [id](CMyPropertySheet& s) { Click(s, id); },
                         [&, sound](CMyPropertySheet& s) {
                             EXPECT_EQ(SoundsStarted(), std::vector<std::string>{sound}) << "played to its end";
                             EXPECT_FALSE(s.applyButton()->isEnabled());
                         }};
    };
    const std::vector<EffectRow> rows = {
        {"Alarme sonore", nullptr, clickThenOk(P::IDC_ALARM),
         [&](CMyPropertySheet&) {
             // AlarmeSonore is 1 by default, as the Annuler row shows, so a click turns it off.
             EXPECT_EQ(AlarmeSonore, 0);
             EXPECT_EQ(Stored(SettingId::AlarmeSonore), 0);
         }},
        {"Répétée toutes les", nullptr,
         [](CMyPropertySheet& s) {
             Click(s, P::IDC_REPEAT);
             EXPECT_FALSE(s.general()->control(P::IDC_MINUTES)->isEnabled());
             // The repeat box acts on the global before OK, as
             // RepeatBoxGreysTheMinutesAndActsAtOnce also shows.
             EXPECT_EQ(RepeteAlarme, 0) << "at once";
             Confirm(s);
         },
         [&](CMyPropertySheet&) { EXPECT_EQ(Stored(SettingId::RepeteAlarme), 0); }},
        {"the minutes, typed", nullptr,
         [](CMyPropertySheet& s) {
             auto* minutes = s.general()->control<QLineEdit>(P::IDC_MINUTES);
             ClickWhereDrawn(minutes);
             QTest::keyClick(minutes, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(minutes, QStringLiteral("12"));
             EXPECT_TRUE(s.applyButton()->isEnabled());
             Confirm(s);
         },
         [&](CMyPropertySheet&) {
             EXPECT_EQ(NbRepetition, 12);
             EXPECT_EQ(Stored(SettingId::NbRepetition), 12);
         }},
        {"the arrows of the minutes", nullptr,
         [](CMyPropertySheet& s) {
             // The spin control's two arrow buttons, sorted by height so arrows[0] is the upper
             // one.
             QList<QToolButton*> arrows = s.general()->control(P::IDC_SPIN)->findChildren<QToolButton*>();
             ASSERT_EQ(arrows.size(), 2);
             std::sort(arrows.begin(), arrows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
             ClickWhereDrawn(arrows[0]);
             ClickWhereDrawn(arrows[0]);
             ClickWhereDrawn(arrows[1]);
             // Worked: from the default 5, up, up, then down gives 6, 7, then 6.
             EXPECT_EQ(s.general()->control<QLineEdit>(P::IDC_MINUTES)->text(), QStringLiteral("6"));
             EXPECT_TRUE(s.applyButton()->isEnabled());
             Confirm(s);
         },
         [&](CMyPropertySheet&) { EXPECT_EQ(Stored(SettingId::NbRepetition), 6); }},
        {"the Up key in the minutes", nullptr,
         [](CMyPropertySheet& s) {
             auto* minutes = s.general()->control<QLineEdit>(P::IDC_MINUTES);
             ClickWhereDrawn(minutes);
             // The Up key steps the default 5 to 6, as the upper arrow does.
             QTest::keyClick(minutes, Qt::Key_Up);
             EXPECT_EQ(minutes->text(), QStringLiteral("6"));
             Confirm(s);
         },
         [&](CMyPropertySheet&) { EXPECT_EQ(Stored(SettingId::NbRepetition), 6); }},
        soundChosen(true),
        soundCancelled(true),
        played(P::IDC_PLAY_ALARM, "Alarme.wav"),
        {"Toutes les heures", nullptr, clickThenOk(P::IDC_HOUR),
         [&](CMyPropertySheet&) {
             EXPECT_EQ(SonnerieHeure, 0);
             EXPECT_EQ(Stored(SettingId::SonnerieHeure), 0);
         }},
        {"Toutes les demi-heures", nullptr, clickThenOk(P::IDC_HALF),
         [&](CMyPropertySheet&) {
             // Checking the half hour stores it on and leaves the quarter off.
             EXPECT_EQ(DemiHeure, 1);
             EXPECT_EQ(Stored(SettingId::DemiHeure), 1);
             EXPECT_EQ(Stored(SettingId::QuartHeure), 0);
         }},
        {"Tous les quarts d'heures", nullptr, clickThenOk(P::IDC_QUARTER),
         [&](CMyPropertySheet&) {
             EXPECT_EQ(QuartHeure, 1);
             EXPECT_EQ(Stored(SettingId::QuartHeure), 1);
             // Checking the quarter also stores the half hour on, by the nesting.
             EXPECT_EQ(Stored(SettingId::DemiHeure), 1);
         }},
        soundChosen(false),
        soundCancelled(false),
        played(P::IDC_PLAY_CHIME, "Carillon.wav"),
        {"Choix de la couleur des notes, a colour chosen", [&] { platform.queueColour(0x3366CCu); },
         [](CMyPropertySheet& s) { Click(s, P::IDC_COLOUR); },
         [&](CMyPropertySheet& s) {
             // The recorded call holds the current colour then the queued answer; cancelled, the
             // part after the second bar is empty.
             EXPECT_NE(std::find(platform.calls.begin(), platform.calls.end(), "chooseColour|E1FFFF|3366CC"),
                       platform.calls.end()) << "opened on the current colour";
             EXPECT_EQ(noteColour, 0x3366CCu) << "at once";
             EXPECT_TRUE(s.applyButton()->isEnabled());
             Confirm(s);
             EXPECT_EQ(Stored(SettingId::NoteColour), 0x3366CC);
         }},
        {"Choix de la couleur des notes, cancelled", [&] { platform.queueColour(std::nullopt); },
         [](CMyPropertySheet& s) { Click(s, P::IDC_COLOUR); },
         [&](CMyPropertySheet& s) {
             EXPECT_NE(std::find(platform.calls.begin(), platform.calls.end(), "chooseColour|E1FFFF|"),
                       platform.calls.end());
             // The default colour stays in memory and Apply stays off.
             EXPECT_EQ(noteColour, 0xE1FFFFu);
             EXPECT_FALSE(s.applyButton()->isEnabled()) << "nothing changed";
         }},
        {"Icône animée", nullptr, clickThenOk(P::IDC_ANIMATED),
         [&](CMyPropertySheet&) {
             EXPECT_EQ(IconeAnimee, 0);
             EXPECT_EQ(Stored(SettingId::IconeAnimee), 0);
         }},
        {"Choix fichier de sauvegarde, a new name typed", [&] { platform.queueOpenFile(path("copies/notes")); },
         [](CMyPropertySheet& s) { Click(s, P::IDC_CHOOSE_BACKUP); },
         [&](CMyPropertySheet& s) {
             const FakePlatform::FileChooser* c = LastChooser();
             ASSERT_TRUE(c);
             EXPECT_EQ(c->filter, "Wav Files (*.Bak)");
             EXPECT_EQ(c->defaultSuffix, "Bak");
             // With no backup yet the chooser opens on the test folder, where the data file lives.
             EXPECT_EQ(c->startFolder, dir.path().toStdString()) << "beside the data file";
             EXPECT_FALSE(c->mustExist) << "the backup is written at the next start";
             EXPECT_EQ(Label(s, P::IDC_BACKUP_NAME), QStringLiteral("notes"));
             // The default suffix is appended: the typed "copies/notes" becomes
             // "copies/notes.Bak", while the label shows "notes".
             EXPECT_EQ(backupFilePath, path("copies/notes.Bak")) << "at once";
             Confirm(s);
             EXPECT_EQ(StoredText(SettingId::BackupFichier), path("copies/notes.Bak"));
         }},
        {"Choix fichier de sauvegarde, cancelled",
         [&] {
             // A current backup in copies makes the chooser open on that folder.
             backupFilePath = path("copies/notes.bak");
             backupFileName = "notes.bak";
             platform.queueOpenFile(std::nullopt);
         },
         [](CMyPropertySheet& s) { Click(s, P::IDC_CHOOSE_BACKUP); },
         [&](CMyPropertySheet& s) {
             ASSERT_TRUE(LastChooser());
             EXPECT_EQ(LastChooser()->startFolder, path("copies")) << "the folder of the current backup";
             EXPECT_EQ(Label(s, P::IDC_BACKUP_NAME), QStringLiteral("notes.bak"));
             EXPECT_FALSE(s.applyButton()->isEnabled());
             Confirm(s);
             EXPECT_EQ(StoredText(SettingId::BackupFichier), path("copies/notes.bak"));
         }},
        {"Lancer Sablo à l'ouverture de la session, ticked", nullptr,
         [](CMyPropertySheet& s) {
             EXPECT_FALSE(s.general()->control<QCheckBox>(P::IDC_AUTOSTART)->isChecked());
             Click(s, P::IDC_AUTOSTART);
             EXPECT_TRUE(s.applyButton()->isEnabled());
             Confirm(s);
         },
         [&](CMyPropertySheet&) {
             QFile f(entry());
             ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no entry in the autostart folder";
             const QByteArray text = f.readAll();
             // Exec carries the program path in quotes, TryExec without.
             EXPECT_TRUE(text.contains("\nExec=\"" + QByteArray::fromStdString(platform.programPath()) + "\"\n"));
             EXPECT_TRUE(text.contains("\nTryExec=" + QByteArray::fromStdString(platform.programPath()) + "\n"));
             EXPECT_FALSE(Ini().contains(QStringLiteral("ouverture"))) << "not a key of Sablo.ini";
         }},
        {"Lancer Sablo à l'ouverture de la session, unticked",
         [&] { ASSERT_TRUE(SetAutostart(platform, true).ok()); },
         [](CMyPropertySheet& s) {
             EXPECT_TRUE(s.general()->control<QCheckBox>(P::IDC_AUTOSTART)->isChecked()) << "the entry is there";
             Click(s, P::IDC_AUTOSTART);
             Confirm(s);
         },
         [&](CMyPropertySheet&) { EXPECT_FALSE(QFile::exists(entry())); }},
    };
    run(rows);
    // Every control of the page has its row (labels and the frame aside).
    std::set<int> worked = {P::IDC_ALARM, P::IDC_REPEAT, P::IDC_MINUTES, P::IDC_SPIN, P::IDC_CHOOSE_ALARM,
                            P::IDC_PLAY_ALARM, P::IDC_HOUR, P::IDC_HALF, P::IDC_QUARTER, P::IDC_CHOOSE_CHIME,
                            P::IDC_PLAY_CHIME, P::IDC_COLOUR, P::IDC_ANIMATED, P::IDC_CHOOSE_BACKUP, P::IDC_AUTOSTART};
    // Every control of the page template but labels and those with id -1 must be in worked, so a
    // control added without a row fails here.
    for (const ControlTemplate& c : FindDialog(P::IDD)->controls)
        if (c.id != -1 && c.kind != ControlKind::Label)
            EXPECT_TRUE(worked.count(c.id)) << "control " << c.id << " has no row";
}

TEST_P(PropertySheetEffectTest, AStartAtLoginEntryThatCannotBeWrittenIsTold)
{
    // A file where the autostart folder should be.
    QFile blocker(dir.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto sheet = Open();
    auto* box = sheet->general()->control<QCheckBox>(CProprietes::IDC_AUTOSTART);
    ClickWhereDrawn(box);
    ClickWhereDrawn(sheet->applyButton());
    ASSERT_EQ(platform.messages().size(), 1u);
    const FakePlatform::Message& m = platform.messages()[0];
    // The message must begin with the formatted text naming the entry path; more text may follow
    // it.
    EXPECT_EQ(m.text.rfind(FormatString(61734, AutostartEntryPath(platform)), 0), 0u) << m.text;
    EXPECT_EQ(m.style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(m.owner, sheet->general());
    // After the failure the box is unticked again and the sheet stays open.
    EXPECT_FALSE(box->isChecked()) << "the box shows that Sablo will not start at login";
    EXPECT_TRUE(sheet->isVisible());
}

TEST_P(PropertySheetEffectTest, TheSheetsButtonsAndKeys)
{
    // True once the ini file exists, whatever it holds.
    const auto written = [&] { return QFile::exists(dir.path() + "/Sablo.ini"); };
    // The help page where the program looks for it, for a browser to show.
    const auto helpPage = [&] { WriteDataFile(dir.path() + "/Sablo.html", "<html></html>"); };
    const std::vector<EffectRow> rows = {
        {"OK", nullptr,
         [](CMyPropertySheet& s) {
             Click(s, CProprietes::IDC_ALARM);
             ClickWhereDrawn(s.okButton());
         },
         [&](CMyPropertySheet& s) {
             EXPECT_FALSE(s.isVisible());
             // OK closes with Accepted and writes the unticked alarm as 0.
             EXPECT_EQ(s.result(), QDialog::Accepted);
             EXPECT_EQ(Stored(SettingId::AlarmeSonore), 0);
         }},
        {"Annuler", nullptr,
         [](CMyPropertySheet& s) {
             Click(s, CProprietes::IDC_ALARM);
             ClickWhereDrawn(s.cancelButton());
         },
         [&](CMyPropertySheet& s) {
             EXPECT_FALSE(s.isVisible());
             EXPECT_EQ(s.result(), QDialog::Rejected);
             EXPECT_FALSE(written());
             // Cancel leaves AlarmeSonore at its default 1 and writes nothing.
             EXPECT_EQ(AlarmeSonore, 1);
         }},
        {"Appliquer", nullptr,
         [](CMyPropertySheet& s) {
             EXPECT_FALSE(s.applyButton()->isEnabled());
             Click(s, CProprietes::IDC_ALARM);
             ClickWhereDrawn(s.applyButton());
         },
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             EXPECT_EQ(Stored(SettingId::AlarmeSonore), 0);
             EXPECT_EQ(AlarmeSonore, 0);
             // Apply writes, disables itself again and keeps the sheet open.
             EXPECT_FALSE(s.applyButton()->isEnabled());
         }},
        {"Aide", helpPage, [](CMyPropertySheet& s) { ClickWhereDrawn(s.helpButton()); },
         [&](CMyPropertySheet& s) {
             // Calls are cleared after Open, so the help request must be the only call.
             EXPECT_EQ(platform.calls, std::vector<std::string>{"showHelp|105"});
             EXPECT_TRUE(s.isVisible());
             EXPECT_FALSE(written());
         }},
        {"Aide without a browser", [&] { platform.setShellOpenResult(false); },
         [](CMyPropertySheet& s) { ClickWhereDrawn(s.helpButton()); },
         [&](CMyPropertySheet& s) {
             // Told, over the sheet, that the page could not be shown; the sheet stays.
             ASSERT_EQ(platform.messages().size(), 1u);
             // With the shell open failing, the single message names the help file and the sheet
             // stays.
             EXPECT_NE(platform.messages()[0].text.find("Sablo.html"), std::string::npos) << platform.messages()[0].text;
             EXPECT_TRUE(s.isVisible());
         }},
        {"F1", helpPage, [](CMyPropertySheet& s) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1); },
         [&](CMyPropertySheet& s) {
             EXPECT_EQ(platform.calls, std::vector<std::string>{"showHelp|105"});
             EXPECT_TRUE(s.isVisible());
         }},
        {"Enter in a field", nullptr,
         [](CMyPropertySheet& s) {
             auto* minutes = s.general()->control<QLineEdit>(CProprietes::IDC_MINUTES);
             ClickWhereDrawn(minutes);
             QTest::keyClick(minutes, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(minutes, QStringLiteral("30"));
             // Return in the field acts as OK; 30 lies within 1 to 90 and is written.
             QTest::keyClick(minutes, Qt::Key_Return);
         },
         [&](CMyPropertySheet& s) {
             EXPECT_FALSE(s.isVisible()) << "Enter is OK";
             EXPECT_EQ(Stored(SettingId::NbRepetition), 30);
         }},
        {"Escape", nullptr,
         [](CMyPropertySheet& s) {
             Click(s, CProprietes::IDC_ALARM);
             // Escape closes like Cancel: the click is dropped and no file is written.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         [&](CMyPropertySheet& s) {
             EXPECT_FALSE(s.isVisible());
             EXPECT_FALSE(written());
         }},
    };
    run(rows);
}

TEST_P(PropertySheetEffectTest, EveryControlOfTheOtherPages)
{
    // Wraps an action so it runs after its tab is clicked.
    const auto onTab = [](int tab, std::function<void(CMyPropertySheet&)> act) {
        return [tab, act](CMyPropertySheet& s) {
            ClickTab(s, tab);
            act(s);
        };
    };
    // Types into the field on the Internet page, expects Apply enabled, then confirms.
    const auto typedThenOk = [&](int id, const char* value) {
        return onTab(1, [id, value](CMyPropertySheet& s) {
            auto* edit = s.internet()->control<QLineEdit>(id);
            ClickWhereDrawn(edit);
            QTest::keyClicks(edit, QString::fromUtf8(value));
            EXPECT_TRUE(s.applyButton()->isEnabled());
            Confirm(s);
        });
    };
    // The row passes only when the button's one recorded call is a shellOpen of target and Apply
    // stays off.
    const auto opens = [&](int id, std::string target) {
        return EffectRow{"an Internet button", nullptr,
                         onTab(1, [id](CMyPropertySheet& s) { ClickWhereDrawn(s.internet()->control(id)); }),
                         [&, target](CMyPropertySheet& s) {
                             EXPECT_EQ(platform.calls, std::vector<std::string>{"shellOpen|" + target});
                             EXPECT_FALSE(s.applyButton()->isEnabled());
                         }};
    };
    std::vector<EffectRow> rows = {
        {"Email", nullptr, typedThenOk(CPropInternet::IDC_EMAIL, "marie@exemple.fr"),
         [&](CMyPropertySheet&) { EXPECT_EQ(platform.registryRead("email"), "marie@exemple.fr"); }},
        {"Web", nullptr, typedThenOk(CPropInternet::IDC_WEB, "https://marie.exemple.fr"),
         [&](CMyPropertySheet&) { EXPECT_EQ(platform.registryRead("Web"), "https://marie.exemple.fr"); }},
        opens(CPropInternet::IDC_SITE, LoadString(32859)),
        opens(CPropInternet::IDC_DOWNLOAD, LoadString(32860)),
        opens(CPropInternet::IDC_MAIL, std::string(CPropInternet::kAuthorMail)),
        {"a day of the part-time list",
         nullptr,
         onTab(2,
               [](CMyPropertySheet& s) {
                   // The third row, Mercredi, starts selected, so one click deselects it; Mardi
                   // stays 1.
                   QListWidget* list = s.partTime()->days();
                   QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                     list->visualItemRect(list->item(2)).center());
                   EXPECT_TRUE(s.applyButton()->isEnabled());
                   Confirm(s);
               }),
         [&](CMyPropertySheet&) {
             EXPECT_EQ(partTimeDays[2], 0);
             EXPECT_EQ(Stored(SettingId::Mercredi), 0);
             EXPECT_EQ(Stored(SettingId::Mardi), 1);
         }},
        {"the picture of the About page", nullptr,
         onTab(4, [](CMyPropertySheet& s) { ClickWhereDrawn(s.about()->m_IconAbout); }),
         [&](CMyPropertySheet& s) {
             // Clicking the About picture makes no platform call, shows no message and leaves
             // Apply off.
             EXPECT_TRUE(platform.calls.empty());
             EXPECT_TRUE(platform.messages().empty());
             EXPECT_FALSE(s.applyButton()->isEnabled()) << "it does nothing";
         }},
        {"the calendar's address, user and minutes", nullptr,
         onTab(3,
               [](CMyPropertySheet& s) {
                   TypeOnAgenda(s, CAgenda::IDC_ADDRESS, QStringLiteral("https://dav.exemple.fr/marie/"));
                   TypeOnAgenda(s, CAgenda::IDC_USER, QStringLiteral("marie"));
                   TypeOnAgenda(s, CAgenda::IDC_MINUTES, QStringLiteral("30"));
                   EXPECT_TRUE(s.applyButton()->isEnabled());
                   Confirm(s);
               }),
         [&](CMyPropertySheet&) {
             EXPECT_EQ(StoredText(SettingId::AgendaAdresse), "https://dav.exemple.fr/marie/");
             EXPECT_EQ(StoredText(SettingId::AgendaUtilisateur), "marie");
             EXPECT_EQ(Stored(SettingId::AgendaMinutes), 30);
             EXPECT_EQ(agendaAddress, "https://dav.exemple.fr/marie/");
             EXPECT_EQ(agendaMinutes, 30);
             // Without a typed password the secret store is never written.
             EXPECT_EQ(secrets.stores, 0) << "no password typed";
         }},
        {"the calendar's password, then Apply", nullptr,
         onTab(3,
               [](CMyPropertySheet& s) {
                   TypeOnAgenda(s, CAgenda::IDC_ADDRESS, QStringLiteral("https://dav.exemple.fr/"));
                   TypeOnAgenda(s, CAgenda::IDC_USER, QStringLiteral("marie"));
                   TypeOnAgenda(s, CAgenda::IDC_PASSWORD, QStringLiteral("mot-de-passe-42"));
                   // The password field is masked.
                   EXPECT_EQ(s.agenda()->control<QLineEdit>(CAgenda::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
                   ClickWhereDrawn(s.applyButton());
               }),
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             // Passwords are kept under the pair of SecretServerName of the address and the user.
             const auto key = std::make_pair(SecretServerName("https://dav.exemple.fr/"), std::string("marie"));
             (void)QTest::qWaitFor([&] { return secrets.passwords[key] == std::string("mot-de-passe-42"); }, 5000);
             // The store is written asynchronously, so the check follows a wait of up to 5 seconds
             // whose result is ignored; this line decides.
             EXPECT_EQ(secrets.passwords[key], std::string("mot-de-passe-42"));
             EXPECT_FALSE(Ini().contains(QStringLiteral("mot-de-passe-42"))) << "never in Sablo.ini";
             EXPECT_EQ(StoredText(SettingId::AgendaUtilisateur), "marie");
         }},
        {"the kept password, shown hidden",
         [&] {
             agendaAddress = "https://dav.exemple.fr/";
             agendaUser = "marie";
             // The kept password is placed before the sheet opens, under the same key as the
             // stored one.
             secrets.passwords[{SecretServerName(agendaAddress), agendaUser}] = "gardé-7";
         },
         onTab(3, [](CMyPropertySheet&) {}),
         [&](CMyPropertySheet& s) {
             auto* password = s.agenda()->control<QLineEdit>(CAgenda::IDC_PASSWORD);
             (void)QTest::qWaitFor([&] { return password->text() == QStringLiteral("gardé-7"); }, 5000);
             // The kept password reaches the field asynchronously, hence the wait, and is shown
             // masked.
             EXPECT_EQ(password->text(), QStringLiteral("gardé-7"));
             EXPECT_EQ(password->echoMode(), QLineEdit::Password);
             EXPECT_FALSE(s.applyButton()->isEnabled()) << "showing it changes nothing";
         }},
        {"plain http to another machine", nullptr,
         onTab(3,
               [](CMyPropertySheet& s) {
                   TypeOnAgenda(s, CAgenda::IDC_ADDRESS, QStringLiteral("http://dav.exemple.fr/"));
                   ClickWhereDrawn(s.okButton());
               }),
         [&](CMyPropertySheet& s) {
             // Plain http to another machine is refused: the single message mentions https, the
             // address is not written, and focus goes back to it.
             EXPECT_TRUE(s.isVisible());
             ASSERT_EQ(platform.messages().size(), 1u);
             EXPECT_NE(platform.messages()[0].text.find("https://"), std::string::npos) << platform.messages()[0].text;
             EXPECT_EQ(StoredText(SettingId::AgendaAdresse), "<missing>");
             EXPECT_TRUE(s.agenda()->control<QLineEdit>(CAgenda::IDC_ADDRESS)->hasFocus());
         }},
        {"the calendar's minutes out of range", nullptr,
         onTab(3,
               [](CMyPropertySheet& s) {
                   TypeOnAgenda(s, CAgenda::IDC_MINUTES, QStringLiteral("5000"));
                   ClickWhereDrawn(s.okButton());
               }),
         [&](CMyPropertySheet& s) {
             EXPECT_TRUE(s.isVisible());
             ASSERT_EQ(platform.messages().size(), 1u);
             // The calendar's minutes have bounds 0 and 1440, formatted into the same message as
             // the general page's.
             EXPECT_EQ(platform.messages()[0].text, FormatString(61714, "0", "1440"));
             EXPECT_EQ(StoredText(SettingId::AgendaMinutes), "<missing>");
         }},
        {"Synchroniser maintenant, no address", nullptr,
         onTab(3, [](CMyPropertySheet& s) { ClickWhereDrawn(s.agenda()->control(CAgenda::IDC_SYNC_NOW)); }),
         [&](CMyPropertySheet& s) {
             // With no address the label says so, the sync never starts, and no message box opens.
             EXPECT_EQ(s.agenda()->control<QLabel>(CAgenda::IDC_LAST)->text(),
                       english ? QStringLiteral("No server address.") : QStringLiteral("Aucune adresse de serveur."));
             EXPECT_FALSE(agenda->running());
             EXPECT_TRUE(platform.messages().empty());
         }},
    };
    {
        // The name-day page is there for a French user, in the words of the module in use.
        const auto frenchUser = [&] { platform.setUserLocaleName("fr_FR.UTF-8"); };
        // frenchUser forces the French locale in both language runs, so the name-day tab exists at
        // index 5.
        rows.push_back({"Option fêtes active chaque jour à", frenchUser,
                        onTab(5,
                              [](CMyPropertySheet& s) {
                                  ClickWhereDrawn(s.nameDays()->control(CFetes::IDC_OPTION));
                                  EXPECT_TRUE(s.applyButton()->isEnabled());
                                  Confirm(s);
                              }),
                        [&](CMyPropertySheet&) {
                            // The option is stored on, while the in-memory flag stays 0 until the
                            // next start.
                            EXPECT_EQ(Stored(SettingId::FetesActives), 1);
                            EXPECT_EQ(g_fetesActives, 0) << "at the next start";
                        }});
        rows.push_back({"the time of the name day, typed", frenchUser,
                        onTab(5,
                              [](CMyPropertySheet& s) {
                                  // TypeWhereDrawn types "0745" into the time field; worked, 06:45
                                  // UTC is 6 × 3600 + 45 × 60 = 24300 seconds.
                                  TypeWhereDrawn(qobject_cast<QTimeEdit*>(s.nameDays()->control(CFetes::IDC_TIME)),
                                                 QStringLiteral("0745"));
                                  EXPECT_TRUE(s.applyButton()->isEnabled());
                                  Confirm(s);
                              }),
                        [&](CMyPropertySheet&) {
                            // 07:45 on 1 January 1970 in Paris is 06:45 UTC.
                            EXPECT_EQ(Stored(SettingId::HeureFete), 24300);
                        }});
        rows.push_back({"Fête du jour", frenchUser,
                        onTab(5,
                              [&](CMyPropertySheet& s) {
                                  bool shown = false, pageHidden = false;
                                  // The zero-delay timer fires inside the name-day window's modal
                                  // loop, notes whether the page was hidden meanwhile, and closes
                                  // the window with done(0).
                                  QTimer::singleShot(0, [&] {
                                      for (QWidget* w : QApplication::topLevelWidgets())
                                          if (auto* d = qobject_cast<CAfficheFetes*>(w); d && d->isVisible()) {
                                              shown = true;
                                              pageHidden = !s.nameDays()->isVisible();
                                              d->done(0);
                                          }
                                  });
                                  ClickWhereDrawn(s.nameDays()->control(CFetes::IDC_SHOW));
                                  EXPECT_TRUE(shown) << "the name-day window opened";
                                  EXPECT_TRUE(pageHidden);
                                  // Once the window is closed the page is visible again.
                                  EXPECT_TRUE(s.nameDays()->isVisible());
                              }),
                        [&](CMyPropertySheet& s) {
                            EXPECT_TRUE(s.isVisible());
                            // The sheet stays open and g_nameDayOpen is cleared once the window is
                            // gone.
                            EXPECT_FALSE(g_nameDayOpen);
                        }});
    }
    run(rows);
}

// false runs the French sheet, true the English one; the lambda names each run.
INSTANTIATE_TEST_SUITE_P(Languages, PropertySheetEffectTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

INSTANTIATE_TEST_SUITE_P(Languages, PropertySheetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

}   // namespace
