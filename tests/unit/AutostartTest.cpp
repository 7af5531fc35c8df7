// Start at login: the entry in the desktop's autostart folder, written, kept and removed.
#include "platform/fake/FakePlatform.h"
#include "settings/Autostart.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The autostart folder lies inside a fresh TempFolder for each test, and the program path is
// fixed, so each entry's Exec line is known in advance.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.setAutostartDir((temp / "config" / "autostart").string());
        platform.setProgramPath("/home/marie/Outils/Sablo");
    }
    // The entry file name is fixed, and every test checks this one path.
    fs::path entry() const { return temp / "config" / "autostart" / "fr.vantor.Sablo.desktop"; }

    TempFolder temp;
    FakePlatform platform;
};

// The line of an entry that starts with key=, without it; empty when there is none.
std::string Line(const std::string& text, const std::string& key)
{
    // Searching for "\n" + key + "=" matches only at the start of a line and never on the first
    // line. For key "Type" in "[Desktop Entry]\nType=Application\n", at is 15 and begin is 15 + 4
    // + 2 = 21, so the result is "Application". Without a final newline the value runs to the end
    // of the text.
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + key.size() + 2;
    return text.substr(begin, text.find('\n', begin) - begin);
}

TEST_F(AutostartTest, OnWritesTheEntryOffRemovesIt)
{
    EXPECT_FALSE(AutostartEnabled(platform));
    ASSERT_TRUE(SetAutostart(platform, true).ok());
    ASSERT_TRUE(fs::exists(entry())) << "the folder is made";
    EXPECT_TRUE(AutostartEnabled(platform));
    const std::string text = ReadWholeFile(entry());
    EXPECT_EQ(text, AutostartEntryText("/home/marie/Outils/Sablo"));
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    // Exec holds the program path in double quotes; TryExec holds it bare.
    EXPECT_EQ(Line(text, "Exec"), "\"/home/marie/Outils/Sablo\"");
    EXPECT_EQ(Line(text, "TryExec"), "/home/marie/Outils/Sablo");
    EXPECT_EQ(Line(text, "Type"), "Application");

    ASSERT_TRUE(SetAutostart(platform, false).ok());
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(AutostartEnabled(platform));
    EXPECT_TRUE(SetAutostart(platform, false).ok()) << "nothing to remove is no failure";
}

TEST_F(AutostartTest, AnEntryTheUserEditedStaysAndATurnedOffOneIsWrittenAgain)
{
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Sablo\nExec=Sablo --mine\n", true},
        {"[Desktop Entry]\nType=Application\nName=Sablo\nExec=Sablo\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nName=Sablo\nExec=Sablo\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\nName=Sablo\nExec=Sablo\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::create_directories(entry().parent_path());
        ASSERT_TRUE(WriteWholeFile(entry(), c.text));
        EXPECT_EQ(AutostartEnabled(platform), c.enabled);
        ASSERT_TRUE(SetAutostart(platform, true).ok());
        EXPECT_TRUE(AutostartEnabled(platform));
        // An enabled entry the user edited is left byte for byte. One turned off by Hidden=true or
        // X-GNOME-Autostart-enabled=false is replaced with the generated text.
        EXPECT_EQ(ReadWholeFile(entry()), c.enabled ? std::string(c.text) : AutostartEntryText(platform.programPath()));
    }
}

TEST_F(AutostartTest, ProgramPathIsQuotedAndEscaped)
{
    struct Case {
        const char* path;
        const char* exec;
        const char* tryExec;
    } cases[] = {
        {"/opt/Mes Outils/Sablo", R"("/opt/Mes Outils/Sablo")", "/opt/Mes Outils/Sablo"},
        {"/opt/100%/Sablo", R"("/opt/100%%/Sablo")", "/opt/100%/Sablo"},
        {"/opt/\"x\"/$HOME/`id`/Sablo", R"("/opt/\\"x\\"/\\$HOME/\\`id\\`/Sablo")", "/opt/\"x\"/$HOME/`id`/Sablo"},
        {"/opt/a\\b/Sablo", R"("/opt/a\\\\b/Sablo")", R"(/opt/a\\b/Sablo)"},
        {"/opt/a\nb/Sablo", R"("/opt/a\nb/Sablo")", R"(/opt/a\nb/Sablo)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string text = AutostartEntryText(c.path);
        EXPECT_EQ(Line(text, "Exec"), c.exec);
        EXPECT_EQ(Line(text, "TryExec"), c.tryExec);
    }
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsAFailure)
{
    // A file where the folder should be.
    fs::create_directories(temp.path() / "config");
    // A plain file where the autostart folder should go makes the folder impossible to create.
    ASSERT_TRUE(WriteWholeFile(temp / "config" / "autostart", "x"));
    const FileWriteResult on = SetAutostart(platform, true);
    EXPECT_FALSE(on.ok());
    EXPECT_FALSE(on.detail.empty());
    EXPECT_FALSE(AutostartEnabled(platform));
}

TEST_F(AutostartTest, TheEntryPassesTheDesktopValidator)
{
    // The test is skipped, not failed, when the validator is not installed.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is missing (scripts/install-deps.sh)";
    // Folder names with a space, %, quotes, $, backticks and a backslash go through the same
    // escaping that the validator then reads.
    for (const char* folder : {"Mes Outils", "100%", "l'\"été\" $HOME `id`", "a\\b"}) {
        SCOPED_TRACE(folder);
        fs::remove(entry());
        platform.setProgramPath((temp / folder / "Sablo").string());
        ASSERT_TRUE(SetAutostart(platform, true).ok());
        const std::string out = (temp / "validate.txt").string();
        const int status = std::system(("desktop-file-validate '" + entry().string() + "' >'" + out + "' 2>&1").c_str());
        EXPECT_EQ(status, 0);
        // The validator must exit 0 and print nothing, not even hints.
        EXPECT_EQ(ReadWholeFile(out), "") << "errors, warnings and hints";
    }
}

}   // namespace
