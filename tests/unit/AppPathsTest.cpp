#include "core/AppPaths.h"
#include "core/Globals.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(AppPaths, BasePathDropsOnlyTheLastExtension)
{
    EXPECT_EQ(BasePath("/opt/Outils/Sablo"), "/opt/Outils/Sablo.");
    EXPECT_EQ(BasePath("/opt/Outils/Sablo.exe"), "/opt/Outils/Sablo.");
    EXPECT_EQ(BasePath("/opt/sablo.d/Sablo"), "/opt/sablo.d/Sablo.");
    EXPECT_EQ(BasePath("/home/u/.local/Sablo"), "/home/u/.local/Sablo.");
}

TEST(AppPaths, DataBackupAndLegacyPaths)
{
    struct Case {
        const char* login;
        const char* multiX;   // nullptr: no such key
        const char* backupSetting;
        const char* data, *backup, *legacy;
    } cases[] = {
        {"marie", nullptr, "Sablo.bak", "/opt/Outils/Sablo.dat", "/opt/Outils/Sablo.bak", "/opt/Outils/Sablo.xpl"},
        {"marie", nullptr, "/srv/copies/notes.bak", "/opt/Outils/Sablo.dat", "/srv/copies/notes.bak", "/opt/Outils/Sablo.xpl"},
        // The default text compares with case: "sablo.bak" is a path of its own.
        {"marie", nullptr, "sablo.bak", "/opt/Outils/Sablo.dat", "sablo.bak", "/opt/Outils/Sablo.xpl"},
        {"marie", "0", "Sablo.bak", "/opt/Outils/Sablo.dat", "/opt/Outils/Sablo.bak", "/opt/Outils/Sablo.xpl"},
        // Shared data location: both files on X:, the backup setting ignored; the legacy name stays.
        {"doredPaul", nullptr, "/srv/copies/notes.bak", "X/Sablo.dat", "X/Sablo.bak", "/opt/Outils/Sablo.xpl"},
        {"DoReD", nullptr, "Sablo.bak", "X/Sablo.dat", "X/Sablo.bak", "/opt/Outils/Sablo.xpl"},
        {"dore", nullptr, "Sablo.bak", "/opt/Outils/Sablo.dat", "/opt/Outils/Sablo.bak", "/opt/Outils/Sablo.xpl"},
        {"marie", "1", "/srv/copies/notes.bak", "X/Sablo.dat", "X/Sablo.bak", "/opt/Outils/Sablo.xpl"},
    };
    const fs::path dir = fs::temp_directory_path() / "sablo-apppaths";
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ClearProfileCache();
        FakePlatform platform;
        platform.setWindowsDir(dir.string());
        platform.setProgramPath("/opt/Outils/Sablo");
        platform.setXDrive((dir / "X").string());
        platform.setLoginName(c.login);
        if (c.multiX) WritePrivateProfileString(platform, "Multi", "X", c.multiX, "Sablo.ini");
        ResetGlobals();
        ResetSettings();
        backupFilePath = c.backupSetting;

        const DataPaths p = ComputeDataPaths(platform, SharedDataLocation(platform));
        auto onX = [&](std::string expected) {
            return expected.rfind("X/", 0) == 0 ? (dir / expected).string() : expected;
        };
        SCOPED_TRACE(std::string(c.login) + " X=" + (c.multiX ? c.multiX : "-") + " " + c.backupSetting);
        EXPECT_EQ(p.data, onX(c.data));
        EXPECT_EQ(p.backup, onX(c.backup));
        EXPECT_EQ(p.legacy, c.legacy);
    }
    fs::remove_all(dir);
}
