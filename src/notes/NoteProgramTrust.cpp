#include "notes/NoteProgramTrust.h"

#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The settings key of a program: a hash of its path (a path may hold '=' or
// start with ';', which a key cannot); the value repeats the path.
std::string TrustKey(const std::string& path)
{
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool WrittenByOthers(const std::string& dataPath, bool shared)
{
    if (shared)
        return true;
    struct stat st{};
    return ::stat(dataPath.c_str(), &st) == 0 && st.st_uid != ::getuid();
}

} // namespace

bool MayOpenNoteTarget(Platform& platform, const std::string& target, const std::string& dataPath, bool shared,
                       QObject* owner)
{
    std::error_code ec;
    const std::string path = target.empty() || target[0] == '/' ? target : fs::absolute(target, ec).string();
    if (path.empty() || !IsProgramFile(path) || !WrittenByOthers(dataPath, shared))
        return true;
    const std::string key = TrustKey(path);
    const std::string stored = GetPrivateProfileString(platform, kProgramTrustSection, key, "", kSettingsFile);
    if (stored.size() > 2 && stored.compare(2, std::string::npos, path) == 0 && (stored[0] == '1' || stored[0] == '0'))
        return stored[0] == '1';
    const std::string text = IsEnglishResources()
        ? "This note, written by someone else, starts a program:\n" + path + "\n\nStart it now and whenever a note asks?"
        : "Cette note, écrite par quelqu'un d'autre, lance un programme :\n" + path +
              "\n\nLe lancer maintenant et chaque fois qu'une note le demande ?";
    const bool yes = platform.messageBox(text, "Sablo", MB_YESNO | MB_ICONQUESTION, owner) == IDYES;
    // Kept in the settings: the question is asked once per program (a path
    // longer than a settings value can hold is asked again next time).
    WritePrivateProfileString(platform, kProgramTrustSection, key, std::string(yes ? "1 " : "0 ") + path,
                              kSettingsFile);
    return yes;
}
