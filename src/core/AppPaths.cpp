/*
 * Works out where Sablo's files live from the program's own path, using only string slicing on '/'
 * and std::filesystem checks. InstalledShareDir is the single test that separates an installed
 * program from a portable one, and nearly every other function branches on whether it returns
 * empty. ComputeDataPaths builds the data, backup and legacy names from BasePath. The candidate
 * lists and FindProgramFile locate shipped files, and the chooser functions build on them.
 * InstanceSocketName turns a data path into a short, stable socket name.
 */
#include "core/AppPaths.h"

#include "core/Globals.h"
#include "platform/Platform.h"

#include <QCryptographicHash>

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/Sablo" gives "/" because a slash at index 0 is kept, "Sablo" gives "." and "/a/b" gives
    // "/a".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Adds a slash only when the folder lacks one; an empty folder yields the bare name.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}   // namespace

std::string BasePath(const std::string& programPath)
{
    const size_t slash = programPath.rfind('/');
    const size_t dot = programPath.rfind('.');
    // The dot must come after the last slash and not be the name's first character, so
    // "/opt/v1.2/Sablo" gives "/opt/v1.2/Sablo." and "/opt/.sablo" gives "/opt/.sablo.".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? programPath.substr(0, dot) : programPath) + ".";
}

std::string InstalledShareDir(const std::string& programPath)
{
    const fs::path bin = fs::path(programPath).parent_path();
    // Only a parent folder named exactly "bin" counts, and the share folder must also exist as a
    // directory.
    if (bin.filename() != "bin") return {};
    const fs::path share = bin.parent_path() / "share" / "sablo";
    std::error_code ec;
    return fs::is_directory(share, ec) ? share.string() : std::string();
}

DataPaths ComputeDataPaths(const Platform& platform, bool shared)
{
    DataPaths p;
    const std::string program = platform.programPath();
    const bool installed = !InstalledShareDir(program).empty();
    // When installed, the base is the user data folder plus the program's file name:
    // "/usr/bin/Sablo" with a data folder "/home/u/.local/share/sablo" gives
    // "/home/u/.local/share/sablo/Sablo.".
    p.base = BasePath(installed ? Join(platform.userDataDir(), FileNameOf(program)) : program);
    p.legacy = p.base + "xpl";
    if (shared) {
        p.data = platform.xDrive() + "/Sablo.dat";
        p.backup = platform.xDrive() + "/Sablo.bak";
    } else {
        p.data = p.base + "dat";
        // The exact text "Sablo.bak" means: beside the data file.
        p.backup = backupFilePath != "Sablo.bak" ? backupFilePath : p.base + "bak";
    }
    return p;
}

bool MakeUserDataFolder(const Platform& platform)
{
    if (InstalledShareDir(platform.programPath()).empty()) return true;
    const fs::path folder = platform.userDataDir();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // create_directories also returns false when the folder appeared in the meantime, so the
    // result falls back on whether it now exists.
    if (!fs::create_directories(folder, ec)) return fs::is_directory(folder, ec);
    // Applied only to a folder this call made; a failure here is ignored and the result stays
    // true.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

std::vector<std::string> ProgramFileCandidates(const Platform& platform, const std::string& name)
{
    const std::string program = platform.programPath();
    const std::string beside = Join(FolderOf(program), name);
    const std::string share = InstalledShareDir(program);
    if (share.empty()) return {beside};
    return {Join(platform.userDataDir(), name), beside, Join(share, name)};
}

std::string FindProgramFile(const Platform& platform, const std::string& name)
{
    const std::vector<std::string> candidates = ProgramFileCandidates(platform, name);
    for (const std::string& path : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path;
    }
    // When nothing exists, a portable list has its single entry and an installed list has "beside
    // the program" at index 1.
    return candidates[candidates.size() == 1 ? 0 : 1];
}

namespace {

// The folder of an absolute path when it exists; empty otherwise (a bare name, a Windows path
// of an old Sablo.ini, a folder gone).
std::string ExistingFolderOf(const std::string& path)
{
    if (path.empty() || path.front() != '/') return {};
    const std::string folder = FolderOf(path);
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder : std::string();
}

}   // namespace

std::string SoundChooserFolder(const Platform& platform, const std::string& currentSound)
{
    if (std::string folder = ExistingFolderOf(currentSound); !folder.empty()) return folder;
    // A bare name is one of the shipped sounds, or stands for one.
    const bool bare = !currentSound.empty() && currentSound.find('/') == std::string::npos &&
                      currentSound.find('\\') == std::string::npos;
    // Only a bare name is looked up among the shipped files; a path that failed the folder test
    // falls back on Alarme.wav.
    std::string shipped = FindProgramFile(platform, bare ? currentSound : "Alarme.wav");
    std::error_code ec;
    // A bare name that matches no shipped file also falls back on the folder of Alarme.wav.
    if (!fs::is_regular_file(shipped, ec)) shipped = FindProgramFile(platform, "Alarme.wav");
    return FolderOf(shipped);
}

std::string BackupChooserFolder(const Platform& platform, bool shared)
{
    const DataPaths paths = ComputeDataPaths(platform, shared);
    if (std::string folder = ExistingFolderOf(paths.backup); !folder.empty()) return folder;
    return FolderOf(paths.data);
}

std::vector<std::string> ResourceModuleCandidates(const Platform& platform, bool frenchLocale)
{
    const std::string program = platform.programPath();
    std::vector<std::string> candidates = {Join(FolderOf(program), "res.dll"),
                                           Join(platform.windowsDir(), "res.dll")};
    const std::string share = InstalledShareDir(program);
    // The shared module is offered only for a non-French locale, and it is tried last.
    if (!share.empty() && !frenchLocale) candidates.push_back(Join(share, "res.dll"));
    return candidates;
}

std::string InstanceSocketName(const std::string& loginName, const std::string& dataPath)
{
    // The data file's folder may not exist yet: name it by its absolute, normalised path.
    std::error_code ec;
    fs::path absolute = fs::absolute(dataPath, ec);
    // If the path cannot be made absolute, it is used as given.
    if (ec) absolute = dataPath;
    const fs::path canonicalFolder = fs::weakly_canonical(absolute.parent_path(), ec);
    // If the folder cannot be normalised, the unnormalised folder is used. The file name stays in
    // the key, so two data files in one folder get different sockets.
    const std::string key = ((ec ? absolute.parent_path() : canonicalFolder) / absolute.filename()).string();
    // Keeps the first 16 hex digits, which are 64 bits of the SHA-256 digest.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    // Socket paths are short (108 bytes): keep the user's name readable but bounded.
    std::string user;
    // At most 32 bytes of the login are kept, and any other byte becomes '_', so the name is at
    // most 6 + 32 + 1 + 16 = 55 characters.
    for (char c : loginName.substr(0, 32))
        user += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') ? c : '_';
    return "sablo-" + user + "-" + hash.toStdString();
}
