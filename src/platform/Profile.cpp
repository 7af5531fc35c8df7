/*
 * Reads INI settings through a process-wide cache of parsed files and writes single keys back to
 * disk. loadCached stats the file and reuses a parsed copy only when the stamp still matches and
 * the copy was read well after the file last changed; otherwise it reads and parses again. The two
 * getters read values from that copy. WritePrivateProfileString bypasses the cache: it edits the
 * bytes on disk, writes the whole file with WriteFileAtomically, then drops the cache entry. The
 * first failed settings write is kept under its own mutex until TakeSettingsWriteFailure collects
 * it.
 */
#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// GetPrivateProfileString cuts every value, default included, to this many characters.
constexpr std::size_t kTextMax = 255;      // the platform's 256-byte buffers
// Once this many entries are held, the next miss clears the whole cache before inserting, rather
// than evicting one entry.
constexpr std::size_t kCacheEntries = 16;  // Sablo.ini, the name-day and holiday files
// A file modified less than this before it was read may change again within
// the same timestamp tick (coarse file-system clocks): it is not trusted.
constexpr std::int64_t kSettledNs = 2'000'000'000;

// A parsed file and the stamp it was read under; trusted is false when the file changed too
// shortly before that read.
struct CacheEntry {
    IniFileStamp stamp;
    bool trusted = false;
    std::shared_ptr<const IniFile> file;
};

std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

std::int64_t wallClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<const IniFile> loadCached(const std::string& path)
{
    // One shared empty file stands in for missing or unreadable files, so callers never get null
    // and the getters fall back to their defaults.
    static const auto empty = std::make_shared<const IniFile>();
    // The stat runs before the lock is taken, so the file-system call does not hold the mutex.
    const std::optional<IniFileStamp> now = StatIniFile(path);
    std::lock_guard lock(g_cacheMutex);
    if (!now) {
        g_cache.erase(path);
        return empty;
    }
    // A hit needs both an unchanged stamp and a trusted entry; an untrusted entry is read again on
    // every call until it settles.
    if (auto it = g_cache.find(path); it != g_cache.end() && it->second.trusted && it->second.stamp == *now)
        return it->second.file;

    // Taken before the read, so the gap is measured conservatively: with the read at 10 s and
    // mtime at 9 s, the gap of 1 s is not more than 2 s, so the entry stays untrusted.
    const std::int64_t readAt = wallClockNs();
    IniRead r = ReadIniBytes(path);
    if (r.status != IniLoad::Ok) {
        g_cache.erase(path);
        return empty;
    }
    // The clear runs even when path is already cached, since the size check comes before the
    // lookup.
    if (g_cache.size() >= kCacheEntries) g_cache.clear();
    CacheEntry& e = g_cache[path];
    e.stamp = r.stamp;
    // Both mtime and ctime count, so a change that only touches the inode also delays trust.
    e.trusted = readAt - std::max(r.stamp.mtimeNs, r.stamp.ctimeNs) > kSettledNs;
    e.file = std::make_shared<const IniFile>(std::move(r.bytes));
    return e.file;
}

} // namespace

std::string ProfilePath(const Platform& platform, const std::string& file)
{
    if (file.find('/') != std::string::npos) return file;
    return platform.windowsDir() + "/" + file;
}

int GetPrivateProfileInt(const Platform& platform, const std::string& section, const std::string& key,
                         int def, const std::string& file)
{
    const auto ini = loadCached(ProfilePath(platform, file));
    const std::optional<std::string> v = ini->value(section, key);
    if (!v || v->empty()) return def;
    return ProfileTextToInt(*v);
}

std::string GetPrivateProfileString(const Platform& platform, const std::string& section,
                                    const std::string& key, const std::string& def,
                                    const std::string& file)
{
    const auto ini = loadCached(ProfilePath(platform, file));
    const std::optional<std::string> v = ini->value(section, key);
    return CutToChars(v ? *v : def, kTextMax);
}

bool WritePrivateProfileString(const Platform& platform, const std::string& section,
                               const std::string& key, const std::string& value,
                               const std::string& file)
{
    const std::string path = ProfilePath(platform, file);
    // The edit applies to the current bytes on disk, not to a cached copy that another writer may
    // have outdated.
    IniRead r = ReadIniBytes(path);
    if (r.status == IniLoad::Unreadable) return false;  // never replace what we could not read
    IniFile ini(std::move(r.bytes));
    if (!ini.setValue(section, key, value)) return false;
    AtomicWriteOptions options;
    options.createFolder = true;
    const FileWriteResult written = WriteFileAtomically(path, ini.bytes(), options);
    if (!written.ok())
        NoteSettingsWriteFailure(path, written);
    std::lock_guard lock(g_cacheMutex);
    // The entry is dropped whatever the write's outcome, so the next read goes to disk.
    g_cache.erase(path);
    return written.ok();
}

namespace {
std::mutex g_failureMutex;
std::optional<SettingsWriteFailure> g_failure;
} // namespace

void NoteSettingsWriteFailure(const std::string& path, const FileWriteResult& result)
{
    std::lock_guard lock(g_failureMutex);
    // Later failures are ignored until the first one is taken.
    if (!g_failure)
        g_failure = SettingsWriteFailure{path, result};
}

std::optional<SettingsWriteFailure> TakeSettingsWriteFailure()
{
    std::lock_guard lock(g_failureMutex);
    // The read and the reset happen in one locked step, so a failure noted concurrently is either
    // returned or kept, never lost.
    return std::exchange(g_failure, std::nullopt);
}

void ClearProfileCache()
{
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}
