/*
 * Tests the settings layer. LoadSettings fills global variables from an INI file in the fake
 * platform's Windows directory, WriteSetting changes one key and leaves the rest of the file
 * alone, and ResetSettings gives what a load without a file gives. The profile helpers read
 * integers, long texts and bare file names by the rules these cases spell out. The fixture points
 * FakePlatform at a folder under a temporary directory that does not exist yet, clears the profile
 * cache, and fills every global with a poison value. TearDown resets globals and settings so each
 * test starts from the same state.
 */
#include "settings/SettingsStore.h"

#include "core/Globals.h"
#include "platform/fake/FakePlatform.h"
#include "platform/Profile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty temporary path, dir would become a relative folder under the working
        // directory.
        ASSERT_FALSE(m_temp.path().empty());
        root = m_temp.path();
        dir = (root / "config" / "sablo").string();  // not there until written
        // The folder is left uncreated so tests can check that loading never makes it and that the
        // first write does.
        platform.setWindowsDir(dir);
        platform.setLoginName("marie");
        platform.setUserLocaleName("fr_FR.UTF-8");
        // This clears the profile cache, so it holds nothing from an earlier test or run when this
        // test begins reading.
        ClearProfileCache();
        Poison();
    }
    void TearDown() override
    {
        ResetGlobals();
        ResetSettings();
    }

    // Values no load would give, so a variable the load forgets shows up.
    static void Poison()
    {
        // -7, "?" and 7 are values that neither the defaults nor the files written here produce,
        // so any variable a load skips fails its expectation.
        g_fetesActives = -7;
        g_heureFete = -7;
        g_listRect = NoteRect{-7, -7, -7, -7};
        noteColour = 7;
        AlarmeSonore = RepeteAlarme = NbRepetition = IconeAnimee = SonnerieHeure = DemiHeure = QuartHeure = -7;
        // false only exposes a skipped assignment in the French cases, because false is also the
        // English result.
        isFrenchLocale = false;
        alarmSoundPath = alarmSoundName = chimeSoundPath = chimeSoundName = "?";
        backupFilePath = backupFileName = "?";
        Lundi = Mardi = Mercredi = Jeudi = Vendredi = Samedi = Dimanche = -7;
        for (int& d : partTimeDays) d = -7;
    }

    // ProfilePath maps the bare name "Sablo.ini" to this same path, as one of the tests checks.
    std::string iniPath() const { return dir + "/Sablo.ini"; }
    void WriteIni(const std::string& bytes) const
    {
        fs::create_directories(dir);
        // Binary mode writes CR LF and single high bytes exactly as given. trunc replaces the
        // whole file, which the SharedDataLocation test needs when it rewrites the file in place.
        std::ofstream(iniPath(), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadIni() const
    {
        // Binary mode keeps CR LF, so writer output can be compared byte for byte.
        std::ifstream in(iniPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder m_temp;
    fs::path root;
    std::string dir;  // the Windows directory
    FakePlatform platform;
};

TEST_F(Settings, DefaultsWithoutIniFile)
{
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french ? "French" : "English");
        // Poison runs again on each pass, or the second load would be judged against the first
        // load's values.
        Poison();
        platform.setUserLocaleName(french ? "fr_FR.UTF-8" : "en_US.UTF-8");
        LoadSettings(platform);

        EXPECT_EQ(g_fetesActives, 0);
        EXPECT_EQ(g_heureFete, 0);
        EXPECT_EQ(g_listRect, (NoteRect{0, 0, 0, 0}));
        EXPECT_EQ(noteColour, 14811135u);
        // This is the same value as the line above, written in hexadecimal.
        EXPECT_EQ(noteColour, 0xE1FFFFu);
        EXPECT_EQ(AlarmeSonore, 1);
        EXPECT_EQ(RepeteAlarme, 1);
        EXPECT_EQ(NbRepetition, 5);
        EXPECT_EQ(IconeAnimee, 1);
        EXPECT_EQ(SonnerieHeure, 1);
        EXPECT_EQ(DemiHeure, 0);
        EXPECT_EQ(QuartHeure, 0);
        EXPECT_EQ(isFrenchLocale, french);
        // The default sound files depend on the locale, and path and name are equal because each
        // default is a bare file name.
        const char* alarm = french ? "Alarme.wav" : "Alarm.wav";
        const char* chime = french ? "Carillon.wav" : "Chime.wav";
        EXPECT_EQ(alarmSoundPath, alarm);
        EXPECT_EQ(alarmSoundName, alarm);
        EXPECT_EQ(chimeSoundPath, chime);
        EXPECT_EQ(chimeSoundName, chime);
        EXPECT_EQ(backupFilePath, "Sablo.bak");
        EXPECT_EQ(backupFileName, "Sablo.bak");
        for (int day : {Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche}) EXPECT_EQ(day, 1);
        for (int day : partTimeDays) EXPECT_EQ(day, 1);
    }
    // The check runs after both loads, so neither locale's load may create the Windows directory.
    EXPECT_FALSE(fs::exists(dir)) << "reading must not create the folder";
}

TEST_F(Settings, EveryKeyIsReadFromItsSection)
{
    // A file as the original program leaves it: Windows-1252, CR LF.
    WriteIni("[F\xEAtes]\r\nfetesActives=1\r\nheureFete=1700000000\r\n"
             "[ListeNotes]\r\nleft=10\r\ntop=20\r\nright=300\r\nbottom=400\r\n"
             "[Couleur]\r\nNote=0\r\n"
             "[Son]\r\nAlarmeSonore=0\r\nRepeteAlarme=0\r\nNbRepetition=90\r\nSonnerieHeure=0\r\n"
             "DemiHeure=1\r\nQuartHeure=1\r\nAlarme=\r\nCarillon=/home/marie/Sons/d\xE9" "but.wav\r\n"
             "[Aspect]\r\nIconeAnimee=0\r\n"
             "[Backup]\r\nFichier=sablo.bak\r\n"
             "[TempsPartiel]\r\nLundi=1\r\nMardi=0\r\nMercredi=1\r\nJeudi=0\r\nVendredi=1\r\nSamedi=0\r\n"
             "Dimanche=0\r\n");
    // The file holds single-byte Windows-1252 characters in a section name and a path, and the
    // expectations below compare with UTF-8 literals, so loading converts to UTF-8.
    LoadSettings(platform);

    EXPECT_EQ(g_fetesActives, 1);
    EXPECT_EQ(g_heureFete, 1700000000);
    EXPECT_EQ(g_listRect, (NoteRect{10, 20, 300, 400}));
    EXPECT_EQ(noteColour, 0u) << "black note windows";
    EXPECT_EQ(AlarmeSonore, 0);
    EXPECT_EQ(RepeteAlarme, 0);
    EXPECT_EQ(NbRepetition, 90);
    EXPECT_EQ(IconeAnimee, 0);
    EXPECT_EQ(SonnerieHeure, 0);
    EXPECT_EQ(DemiHeure, 1);
    EXPECT_EQ(QuartHeure, 1);
    // The key exists with an empty value, so it loads as empty instead of falling back to
    // Alarm.wav or Alarme.wav.
    EXPECT_EQ(alarmSoundPath, "") << "present but empty is not the default";
    EXPECT_EQ(alarmSoundName, "");
    EXPECT_EQ(chimeSoundPath, "/home/marie/Sons/début.wav");
    // The name is the path's last component, with its extension kept.
    EXPECT_EQ(chimeSoundName, "début.wav");
    EXPECT_EQ(backupFilePath, "sablo.bak") << "differs from the default text in case only: a path";
    EXPECT_EQ(backupFileName, "sablo.bak");
    const int days[7] = {1, 0, 1, 0, 1, 0, 0};
    // The file gives Lundi through Dimanche in order, and partTimeDays must hold the same seven
    // values.
    EXPECT_EQ((std::array{Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche}),
              (std::array{1, 0, 1, 0, 1, 0, 0}));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(partTimeDays[i], days[i]) << i;
}

TEST_F(Settings, IntegerKeysFollowThePlatformsReading)
{
    // Reading takes leading digits and stops at the first other character ("12abc" gives 12). It
    // skips leading spaces, strips surrounding quotes, and gives 0 for text that is not a number.
    // Only an empty value falls back to the default, 5.
    const struct { const char* value; int expected; } cases[] = {
        {"12abc", 12}, {"  -3", -3}, {"x", 0}, {"", 5}, {"\"7\"", 7},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("[Son]\nNbRepetition=") + c.value + "\n");
        EXPECT_EQ(GetPrivateProfileInt(platform, "Son", "NbRepetition", 5, "Sablo.ini"), c.expected)
            << c.value;
    }
}

TEST_F(Settings, LongTextsAreCutAt255CharactersWhole)
{
    // The 300 one-byte characters become two-byte UTF-8 text, yet the result holds 255 whole
    // characters (510 bytes), so the cut counts characters and never splits one.
    std::string cp1252(300, '\xE9');  // 300 × "é" as the original writes it
    WriteIni("[Son]\r\nAlarme=" + cp1252 + "\r\n");
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += "é";
    EXPECT_EQ(GetPrivateProfileString(platform, "Son", "Alarme", "", "Sablo.ini"), expected);
    // A default longer than 255 characters is cut to 255 too.
    EXPECT_EQ(GetPrivateProfileString(platform, "Son", "Absent", std::string(300, 'd'), "Sablo.ini"),
              std::string(255, 'd'));
}

TEST_F(Settings, BareNamesLiveInTheWindowsDirectoryPathsAreUsedAsTheyStand)
{
    WriteIni("[S]\nA=windows dir\n");
    // The second file is given as a full path outside the Windows directory, so it is read where
    // it stands. The UTF-8 section name passed to the lookup matches the Windows-1252 section name
    // in that file.
    const std::string beside = (root / "Fetes.dat").string();
    std::ofstream(beside, std::ios::binary) << "[f\xE9vrier]\r\n14=Valentin\r\n";
    EXPECT_EQ(ProfilePath(platform, "Sablo.ini"), dir + "/Sablo.ini");
    EXPECT_EQ(GetPrivateProfileString(platform, "S", "A", "", "Sablo.ini"), "windows dir");
    EXPECT_EQ(GetPrivateProfileString(platform, "Février", "14", "", beside), "Valentin");
    // The file beside has no section S, so the default comes back rather than the value in the
    // Windows directory.
    EXPECT_EQ(GetPrivateProfileString(platform, "S", "A", "none", beside), "none");
}

TEST_F(Settings, WritersKeepTheRestOfTheFileByteForByte)
{
    // The comment line, the unknown key and the blank line must all survive the four writes
    // unchanged.
    const std::string before = "; Sablo\r\n[Son]\r\nAlarmeSonore=1\r\nAlarme=C:\\Sons\\t\xE2te.wav\r\n"
                               "Inconnu=garder\r\n\r\n[F\xEAtes]\r\nfetesActives=1\r\n";
    WriteIni(before);
    EXPECT_TRUE(WriteSetting(platform, SettingId::AlarmeSonore, 0));
    EXPECT_TRUE(WriteSetting(platform, SettingId::HeureFete, -3600));
    EXPECT_TRUE(WriteSetting(platform, SettingId::BackupFichier, std::string(" /home/marie/Été/s.bak")));
    EXPECT_TRUE(WriteSetting(platform, SettingId::NoteColour, 0xE1FFFF));
    // An existing key is replaced in place, and a new key is appended to the end of its existing
    // section. A missing section is added at the end of the file in the order of the writes, with
    // CR LF to match the file. Numbers are written in decimal, and text is written as Windows-1252
    // bytes.
    EXPECT_EQ(ReadIni(), "; Sablo\r\n[Son]\r\nAlarmeSonore=0\r\nAlarme=C:\\Sons\\t\xE2te.wav\r\n"
                         "Inconnu=garder\r\n\r\n[F\xEAtes]\r\nfetesActives=1\r\nheureFete=-3600\r\n"
                         "[Backup]\r\nFichier= /home/marie/\xC9t\xE9/s.bak\r\n[Couleur]\r\nNote=14811135\r\n");
    LoadSettings(platform);
    EXPECT_EQ(AlarmeSonore, 0);
    EXPECT_EQ(g_heureFete, -3600);
    // The value was written with a leading space, and it loads without one.
    EXPECT_EQ(backupFilePath, "/home/marie/Été/s.bak");
    // Backslashes in a Windows-style path load unchanged.
    EXPECT_EQ(alarmSoundPath, "C:\\Sons\\tâte.wav");
}

TEST_F(Settings, FirstWriteCreatesFolderAndWindows1252File)
{
    EXPECT_TRUE(WriteSetting(platform, SettingId::FetesActives, 1));
    // A new file gets LF line ends and its section name as Windows-1252 bytes, and the missing
    // folder is created.
    EXPECT_EQ(ReadIni(), "[F\xEAtes]\nfetesActives=1\n");
}

TEST_F(Settings, UnwritableTargetIsReportedAndLosesNothing)
{
    // A folder at the file's path makes every write there fail.
    fs::create_directories(fs::path(iniPath()));  // a folder where the file should be
    EXPECT_FALSE(WriteSetting(platform, SettingId::AlarmeSonore, 7));
    // The failed write leaves what was at the path untouched.
    EXPECT_TRUE(fs::is_directory(iniPath()));
    // A text value containing a line break also reports false here.
    EXPECT_FALSE(WriteSetting(platform, SettingId::Alarme, std::string("a\nb")));
}

// A settings variable as text, whatever its type.
std::string VariableText(const SettingDef& row)
{
    // row.variable holds a pointer to the global, or nullptr for rows without one. The visitor
    // gives "(none)" for nullptr, the text for a string pointer and std::to_string for any number,
    // which lets rows of every type be compared as strings.
    return std::visit(
        [](auto variable) -> std::string {
            if constexpr (std::is_same_v<decltype(variable), std::nullptr_t>)
                return "(none)";
            else if constexpr (std::is_same_v<decltype(variable), std::string*>)
                return *variable;
            else
                return std::to_string(*variable);
        },
        row.variable);
}

TEST_F(Settings, EveryRowIsWrittenAndLoadedThroughTheTable)
{
    for (const SettingDef& row : SettingsTable()) {
        // Rows without a variable have nothing a load could fill, so there is nothing to read
        // back.
        if (std::holds_alternative<std::nullptr_t>(row.variable))
            continue;
        SCOPED_TRACE(row.key);
        std::string expected;
        if (row.kind == SettingDef::Text) {
            // Each text row gets a path made from its own key, so a value loaded into the wrong
            // variable shows up.
            expected = std::string("/sons/") + row.key + ".wav";
            ASSERT_TRUE(WriteSetting(platform, row.id, expected));
        } else {
            // Flags are written as the opposite of their default and other numbers as 4242. A load
            // that ignored the file would then give the default and fail the check.
            const int value = row.kind == SettingDef::Flag ? !row.intDefault : 4242;
            ASSERT_TRUE(WriteSetting(platform, row.id, value));
            expected = std::to_string(value);
        }
        // Poisoning before each load means the expected value can only come from the file just
        // written.
        Poison();
        LoadSettings(platform);
        EXPECT_EQ(VariableText(row), expected);
    }
    // Lundi is a flag whose default the defaults test shows to be 1, so it was written as 0.
    // partTimeDays[0] reads 0 only if the load copies Lundi into the array.
    EXPECT_EQ(partTimeDays[0], 0); // Lundi, written as "0" above, reached the copy
}

TEST_F(Settings, ResetGivesWhatALoadWithoutFileGives)
{
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french ? "French" : "English");
        platform.setUserLocaleName(french ? "fr_FR.UTF-8" : "en_US.UTF-8");
        Poison();
        LoadSettings(platform);
        std::vector<std::string> loaded;
        for (const SettingDef& row : SettingsTable()) loaded.push_back(VariableText(row));
        const bool loadedFrench = isFrenchLocale;
        Poison();
        // ResetSettings takes the locale as an argument, while LoadSettings reads it from the
        // platform. Every row's text must come out the same both ways.
        ResetSettings(french);
        std::vector<std::string> reset;
        for (const SettingDef& row : SettingsTable()) reset.push_back(VariableText(row));
        EXPECT_EQ(reset, loaded);
        EXPECT_EQ(isFrenchLocale, loadedFrench);
        EXPECT_EQ(alarmSoundName, french ? "Alarme.wav" : "Alarm.wav");
    }
}

TEST(SettingsLocale, FrenchLocaleNames)
{
    // The first two letters "fr" in any case decide, when the name ends there or a separator
    // follows, as in "French_France.1252". A longer language code such as "frr", a name like
    // "Frisian", or "FR" only as the country part gives false.
    const struct { const char* name; bool french; } cases[] = {
        {"fr_FR.UTF-8", true}, {"fr_CA", true}, {"fr", true}, {"French_France.1252", true},
        {"fr_BE@euro", true}, {"fr-CH", true}, {"FR_fr", true}, {"C", false}, {"POSIX", false},
        {"en_US.UTF-8", false}, {"", false}, {"frr_DE", false}, {"f", false}, {"Frisian", false},
        {"de_FR.UTF-8", false}, {"C.UTF-8", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFrenchLocaleName(c.name), c.french) << c.name;
}

TEST(SettingsFileTitle, NameWithoutFolder)
{
    // A path with / separators keeps its extension, and a name ending in a separator, an empty
    // string or "/" comes back whole. A path with backslashes or a drive letter loses its
    // extension.
    const struct { const char* path; const char* title; } cases[] = {
        {"/usr/share/sounds/Alarme.wav", "Alarme.wav"}, {"Sablo.bak", "Sablo.bak"},
        {"sons/Carillon.wav", "Carillon.wav"}, {"/home/marie/.bashrc", ".bashrc"},
        {"/home/marie/Sons/", "/home/marie/Sons/"}, {"", ""}, {"/", "/"},
        {"/home/marie/Été/début.mp3", "début.mp3"}, {"/x/noext", "noext"},
        // A Windows path of an old Sablo.ini: its title as Windows showed it.
        {"C:\\WINDOWS\\Media\\tada.wav", "tada"}, {"\\\\serveur\\sons\\gong.wav", "gong"},
        {"D:carillon.wav", "carillon"}, {"C:\\Sons\\", "C:\\Sons\\"}, {"sons\\ding.wav", "ding"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileTitle(c.path), c.title) << c.path;
}

TEST(SettingsFileTitle, ChosenNameWithoutFolderAndExtension)
{
    // The folder and the last extension go. A name that is only an extension, such as ".bashrc",
    // gives an empty result, and under / separators a backslash is an ordinary character of the
    // name.
    const struct { const char* path; const char* name; } cases[] = {
        {"/usr/share/sounds/Alarme.wav", "Alarme"}, {"/home/marie/Sons/début.2.wav", "début.2"},
        {"/x/noext", "noext"}, {"/home/marie/.bashrc", ""}, {"Sablo.bak", "Sablo"}, {"", ""},
        {"C:\\WINDOWS\\Media\\tada.wav", "tada"}, {"/home/marie/a\\b.wav", "a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChosenFileName(c.path), c.name) << c.path;
}

TEST_F(Settings, SharedDataLocationFromLoginName)
{
    // A login name starting with "dored", in any letter case, selects the shared location. A
    // shorter name or "dored" later in the name does not.
    const struct { const char* login; bool shared; } cases[] = {
        {"doredX", true}, {"DoReD", true}, {"DORED", true}, {"dore", false}, {"xdored", false}, {"", false},
    };
    for (const auto& c : cases) {
        platform.setLoginName(c.login);
        EXPECT_EQ(SharedDataLocation(platform), c.shared) << c.login;
    }
}

TEST_F(Settings, SharedDataLocationFollowsMultiXWithoutRestart)
{
    platform.setLoginName("dore");
    WriteIni("[Multi]\nX=0\n");
    EXPECT_FALSE(SharedDataLocation(platform));
    // The file is rewritten at the same size right away, and the next call must still see X=1, so
    // the answer follows the file without a restart.
    WriteIni("[Multi]\nX=1\n");  // same size, rewritten in place at once
    EXPECT_TRUE(SharedDataLocation(platform));
    // Section and key match regardless of case, and spaces around the equals sign are ignored.
    WriteIni("[multi]\r\nx = 0\r\n");
    EXPECT_FALSE(SharedDataLocation(platform));
    // A value of 2 counts as on just as 1 does.
    ASSERT_TRUE(WriteSetting(platform, SettingId::MultiX, 2));
    EXPECT_TRUE(SharedDataLocation(platform));
    fs::remove(iniPath());
    // With no file, the answer falls back to the login name, and the current login name does not
    // select the shared location.
    EXPECT_FALSE(SharedDataLocation(platform));
}

} // namespace
