/*
 * Loads the settings table's variables from Sablo.ini, writes and rereads single settings, and
 * turns paths and write failures into texts for the user. LoadSettings sets isFrenchLocale before
 * its loop, because the text defaults depend on it. FileTitle and ChosenFileName handle both paths
 * written by Windows in an old Sablo.ini and '/' paths. The settings folder is probed at start by
 * SettingsFolderProblemAtStart. A failure recorded by a later write is reported through
 * TellSettingsNotSaved.
 */
#include "settings/SettingsStore.h"

#include "core/Globals.h"
#include "platform/Platform.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "res/Strings.h"

#include <charconv>
#include <filesystem>

namespace {

// Only ASCII A-Z is lowered; other bytes, UTF-8 ones included, pass unchanged, so the result does
// not depend on the C locale.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

} // namespace

void LoadSettings(const Platform& p)
{
    // The locale decides the text defaults, so it is known before the first text is read.
    isFrenchLocale = IsFrenchLocaleName(p.userLocaleName());
    for (const SettingDef& row : SettingsTable()) {
        if (std::holds_alternative<std::nullptr_t>(row.variable))
            continue; // read afresh at each use
        // Text rows take the default of the current locale; every other kind goes through the
        // integer reader with intDefault.
        if (row.kind == SettingDef::Text) {
            const char* def = isFrenchLocale ? row.textDefaultFrench : row.textDefaultEnglish;
            SetSettingVariable(row, GetPrivateProfileString(p, row.section, row.key, def, kSettingsFile));
        } else {
            SetSettingVariable(row, GetPrivateProfileInt(p, row.section, row.key, row.intDefault, kSettingsFile));
        }
    }
    // Runs once all the variables are set.
    UpdatePartTimeDays();
}

bool WriteSetting(const Platform& p, SettingId id, int value)
{
    const SettingDef& row = Setting(id);
    std::string text;
    if (row.kind == SettingDef::Flag) {
        // A flag is stored only as 0 or 1, so a value of 5 is written as "1".
        text = value != 0 ? "1" : "0";
    } else {
        // 16 bytes hold any int, since the longest, -2147483648, is 11 characters.
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        text.assign(buf, res.ptr);
    }
    return WritePrivateProfileString(p, row.section, row.key, text, kSettingsFile);
}

bool WriteSetting(const Platform& p, SettingId id, const std::string& value)
{
    const SettingDef& row = Setting(id);
    return WritePrivateProfileString(p, row.section, row.key, value, kSettingsFile);
}

int ReadSettingInt(const Platform& p, SettingId id)
{
    const SettingDef& row = Setting(id);
    // Reads the file on each call instead of the loaded variable, and gives intDefault when the
    // key is missing.
    return GetPrivateProfileInt(p, row.section, row.key, row.intDefault, kSettingsFile);
}

bool IsFrenchLocaleName(const std::string& localeName)
{
    // The language is the part before the first of _ - . @ : or the whole name if there is none.
    // For example, "fr_CA.UTF-8" gives "fr", "French" matches, and "fra" does not.
    const std::string_view language =
        std::string_view(localeName).substr(0, localeName.find_first_of("_-.@:"));
    return equalsAsciiNoCase(language, "fr") || equalsAsciiNoCase(language, "french");
}

namespace {

// A path that Windows wrote (an old Sablo.ini): no '/', and a drive ("C:") or a backslash.
bool IsWindowsPath(std::string_view path)
{
    // Any '/' makes it a '/' path, so "C:/x" is not treated as a Windows path.
    if (path.find('/') != std::string_view::npos) return false;
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive || path.find('\\') != std::string_view::npos;
}

} // namespace

std::string FileTitle(const std::string& path)
{
    if (IsWindowsPath(path)) {
        // Windows showed such a file's title without its extension.
        std::string name = ChosenFileName(path);
        // The name is empty when the last part starts with a dot, as in "C:\x\.ini", so the whole
        // path is shown instead.
        return name.empty() ? path : name;
    }
    const std::size_t slash = path.rfind('/');
    // With no slash or a trailing slash, the path is returned unchanged; otherwise the last part
    // keeps its extension.
    if (slash == std::string::npos) return path;
    if (slash + 1 == path.size()) return path;
    return path.substr(slash + 1);
}

std::string ChosenFileName(const std::string& path)
{
    // A Windows path is cut after its last ':' or '\', so "C:a.b.txt" gives "a.b": only the last
    // extension goes.
    const std::size_t folder = path.find_last_of(IsWindowsPath(path) ? ":\\" : "/");
    std::string name = folder == std::string::npos ? path : path.substr(folder + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

bool SharedDataLocation(const Platform& p)
{
    const std::string login = p.loginName().substr(0, 255);
    // Compares the first five bytes of the login name without case; otherwise the MultiX setting
    // decides.
    if (login.size() >= 5 && equalsAsciiNoCase(std::string_view(login).substr(0, 5), "DORED")) return true;
    return ReadSettingInt(p, SettingId::MultiX) != 0;
}

namespace {

std::string FolderOfFile(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

} // namespace

std::string SettingsFolderProblemAtStart(const Platform& p)
{
    // The folder named in the messages is the parent of the settings file's profile path.
    const std::string ini = ProfilePath(p, kSettingsFile);
    const std::string folder = FolderOfFile(ini);
    std::string refused;
    // Sablo.ini's writer makes the folder.
    const FileWriteResult probe = ProbeFileWrite(ini, &refused, true);
    if (probe.ok())
        return {};
    const std::string reason = FileErrorMessage(probe.error, refused, probe.detail);
    // These texts are built here in the resources' language, not read from the string table.
    if (IsEnglishResources())
        return "The settings cannot be saved in the folder " + folder + ":\n" + reason +
               "\nChanges made in the Properties will be lost when Sablo ends.";
    return "Les réglages ne pourront pas être enregistrés dans le dossier " + folder + " :\n" + reason +
           "\nLes changements faits dans les Propriétés seront perdus à la fin de Sablo.";
}

bool TellSettingsNotSaved(Platform& p, QObject* owner)
{
    const std::optional<SettingsWriteFailure> failure = TakeSettingsWriteFailure();
    // With no failure recorded, no box is shown and the caller gets false.
    if (!failure)
        return false;
    const std::string folder = FolderOfFile(failure->path);
    const std::string reason = FileErrorMessage(failure->result.error, failure->path, failure->result.detail);
    const std::string text = IsEnglishResources()
        ? "The settings could not be saved in the folder " + folder + ":\n" + reason
        : "Les réglages n'ont pas pu être enregistrés dans le dossier " + folder + " :\n" + reason;
    // A modal box with one OK button; true tells the caller the user was told.
    p.messageBox(text, "Sablo", MB_OK | MB_ICONEXCLAMATION, owner);
    return true;
}
