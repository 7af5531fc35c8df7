// The property sheet's OK and Apply when the settings folder cannot be written: the user is
// told which folder and why, once per click, in the language of the resources.
#include "gui/properties/CMyPropertySheet.h"
#include "gui/properties/CPropInternet.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include "../support/ClickWhereDrawn.h"
#include "../support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The settings folder is on a read-only disk: no file can be made or opened for writing in it.
int ReadOnlyFolder(const char* call)
{
    return std::strcmp(call, "create") == 0 || std::strcmp(call, "open-in-place") == 0 ? EROFS : 0;
}

class SettingsNotSaved : public LanguageWindowFixture {
protected:
    void SetUp() override
    {
        LanguageWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform.setRegistryKey(true);
        platform.setUserLocaleName(english ? "en_GB.UTF-8" : "fr_FR.UTF-8");
        TakeSettingsWriteFailure();
    }
    void TearDown() override
    {
        SetFileWriteFaultHook(nullptr);
        LanguageWindowFixture::TearDown();
    }

    std::unique_ptr<CMyPropertySheet> Open()
    {
        auto sheet = std::make_unique<CMyPropertySheet>(platform);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    std::string folder() const { return dir.path().toStdString(); }
    // "…dans le dossier <settings folder> :\n<reason>", the reason naming file.
    std::string expected(const std::string& reasonFrench, const std::string& reasonEnglish) const
    {
        return english ? "The settings could not be saved in the folder " + folder() + ":\n" + reasonEnglish
                       : "Les réglages n'ont pas pu être enregistrés dans le dossier " + folder() + " :\n" +
                             reasonFrench;
    }
};

TEST_P(SettingsNotSaved, OkAndApplyOnAReadOnlyFolderSayWhereAndWhy)
{
    SetFileWriteFaultHook(ReadOnlyFolder);
    const std::string ini = folder() + "/Sablo.ini";
    const std::string text = expected("L'accès à " + ini + " a été refusé. Le disque est en lecture seule.",
                                      "Access to " + ini + " was denied. The disk is read-only.");
    auto sheet = Open();
    for (QPushButton* button : {sheet->applyButton(), sheet->okButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        platform.forgetMessages();
        button->setEnabled(true); // Apply waits for a change; the general page writes every key
        ClickWhereDrawn(button);
        ASSERT_EQ(platform.messages().size(), 1u) << "one message for all the keys of the click";
        EXPECT_EQ(platform.messages()[0].text, text);
        EXPECT_EQ(platform.messages()[0].caption, "Sablo");
        EXPECT_EQ(platform.messages()[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(platform.messages()[0].owner, sheet.get());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(ini)));
    }
    EXPECT_FALSE(sheet->isVisible()) << "OK still closes the sheet";

    // The folder writable again: OK says nothing and writes the file.
    SetFileWriteFaultHook(nullptr);
    platform.forgetMessages();
    sheet = Open();
    ClickWhereDrawn(sheet->okButton());
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(ini)));
}

// The registry stand-in lives in the same folder: a key the first start could not make.
TEST_P(SettingsNotSaved, InternetPageWithoutItsRegistryKeySaysSo)
{
    platform.setRegistryKey(false);
    auto sheet = Open();
    QTabBar* bar = sheet->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    auto* mail = sheet->internet()->control<QLineEdit>(CPropInternet::IDC_EMAIL);
    ClickWhereDrawn(mail);
    QTest::keyClicks(mail, QStringLiteral("marie@example.org"));
    platform.forgetMessages();
    ClickWhereDrawn(sheet->okButton());
    ASSERT_EQ(platform.messages().size(), 1u);
    const std::string registry = folder() + "/registry";
    EXPECT_EQ(platform.messages()[0].text,
              expected(registry + " est introuvable.", registry + " was not found."));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsNotSaved, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "French"; });

} // namespace
