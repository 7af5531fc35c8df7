#pragma once
// Changing the data file while other writers may change it too (another Sablo
// on a shared folder, the sablo-notes tool, a second program of the same user).
//
// Every change is one short transaction: take the advisory lock
// "<data file>.lock" (flock), read the file again when it changed since this
// process last read or wrote it (device, inode, size and modification time),
// apply the one change to the notes as they now are, write the file atomically,
// release the lock. So a note stored by one writer is never dropped by another
// writer's save, and a note deleted by one writer and stored by another stays
// (the store wins): changes are whole notes, nothing is merged inside one.
//
// Where the lock cannot be made (a folder that refuses the lock file, a file
// system without locks) the change goes ahead without it; the re-read still
// catches any change made before this one started.

#include "notes/CAlarm.h"
#include "notes/NotesFile.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

class NotesMap;

// What identifies one version of the file without reading it.
struct NotesFileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    friend bool operator==(const NotesFileStamp&, const NotesFileStamp&) = default;
};
NotesFileStamp StampNotesFile(const std::string& path);

// The version of path this process last read or wrote (kept per path).
void RememberNotesFileStamp(const std::string& path, const NotesFileStamp& stamp);
// True when the file differs from the version remembered for it (a file never
// remembered has changed when it exists).
bool NotesFileChanged(const std::string& path);

// Loads the file and remembers the version read (the stamp is taken before
// reading: a file replaced meanwhile is simply read again next time). A damaged
// file is remembered as unreadable: the watch does not read that version again,
// and a change refuses to replace it unless the caller adopts it (*read is the
// version read, for RememberNotesFileStamp once the damaged file is kept aside).
LoadResult LoadNotesFileTracked(const std::string& path, NotesMap& map, NotesFileStamp* read = nullptr);

// The lock held for one transaction. Waits up to timeoutMs for another holder.
class NotesFileLock {
public:
    enum Status { Locked, Unsupported, TimedOut };
    NotesFileLock(const std::string& dataPath, int timeoutMs);
    ~NotesFileLock();
    NotesFileLock(const NotesFileLock&) = delete;
    NotesFileLock& operator=(const NotesFileLock&) = delete;

    Status status() const { return m_status; }

private:
    int m_fd = -1;
    Status m_status = Unsupported;
};

std::string NotesLockPath(const std::string& dataPath);

// How long a transaction waits for the lock (5 seconds unless set; tests shorten it).
int NotesLockTimeoutMs();
void SetNotesLockTimeoutMs(int ms);

struct NotesTransactionResult {
    enum Status {
        Ok,
        LockTimeout,  // another writer held the lock too long: nothing changed
        CannotRead,   // the file changed and could not be read again: nothing written
        Missing,      // the file must exist and does not
        NoSuchKey,    // Remove with mustExist: the key is not in the file
        WriteFailed,  // the map holds the file's notes, the change was taken back
    };
    Status status = Ok;
    bool reloaded = false;   // the map was replaced by the file's current notes
    std::string key;         // the key stored or removed
    std::vector<std::string> keys;  // of a change of several notes: each change's key, "" when skipped
    LoadResult load;         // for CannotRead
    WriteResult write;       // for WriteFailed
    std::string detail;      // English, names the file and the reason

    bool ok() const { return status == Ok; }
};

struct NoteChange {
    enum Kind {
        Store,   // insert or replace note under note.m_key
        AddNew,  // store note under the first free key from 'created' on
        Remove,  // remove key (absent: nothing to remove, the file is still rewritten unless mustExist)
    };
    Kind kind = Store;
    CAlarm note;
    std::string key;
    std::time_t created = 0;
    OpenMode mode = OpenMode::CreateIfMissing;
    bool mustExist = false;
    // In a change of several notes: applied only while the note under the key
    // (note.m_key, or key for Remove) is still this one (nullopt inside: while
    // there is none), so that a writer who changed it meanwhile is never
    // overwritten; a change whose condition fails is skipped (its key in
    // result.keys is empty), as is one whose 'after' change was skipped.
    std::optional<std::optional<CAlarm>> ifCurrent;
    int after = -1; // index of an earlier change this one goes with
};

// Runs one transaction on the file at path, with map as this process's copy of
// its notes: when the file changed since it was last read, map is replaced by
// its current notes first (result.reloaded). On a write failure the change is
// taken back in map; a Remove stays done in map (the note window is closing).
NotesTransactionResult ChangeNotesFile(NotesMap& map, const std::string& path, const NoteChange& change);

// Several changes as one transaction (one lock, one re-read, one write): a
// download of many notes costs one write of the file, not one per note. The
// file is opened with the first change's mode; a Remove of a missing key
// removes nothing. On a write failure map is given back as it was before the
// changes (after the re-read).
NotesTransactionResult ChangeNotesFile(NotesMap& map, const std::string& path, std::span<const NoteChange> changes);

// When the file changed since it was last read or written, reads it again into
// map (under the lock, briefly). True when map was replaced. A file that is
// missing or cannot be read leaves map as it is.
bool ReloadNotesIfChanged(NotesMap& map, const std::string& path);
