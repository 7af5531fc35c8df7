/*
 * Checks the path rules of AppPaths against a FakePlatform: where the data, backup and legacy
 * files go, where shipped files, resource modules and file choosers are looked for, when the user
 * data folder is made, and how the single-instance socket is named. Most tests build a Tree of
 * temporary folders. In that tree a program in usr/bin with usr/share/sablo beside it counts as
 * installed, and any other program counts as portable. Each case sets the program path and folders
 * on the fake platform, resets globals and settings, sets backupFilePath, and compares each result
 * under SCOPED_TRACE.
 */
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

// Only a final extension after the last slash is dropped, and the dot stays: "Sablo.exe" and
// "Sablo" both give "Sablo.", while dots in folder names such as sablo.d or .local are left alone.
TEST(AppPaths, BasePathDropsOnlyTheLastExtension)
{
    EXPECT_EQ(BasePath("/opt/Outils/Sablo"), "/opt/Outils/Sablo.");
    EXPECT_EQ(BasePath("/opt/Outils/Sablo.exe"), "/opt/Outils/Sablo.");
    EXPECT_EQ(BasePath("/opt/sablo.d/Sablo"), "/opt/sablo.d/Sablo.");
    EXPECT_EQ(BasePath("/home/u/.local/Sablo"), "/home/u/.local/Sablo.");
}

TEST(AppPaths, DataBackupAndLegacyPaths)
{
    // Whether the data is shared on X: follows from the login and the Multi X key in these cases.
    // doredPaul and DoReD share it and dore does not; X=1 shares it and X=0 does not.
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
    // The folder becomes the platform's Windows directory and the parent of drive X:, and it is
    // recreated empty for each case.
    const fs::path dir = fs::temp_directory_path() / "sablo-apppaths";
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The profile cache is cleared so a key read in an earlier case is not seen again.
        ClearProfileCache();
        FakePlatform platform;
        platform.setWindowsDir(dir.string());
        platform.setProgramPath("/opt/Outils/Sablo");
        platform.setXDrive((dir / "X").string());
        platform.setLoginName(c.login);
        if (c.multiX) WritePrivateProfileString(platform, "Multi", "X", c.multiX, "Sablo.ini");
        ResetGlobals();
        ResetSettings();
        // Set after ResetGlobals and ResetSettings, so that ComputeDataPaths reads this case's
        // backup value.
        backupFilePath = c.backupSetting;

        // SharedDataLocation turns the login and the Multi X key into one flag; ComputeDataPaths
        // then places the files from that flag.
        const DataPaths p = ComputeDataPaths(platform, SharedDataLocation(platform));
        // Expected values that start with "X/" lie on the fake X drive under dir, so "X/Sablo.dat"
        // becomes dir/X/Sablo.dat. Other values, absolute or bare, are compared as written. rfind
        // with position 0 is a starts-with test.
        auto onX = [&](std::string expected) {
            return expected.rfind("X/", 0) == 0 ? (dir / expected).string() : expected;
        };
        SCOPED_TRACE(std::string(c.login) + " X=" + (c.multiX ? c.multiX : "-") + " " + c.backupSetting);
        EXPECT_EQ(p.data, onX(c.data));
        EXPECT_EQ(p.backup, onX(c.backup));
        // The legacy path is never on X: in these cases, so it needs no mapping.
        EXPECT_EQ(p.legacy, c.legacy);
    }
    fs::remove_all(dir);
}

namespace {

// A folder tree with an installed program (<root>/usr/bin/Sablo beside <root>/usr/share/sablo)
// and a portable one, and the user's data folder.
struct Tree {
    // The process id in the name keeps test processes that run at the same time from sharing one
    // tree.
    fs::path root = fs::temp_directory_path() / ("sablo-installed-" + std::to_string(::getpid()));
    Tree()
    {
        // Clears whatever an earlier run with the same process id left behind.
        fs::remove_all(root);
        for (const char* d : {"usr/bin", "usr/share/sablo", "usr/lib", "portable/bin", "data/sablo", "config/sablo"})
            fs::create_directories(root / d);
    }
    ~Tree() { fs::remove_all(root); }
    // Turns a tree-relative path such as "usr/bin/Sablo" into an absolute one under root.
    std::string operator()(const std::string& rel) const { return (root / rel).string(); }
    // Writes a one-byte file; its folder must already exist, since ofstream makes no folders.
    void touch(const std::string& rel) const { std::ofstream(root / rel) << "x"; }
};

}   // namespace

TEST(AppPaths, InstalledProgramKeepsItsNotesInTheUserDataFolder)
{
    const Tree t;
    struct Case {
        const char* program;
        bool shared;
        const char* backupSetting;
        const char* data, *backup, *legacy;   // relative to the tree; "X/..." on drive X:
    } cases[] = {
        {"usr/bin/Sablo", false, "Sablo.bak", "data/sablo/Sablo.dat", "data/sablo/Sablo.bak", "data/sablo/Sablo.xpl"},
        {"usr/bin/Sablo", true, "Sablo.bak", "X/Sablo.dat", "X/Sablo.bak", "data/sablo/Sablo.xpl"},
        // The backup setting names its own file, installed or not.
        {"usr/bin/Sablo", false, "/srv/notes.bak", "data/sablo/Sablo.dat", "/srv/notes.bak", "data/sablo/Sablo.xpl"},
        // A "bin" folder without share/sablo beside it, or share/sablo without "bin": portable.
        {"portable/bin/Sablo", false, "Sablo.bak", "portable/bin/Sablo.dat", "portable/bin/Sablo.bak", "portable/bin/Sablo.xpl"},
        {"usr/lib/Sablo", false, "Sablo.bak", "usr/lib/Sablo.dat", "usr/lib/Sablo.bak", "usr/lib/Sablo.xpl"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.setProgramPath(t(c.program));
        platform.setUserDataDir(t("data/sablo"));
        platform.setXDrive(t("X"));
        ResetGlobals();
        ResetSettings();
        backupFilePath = c.backupSetting;
        // Values that start with '/' are absolute and kept; every other value, "X/..." included,
        // is taken from the tree, which matches the X drive set to t("X").
        auto expected = [&](const std::string& p) { return p[0] == '/' ? p : t(p); };
        SCOPED_TRACE(std::string(c.program) + (c.shared ? " shared" : ""));
        const DataPaths p = ComputeDataPaths(platform, c.shared);
        EXPECT_EQ(p.data, expected(c.data));
        EXPECT_EQ(p.backup, expected(c.backup));
        EXPECT_EQ(p.legacy, expected(c.legacy));
        // InstalledShareDir is expected to be non-empty only for the usr/bin program, the one case
        // with usr/share/sablo beside its bin folder.
        EXPECT_EQ(InstalledShareDir(t(c.program)).empty(), std::string(c.program).rfind("usr/bin", 0) != 0);
    }
}

TEST(AppPaths, ShippedFilesAreLookedForInTheUserFolderThenBesideTheProgramThenInShare)
{
    struct Case {
        const char* program;
        std::vector<const char*> present;   // folders that hold Fetes.dat
        const char* found;
    } cases[] = {
        {"usr/bin/Sablo", {"data/sablo", "usr/bin", "usr/share/sablo"}, "data/sablo"},
        {"usr/bin/Sablo", {"usr/bin", "usr/share/sablo"}, "usr/bin"},
        {"usr/bin/Sablo", {"data/sablo", "usr/share/sablo"}, "data/sablo"},
        {"usr/bin/Sablo", {"usr/share/sablo"}, "usr/share/sablo"},
        {"usr/bin/Sablo", {}, "usr/bin"},
        // Portable: beside the program only, as ever.
        {"portable/bin/Sablo", {"portable/bin", "data/sablo"}, "portable/bin"},
        {"portable/bin/Sablo", {"data/sablo", "usr/share/sablo"}, "portable/bin"},
    };
    for (const Case& c : cases) {
        // A fresh Tree for each case, so Fetes.dat files touched for one case are gone by the
        // next.
        const Tree t;
        for (const char* folder : c.present) t.touch(std::string(folder) + "/Fetes.dat");
        FakePlatform platform;
        platform.setProgramPath(t(c.program));
        platform.setUserDataDir(t("data/sablo"));
        SCOPED_TRACE(std::string(c.program) + " with " + std::to_string(c.present.size()) + " copies");
        // For an installed program the order is user data folder, then beside the program, then
        // share; when no copy exists the path beside the program is returned.
        EXPECT_EQ(FindProgramFile(platform, "Fetes.dat"), t(std::string(c.found) + "/Fetes.dat"));
    }
}

TEST(AppPaths, ResourceModuleBesideTheProgramOrInTheSettingsFolderElseEnglishWhenInstalled)
{
    const Tree t;
    struct Case {
        const char* program;
        bool french;
        std::vector<const char*> modules;
    } cases[] = {
        {"portable/bin/Sablo", true, {"portable/bin/res.dll", "config/sablo/res.dll"}},
        {"portable/bin/Sablo", false, {"portable/bin/res.dll", "config/sablo/res.dll"}},
        {"usr/bin/Sablo", true, {"usr/bin/res.dll", "config/sablo/res.dll"}},
        {"usr/bin/Sablo", false, {"usr/bin/res.dll", "config/sablo/res.dll", "usr/share/sablo/res.dll"}},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.setProgramPath(t(c.program));
        // The Windows directory is set to config/sablo, the folder where the second candidate is
        // expected.
        platform.setWindowsDir(t("config/sablo"));
        std::vector<std::string> expected;
        for (const char* m : c.modules) expected.push_back(t(m));
        // Candidates come in order: beside the program, then the settings folder. The share folder
        // is added last only for an installed program that is not French.
        EXPECT_EQ(ResourceModuleCandidates(platform, c.french), expected) << c.program << " french=" << c.french;
    }
}

TEST(AppPaths, UserDataFolderIsMadeForAnInstalledProgramOnly)
{
    const Tree t;
    // Starts with no data folder at all, so anything found afterwards was made by
    // MakeUserDataFolder.
    fs::remove_all(t("data"));
    FakePlatform platform;
    platform.setUserDataDir(t("data/sablo"));
    platform.setProgramPath(t("portable/bin/Sablo"));
    // A portable program reports success yet makes no folder.
    EXPECT_TRUE(MakeUserDataFolder(platform));
    EXPECT_FALSE(fs::exists(t("data")));

    platform.setProgramPath(t("usr/bin/Sablo"));
    EXPECT_TRUE(MakeUserDataFolder(platform));
    ASSERT_TRUE(fs::is_directory(t("data/sablo")));
    // Masking with perms::all compares only the permission bits, which must be owner-only (0700).
    EXPECT_EQ(fs::status(t("data/sablo")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(MakeUserDataFolder(platform)) << "a second time";

    // A file where the folder should be.
    fs::remove_all(t("data"));
    t.touch("data");
    // A plain file in the way makes the call fail rather than succeed.
    EXPECT_FALSE(MakeUserDataFolder(platform));
}

TEST(AppPaths, InstanceSocketNameTellsUsersAndDataFilesApart)
{
    const Tree t;
    // The name starts with "sablo-", then the login and a dash, then a part that depends on the
    // data file.
    const std::string name = InstanceSocketName("marie", t("data/sablo/Sablo.dat"));
    EXPECT_EQ(name.rfind("sablo-marie-", 0), 0u) << name;
    // Paths that name the same file once ".." and doubled slashes are resolved give the same name.
    EXPECT_EQ(InstanceSocketName("marie", t("data/sablo/../sablo/Sablo.dat")), name) << "the same file";
    EXPECT_EQ(InstanceSocketName("marie", t("data/sablo//Sablo.dat")), name) << "the same file";
    EXPECT_NE(InstanceSocketName("paul", t("data/sablo/Sablo.dat")), name);
    EXPECT_NE(InstanceSocketName("marie", t("portable/bin/Sablo.dat")), name);
    // A file in a folder that does not exist still yields a name, and it differs from that of the
    // real file.
    EXPECT_NE(InstanceSocketName("marie", t("absent/folder/Sablo.dat")), name);
    // A long or strange login name still gives a short name of plain characters.
    const std::string odd = InstanceSocketName("a/../é " + std::string(200, 'x'), t("data/sablo/Sablo.dat"));
    EXPECT_LE(odd.size(), 60u);
    EXPECT_EQ(odd.find('/'), std::string::npos);
}

TEST(AppPaths, ChoosersOpenWhereTheCurrentFileIsElseWhereTheShippedOnesAre)
{
    struct Case {
        const char* program;
        const char* current;   // a path in the tree when relative to it ("t:"), else as written
        const char* folder;    // relative to the tree
    } cases[] = {
        {"portable/bin/Sablo", "t:data/sablo/Mes sons/coucou.wav", "data/sablo/Mes sons"},
        // A sound file that is gone, in a folder that is still there: that folder.
        {"portable/bin/Sablo", "t:data/sablo/parti.wav", "data/sablo"},
        // Its folder is gone, a bare name, nothing, a Windows path of an old Sablo.ini: the shipped sounds.
        {"portable/bin/Sablo", "t:data/disparu/coucou.wav", "portable/bin"},
        {"portable/bin/Sablo", "Alarme.wav", "portable/bin"},
        {"portable/bin/Sablo", "", "portable/bin"},
        {"portable/bin/Sablo", "C:\\WINDOWS\\Media\\tada.wav", "portable/bin"},
        {"usr/bin/Sablo", "Carillon.wav", "usr/share/sablo"},
        {"usr/bin/Sablo", "C:\\WINDOWS\\Media\\tada.wav", "usr/share/sablo"},
    };
    for (const Case& c : cases) {
        const Tree t;
        for (const char* shipped : {"portable/bin/Alarme.wav", "portable/bin/Carillon.wav", "usr/share/sablo/Alarme.wav",
                                    "usr/share/sablo/Carillon.wav"})
            t.touch(shipped);
        fs::create_directories(t("data/sablo/Mes sons"));
        FakePlatform platform;
        platform.setProgramPath(t(c.program));
        platform.setUserDataDir(t("data/sablo"));
        // A "t:" prefix is skipped by c.current + 2 and the rest is resolved in the tree; other
        // values are passed as written.
        const std::string current = std::string(c.current).rfind("t:", 0) == 0 ? t(c.current + 2) : c.current;
        SCOPED_TRACE(std::string(c.program) + " " + current);
        // A file whose folder exists opens that folder. Otherwise the shipped sounds' folder
        // opens: beside a portable program, or usr/share/sablo for an installed one.
        EXPECT_EQ(SoundChooserFolder(platform, current), t(c.folder));
    }
}

TEST(AppPaths, BackupChooserOpensWhereTheBackupIsElseBesideTheData)
{
    const Tree t;
    fs::create_directories(t("copies"));
    struct Case {
        const char* program;
        std::string backupSetting;
        const char* folder;
    } cases[] = {
        {"portable/bin/Sablo", "Sablo.bak", "portable/bin"},
        {"portable/bin/Sablo", t("copies/notes.bak"), "copies"},
        {"portable/bin/Sablo", t("disparu/notes.bak"), "portable/bin"},
        {"portable/bin/Sablo", "sablo.bak", "portable/bin"},
        {"usr/bin/Sablo", "Sablo.bak", "data/sablo"},
        {"usr/bin/Sablo", "C:\\Sablo\\Sablo.bak", "data/sablo"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.setProgramPath(t(c.program));
        platform.setUserDataDir(t("data/sablo"));
        ResetGlobals();
        ResetSettings();
        backupFilePath = c.backupSetting;
        SCOPED_TRACE(std::string(c.program) + " " + c.backupSetting);
        // An absolute backup path in an existing folder opens that folder. The default name, a
        // differently cased name, a missing folder or a Windows path all open the data's folder:
        // beside a portable program, or the user data folder when installed.
        EXPECT_EQ(BackupChooserFolder(platform, false), t(c.folder));
    }
}
