#pragma once
// The one way to save a file (the data file, Sablo.ini, the registry file, copies).
//
// A save writes a new file beside the target ("<name>.tmp-<pid>-<n>"), flushes it
// to disk, gives it the old file's permissions and renames it over the target,
// then flushes the folder: a crash or a failure at any point leaves the old file
// or the new one, whole. Only where the folder refuses new files is the target
// rewritten in place. Through a symbolic link the file it points to is replaced.
//
// While it is written, the new file is locked (flock). Files of that pattern for
// the same target left by a save that never finished (a crash, a kill) are
// removed at the next save of that target: only those whose process is gone
// and that nobody holds locked.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

enum class OpenMode {
    CreateIfMissing, // a missing file is created
    ExistingOnly,    // the file must already exist
};

struct FileWriteResult {
    enum Status { Ok, CannotOpen, WriteFailed };
    Status status = Ok;
    int error = 0;          // errno of the failing call
    bool inPlace = false;   // the folder refused new files: the file was (or was being) rewritten where it lies
    std::string detail;     // English, names the file and the reason

    bool ok() const { return status == Ok; }
};

struct AtomicWriteOptions {
    OpenMode mode = OpenMode::CreateIfMissing;
    bool createFolder = false;              // create the missing folders first
    mode_t newFileMode = 0666;              // permissions of a file that did not exist (the umask applies)
    const struct timespec* modified = nullptr; // the new file's modification time; nullptr: now
};

// Receives the new content piece by piece.
class AtomicFileOutput {
public:
    explicit AtomicFileOutput(int fd) : m_fd(fd) {}

    bool write(const char* p, std::size_t n);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    bool operator()(const char* p, std::size_t n) { return write(p, n); }
    // The content could not be produced (a source that cannot be read): the
    // save fails with this errno and "<what>: <reason>" as its detail, and the
    // target is left as it was. Returns false.
    bool fail(int error, std::string what);

    std::size_t written() const { return m_written; }
    int error() const { return m_error; }
    const std::string& failure() const { return m_detail; }

private:
    int m_fd;
    std::size_t m_written = 0;
    int m_error = 0;
    std::string m_detail;
};

// Writes the file with what produce hands to its output; produce returns false
// when it stops early (after a failed write or a call to fail()).
FileWriteResult WriteFileAtomically(const std::string& path, const std::function<bool(AtomicFileOutput&)>& produce,
                                    const AtomicWriteOptions& options = {});
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    const AtomicWriteOptions& options = {});

// Whether a save of path could be made now, tried without touching path: a small file of
// the writer's pattern is written beside it, flushed to disk and removed; where the folder
// refuses new files, whether path opens for writing (the save would rewrite it in place).
// Fails as the save would (a folder or file that refuses: CannotOpen; a full disk:
// WriteFailed), with refused (when given) set to what refused: path, its folder, or the
// nearest existing folder above a missing one. A missing folder fails with ENOENT, unless
// the save makes it (createFolder, as in AtomicWriteOptions): then it fails only when the
// nearest existing folder above takes no new folder (that counts as the call "create").
FileWriteResult ProbeFileWrite(const std::string& path, std::string* refused = nullptr, bool createFolder = false);

// Fault injection for tests: when set, called before the writer's system calls
// with their name ("create", "write", "fsync", "rename", "open-in-place"); a
// non-zero return makes that call fail with that errno.
using FileWriteFaultHook = int (*)(const char* call);
void SetFileWriteFaultHook(FileWriteFaultHook hook);
