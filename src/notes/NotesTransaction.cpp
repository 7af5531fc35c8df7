/*
 * Keeps an in-memory notes map and the shared data file in step when several processes use the
 * file. After each good read or write, a stamp (device, inode, size, modification time in ns) is
 * remembered per path. Stamps of versions that failed to load are kept in a second table, and one
 * mutex guards both tables. A change takes an advisory flock on "<path>.lock", re-reads the file
 * if its stamp differs, applies the change to the map, writes the whole map, then either remembers
 * the new stamp or restores the map. ReloadNotesIfChanged is the polling side: one stat per tick
 * and a short wait for the lock.
 */
#include "notes/NotesTransaction.h"

#include "notes/NoteCommands.h"
#include "notes/NotesMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Every access to either stamp table takes this mutex.
std::mutex g_stampMutex;
std::map<std::string, NotesFileStamp>& Stamps()
{
    static std::map<std::string, NotesFileStamp> stamps;
    return stamps;
}

// The versions found damaged, per path: the watch reads each of them once.
std::map<std::string, NotesFileStamp>& UnreadableStamps()
{
    static std::map<std::string, NotesFileStamp> stamps;
    return stamps;
}

// Replaces any earlier unreadable stamp for the path.
void RememberUnreadable(const std::string& path, const NotesFileStamp& stamp)
{
    std::lock_guard lock(g_stampMutex);
    UnreadableStamps()[path] = stamp;
}

// True only for the exact version that already failed. Any change of size, time or inode makes the
// file eligible to be read again.
bool KnownUnreadable(const std::string& path, const NotesFileStamp& stamp)
{
    std::lock_guard lock(g_stampMutex);
    const auto it = UnreadableStamps().find(path);
    return it != UnreadableStamps().end() && it->second == stamp;
}

// Atomic because the setter and the readers may run on different threads. The default is 5000 ms.
std::atomic<int> g_lockTimeoutMs{5000};

} // namespace

// A failed stat gives exists false and the other fields at their defaults. A file renamed over the
// old one has a new inode, so it differs even with the same size and time. Example: 10 s and 5 ns
// give 10000000005.
NotesFileStamp StampNotesFile(const std::string& path)
{
    NotesFileStamp s;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

void RememberNotesFileStamp(const std::string& path, const NotesFileStamp& stamp)
{
    std::lock_guard lock(g_stampMutex);
    Stamps()[path] = stamp;
}

namespace {

// Whether now differs from the version remembered for path.
bool DiffersFromRemembered(const std::string& path, const NotesFileStamp& now)
{
    std::lock_guard lock(g_stampMutex);
    const auto it = Stamps().find(path);
    // For a path with no remembered stamp, only an existing file counts as changed, so an absent
    // file that was never seen is not reloaded.
    if (it == Stamps().end())
        return now.exists;
    return !(it->second == now);
}

} // namespace

bool NotesFileChanged(const std::string& path)
{
    return DiffersFromRemembered(path, StampNotesFile(path));
}

LoadResult LoadNotesFileTracked(const std::string& path, NotesMap& map, NotesFileStamp* read)
{
    // The stamp is taken before the read, so a write that lands during the load leaves a stamp
    // that no longer matches the file, and the next check reads the file again. A failed load goes
    // to the unreadable table so the watch does not retry the same bytes.
    const NotesFileStamp stamp = StampNotesFile(path);
    LoadResult r = LoadNotesFile(path, map);
    if (r.ok() || r.status == LoadResult::Missing)
        RememberNotesFileStamp(path, stamp);
    else
        RememberUnreadable(path, stamp);
    if (read)
        *read = stamp;
    return r;
}

std::string NotesLockPath(const std::string& dataPath)
{
    return dataPath + ".lock";
}

int NotesLockTimeoutMs()
{
    return g_lockTimeoutMs.load();
}

void SetNotesLockTimeoutMs(int ms)
{
    g_lockTimeoutMs.store(ms);
}

// O_EXCL tells creating the lock file, which then copies the data file's permission bits, apart
// from opening one that exists. A lock file this user cannot write is still opened read-only. On
// an open failure, m_status is left unchanged.
NotesFileLock::NotesFileLock(const std::string& dataPath, int timeoutMs)
{
    const std::string lockPath = NotesLockPath(dataPath);
    // A new lock file takes the data file's permissions, so that everyone who
    // may write the data file can lock it; flock needs only a read-only open.
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        struct stat st{};
        if (::stat(dataPath.c_str(), &st) == 0)
            (void)::fchmod(m_fd, st.st_mode & 0666);
    } else {
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (m_fd < 0)
        return; // Unsupported: the folder refuses the lock file
    // Polls with LOCK_NB every 5 ms rather than blocking, so that the deadline holds. A 200 ms
    // timeout allows about 40 attempts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_status = Locked;
            return;
        }
        // m_status is left unchanged here, and callers go on without the lock, since BeginChange
        // rejects only TimedOut.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(m_fd); // no locks on this file system
            m_fd = -1;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_status = TimedOut;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

NotesFileLock::~NotesFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

namespace {

// Reads the file again into map when it changed; the lock is held.
// Returns false (with result filled) when it changed and cannot be read.
bool RefreshLocked(NotesMap& map, const std::string& path, NotesTransactionResult& result)
{
    // Loads into a fresh map because a failed load keeps the entries read before the damage, which
    // would mix into map. A Missing result after the stamp saw the file means it was removed in
    // between, and is treated as nothing to merge.
    if (!NotesFileChanged(path))
        return true;
    const NotesFileStamp stamp = StampNotesFile(path);
    if (!stamp.exists)
        return true; // removed by someone: this process's notes are all there is
    NotesMap fresh;
    LoadResult load = LoadNotesFile(path, fresh);
    if (load.status == LoadResult::Missing)
        return true;
    if (!load.ok()) {
        RememberUnreadable(path, stamp);
        result.status = NotesTransactionResult::CannotRead;
        result.detail = load.detail;
        result.load = std::move(load);
        return false;
    }
    map = std::move(fresh);
    RememberNotesFileStamp(path, stamp);
    result.reloaded = true;
    return true;
}

// The start of every change under lock: the lock taken, the file there when it must be, map
// re-read when the file changed. False, with result's status and detail, when the change
// cannot go on.
bool BeginChange(const NotesFileLock& lock, NotesMap& map, const std::string& path, OpenMode mode,
                 NotesTransactionResult& result)
{
    // Checked in order: the lock, then the file's existence, then a refresh. With 5000 ms the
    // detail reads "(waited 5.00 s)", since to_string gives "5.000000" and only four characters
    // are kept.
    if (lock.status() == NotesFileLock::TimedOut) {
        result.status = NotesTransactionResult::LockTimeout;
        result.detail = "another program holds " + NotesLockPath(path) + " (waited " +
            std::to_string(NotesLockTimeoutMs() / 1000.0).substr(0, 4) + " s)";
        return false;
    }
    if (mode == OpenMode::ExistingOnly && !StampNotesFile(path).exists) {
        result.status = NotesTransactionResult::Missing;
        result.detail = path + ": no such file";
        return false;
    }
    return RefreshLocked(map, path, result);
}

} // namespace

// The key, a copy of any replaced note, and whether the key was new are kept, so that a failed
// write can put the map back.
NotesTransactionResult ChangeNotesFile(NotesMap& map, const std::string& path, const NoteChange& change)
{
    NotesTransactionResult result;
    NotesFileLock lock(path, NotesLockTimeoutMs());
    if (!BeginChange(lock, map, path, change.mode, result)) {
        // A removal that need not succeed still happens in memory when the file cannot be changed.
        if (change.kind == NoteChange::Remove && !change.mustExist && !change.key.empty())
            map.remove(change.key);
        return result;
    }

    std::optional<CAlarm> previous;
    bool added = false;
    switch (change.kind) {
    case NoteChange::Store:
    case NoteChange::AddNew: {
        CAlarm note = change.note;
        if (change.kind == NoteChange::AddNew)
            note.m_key = FreeNoteKey(map, change.created);
        result.key = note.m_key;
        if (const CAlarm* old = map.find(note.m_key))
            previous = *old;
        else
            added = true;
        map[note.m_key] = std::move(note);
        break;
    }
    case NoteChange::Remove:
        result.key = change.key;
        if (change.key.empty() || !map.find(change.key)) {
            if (change.mustExist) {
                result.status = NotesTransactionResult::NoSuchKey;
                result.detail = "no note with the key \"" + change.key + "\" in " + path;
                return result;
            }
        } else {
            map.remove(change.key);
        }
        break;
    }

    // A Remove of an absent key that need not exist still writes the file.
    result.write = WriteNotesFile(map, path, change.mode);
    if (!result.write.ok()) {
        result.status = NotesTransactionResult::WriteFailed;
        result.detail = result.write.detail;
        // Replacing and putting back keep the note's place in the map's order.
        if (previous)
            map[result.key] = *previous;
        else if (added)
            map.remove(result.key);
        return result;
    }
    // Remembering this process's own write keeps the watch from reloading it as a change made
    // elsewhere.
    RememberNotesFileStamp(path, StampNotesFile(path));
    return result;
}

NotesTransactionResult ChangeNotesFile(NotesMap& map, const std::string& path, std::span<const NoteChange> changes)
{
    NotesTransactionResult result;
    // An empty batch uses ExistingOnly, so on a missing file it still returns Missing.
    const OpenMode mode = changes.empty() ? OpenMode::ExistingOnly : changes.front().mode;
    NotesFileLock lock(path, NotesLockTimeoutMs());
    if (!BeginChange(lock, map, path, mode, result))
        return result;

    // A full copy for rollback, taken after the refresh.
    const NotesMap before = map;
    bool changed = false;
    result.keys.assign(changes.size(), std::string());
    for (size_t i = 0; i < changes.size(); ++i) {
        const NoteChange& change = changes[i];
        // A change with after set runs only when an earlier change with that index ran: changes[2]
        // with after 0 is skipped when keys[0] is still empty.
        if (change.after >= 0 && (size_t(change.after) >= i || result.keys[size_t(change.after)].empty()))
            continue;
        const std::string& target = change.kind == NoteChange::Remove ? change.key : change.note.m_key;
        // The outer optional asks for a guard, and an empty inner one means the note must be
        // absent. A failed guard skips the change and leaves its key empty.
        if (change.ifCurrent && change.kind != NoteChange::AddNew) {
            const CAlarm* now = map.find(target);
            const std::optional<CAlarm>& expected = *change.ifCurrent;
            if (bool(now) != bool(expected) || (now && !(*now == *expected)))
                continue;
        }
        switch (change.kind) {
        case NoteChange::Store:
        case NoteChange::AddNew: {
            CAlarm note = change.note;
            if (change.kind == NoteChange::AddNew)
                note.m_key = FreeNoteKey(map, change.created);
            result.keys[i] = note.m_key;
            const CAlarm* old = map.find(note.m_key);
            // Storing a note equal to the current one does not count as a change, so a batch with
            // no effect writes nothing and keeps the old stamp.
            if (!old || !(*old == note)) {
                map[note.m_key] = std::move(note);
                changed = true;
            }
            break;
        }
        case NoteChange::Remove:
            result.keys[i] = change.key;
            if (!change.key.empty() && map.remove(change.key))
                changed = true;
            break;
        }
    }
    if (!changed)
        return result;
    result.write = WriteNotesFile(map, path, mode);
    if (!result.write.ok()) {
        result.status = NotesTransactionResult::WriteFailed;
        result.detail = result.write.detail;
        // On a failed write the whole map goes back to its state before the batch, and no change
        // reports a key.
        map = before;
        result.keys.assign(changes.size(), std::string());
        return result;
    }
    RememberNotesFileStamp(path, StampNotesFile(path));
    return result;
}

bool ReloadNotesIfChanged(NotesMap& map, const std::string& path)
{
    // Runs at every tick: one stat, and a version already found damaged is not read again.
    const NotesFileStamp now = StampNotesFile(path);
    // A stamp equal to the remembered version, or to one that already failed, ends the check
    // without opening the file.
    if (!DiffersFromRemembered(path, now) || KnownUnreadable(path, now))
        return false;
    // A short wait only: a writer holding the lock is caught at the next tick.
    NotesFileLock lock(path, 200);
    // Only a timeout stops the reload; when locking is unsupported, the file is read without the
    // lock. RefreshLocked stats again under the lock, and true means the map was replaced.
    if (lock.status() == NotesFileLock::TimedOut)
        return false;
    NotesTransactionResult result;
    return RefreshLocked(map, path, result) && result.reloaded;
}
