#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<FileWriteFaultHook> g_faultHook{nullptr};

int injectedFault(const char* call)
{
    const FileWriteFaultHook hook = g_faultHook.load(std::memory_order_relaxed);
    return hook ? hook(call) : 0;
}

constexpr std::string_view kTempInfix = ".tmp-";

FileWriteResult failure(FileWriteResult::Status status, int err, const std::string& what)
{
    FileWriteResult r;
    r.status = status;
    r.error = err;
    r.detail = what + ": " + std::strerror(err);
    return r;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Through a symbolic link the file it points to is written, not the link,
// also when that file does not exist yet. A loop of links stays a link, which
// the writer then refuses.
std::string linkTarget(const std::string& path)
{
    std::string target = path;
    struct stat st {};
    for (int hops = 0; hops < 40 && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) == sizeof link)
            break;
        const std::string to(link, static_cast<size_t>(n));
        target = to[0] == '/' ? to : folderOf(target) + "/" + to;
    }
    return target;
}

bool folderRefusesNewFiles(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// The process id in "<name>.tmp-<pid>-<n>", or 0 when file is not of that form.
pid_t leftoverPid(std::string_view file, std::string_view name)
{
    if (file.size() <= name.size() + kTempInfix.size() || file.substr(0, name.size()) != name ||
        file.substr(name.size(), kTempInfix.size()) != kTempInfix)
        return 0;
    file.remove_prefix(name.size() + kTempInfix.size());
    const auto dash = file.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == file.size())
        return 0;
    auto digitsOnly = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digitsOnly(file.substr(0, dash)) || !digitsOnly(file.substr(dash + 1)))
        return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(file.data(), file.data() + dash, pid);
    if (ec != std::errc() || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the files an unfinished save of folder/name left behind: those of
// the writer's pattern whose process is gone and that no writer holds locked
// (the lock also covers a writer whose process id means nothing here, in
// another pid namespace or on another machine sharing the folder).
void sweepLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = leftoverPid(entry->d_name, name);
        if (pid == 0 || processAlive(pid))
            continue;
        const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int fd = ::openat(dfd, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dfd, entry->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // Removed only while locked here, and only when the name still
        // belongs to the file that was locked.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(dfd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void syncFolder(const std::string& folder)
{
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

int syncFile(int fd)
{
    if (int e = injectedFault("fsync"))
        return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int setModified(int fd, const struct timespec* modified)
{
    if (!modified)
        return 0;
    const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// The content's error, or the given one.
FileWriteResult producerFailure(const AtomicFileOutput& out, const std::string& path)
{
    const int err = out.error() ? out.error() : EIO;
    return failure(FileWriteResult::WriteFailed, err, out.failure().empty() ? "cannot write " + path : out.failure());
}

// The folder refuses new files: the target is rewritten where it lies (new
// content first, then the old tail cut off).
FileWriteResult writeInPlace(const std::string& target, const std::string& path, bool exists,
                             const std::function<bool(AtomicFileOutput&)>& produce, const AtomicWriteOptions& options)
{
    int fd;
    if (int e = injectedFault("open-in-place")) {
        errno = e;
        fd = -1;
    } else {
        const int create = !exists && options.mode == OpenMode::CreateIfMissing ? O_CREAT : 0;
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | create, options.newFileMode);
    }
    if (fd < 0)
        return failure(FileWriteResult::CannotOpen, errno, "cannot open " + path);
    AtomicFileOutput out(fd);
    FileWriteResult r;
    if (!produce(out) || out.error()) {
        r = producerFailure(out, path);
    } else if (::ftruncate(fd, static_cast<off_t>(out.written())) != 0) {
        r = failure(FileWriteResult::WriteFailed, errno, "cannot write " + path);
    } else if (int e = setModified(fd, options.modified); e != 0) {
        r = failure(FileWriteResult::WriteFailed, e, "cannot write " + path);
    } else if (int e = syncFile(fd); e != 0) {
        r = failure(FileWriteResult::WriteFailed, e, "cannot write " + path);
    }
    if (::close(fd) != 0 && r.ok())
        r = failure(FileWriteResult::WriteFailed, errno, "cannot write " + path);
    if (!r.ok())
        r.detail += " (the file was being rewritten in place: it may be incomplete)";
    r.inPlace = true;
    return r;
}

} // namespace

bool AtomicFileOutput::write(const char* p, std::size_t n)
{
    if (m_error)
        return false;
    while (n > 0) {
        ssize_t done;
        if (int e = injectedFault("write")) {
            errno = e;
            done = -1;
        } else {
            done = ::write(m_fd, p, n);
        }
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        p += done;
        n -= static_cast<std::size_t>(done);
        m_written += static_cast<std::size_t>(done);
    }
    return true;
}

bool AtomicFileOutput::fail(int error, std::string what)
{
    if (!m_error) {
        m_error = error ? error : EIO;
        m_detail = std::move(what);
    }
    return false;
}

void SetFileWriteFaultHook(FileWriteFaultHook hook) { g_faultHook.store(hook); }

namespace {

std::atomic<unsigned> g_tempSerial{0};

// Creates "<target>.tmp-<pid>-<n>" with mode; -1 with errno set when it cannot be made.
int createTemp(const std::string& target, mode_t mode, std::string& temp)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + std::string(kTempInfix) + std::to_string(::getpid()) + "-" + std::to_string(++g_tempSerial);
        if (int e = injectedFault("create"))
            errno = e;
        else
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

} // namespace

FileWriteResult ProbeFileWrite(const std::string& path, std::string* refused, bool createFolder)
{
    const std::string target = linkTarget(path);
    const std::string folder = folderOf(target);
    auto fail = [&](FileWriteResult::Status status, int err, const std::string& what) {
        if (refused)
            *refused = what;
        return failure(status, err, "cannot write in " + what);
    };
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !createFolder)
            return fail(FileWriteResult::CannotOpen, errno, folder);
        // The save makes it: the nearest folder that exists must take a new one.
        std::string above = folder;
        do {
            above = folderOf(above);
        } while (::stat(above.c_str(), &st) != 0 && errno == ENOENT && above != "/" && above != ".");
        int err = injectedFault("create");
        if (!err && ::access(above.c_str(), W_OK | X_OK) != 0)
            err = errno;
        return err ? fail(FileWriteResult::CannotOpen, err, above) : FileWriteResult{};
    }
    if (!S_ISDIR(st.st_mode))
        return fail(FileWriteResult::CannotOpen, ENOTDIR, folder);
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return fail(FileWriteResult::CannotOpen, EISDIR, target);
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return fail(FileWriteResult::CannotOpen, errno, target);

    std::string temp;
    const int fd = createTemp(target, 0600, temp);
    if (fd < 0) {
        const int err = errno;
        if (!folderRefusesNewFiles(err))
            return fail(FileWriteResult::WriteFailed, err, folder);
        if (!exists)
            return fail(FileWriteResult::CannotOpen, err, folder);
        // The save would rewrite the file where it lies.
        int inPlace = injectedFault("open-in-place");
        if (!inPlace) {
            const int file = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (file < 0)
                inPlace = errno;
            else
                ::close(file);
        }
        return inPlace ? fail(FileWriteResult::CannotOpen, inPlace, target) : FileWriteResult{};
    }
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    // A block of data and its flush: a full disk refuses those, not an empty file.
    AtomicFileOutput out(fd);
    const std::string block(4096, '\0');
    int err = out.write(block) ? syncFile(fd) : out.error();
    ::unlink(temp.c_str());
    if (::close(fd) != 0 && !err)
        err = errno;
    return err ? fail(FileWriteResult::WriteFailed, err, folder) : FileWriteResult{};
}

FileWriteResult WriteFileAtomically(const std::string& path, const std::function<bool(AtomicFileOutput&)>& produce,
                                    const AtomicWriteOptions& options)
{
    const std::string target = linkTarget(path);
    struct stat st {};
    const std::string folder = folderOf(target);
    if (options.createFolder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists) {
        if (errno != ENOENT)
            return failure(FileWriteResult::CannotOpen, errno, "cannot open " + path);
        if (options.mode == OpenMode::ExistingOnly)
            return failure(FileWriteResult::CannotOpen, ENOENT, "cannot open " + path);
    } else if (!S_ISREG(st.st_mode)) {
        return failure(FileWriteResult::CannotOpen, EISDIR, "not a regular file: " + path);
    } else if (::access(target.c_str(), W_OK) != 0) {
        // A file its owner made read-only is not replaced behind their back.
        return failure(FileWriteResult::CannotOpen, errno, "cannot open " + path);
    }

    sweepLeftovers(folder, nameOf(target));

    // Created with the old file's permissions so that it is never more open
    // than the old file, even for a moment; the umask may narrow them, so
    // they are set again once the file is open.
    const mode_t mode = exists ? (st.st_mode & 07777) : options.newFileMode;
    std::string temp;
    const int fd = createTemp(target, mode, temp);
    if (fd < 0) {
        if (folderRefusesNewFiles(errno))
            return writeInPlace(target, path, exists, produce, options);
        return failure(FileWriteResult::WriteFailed, errno, "cannot create a file beside " + path);
    }
    // Held until the file has its final name: a later save's sweep leaves it alone.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (exists) {
        (void)::fchmod(fd, mode);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Another owner cannot be given away without privileges; the mode is kept.
        }
    }

    // On failure the new file is removed while it is still locked.
    auto abandon = [&](FileWriteResult r) {
        ::unlink(temp.c_str());
        ::close(fd);
        return r;
    };
    AtomicFileOutput out(fd);
    if (!produce(out) || out.error())
        return abandon(producerFailure(out, path));
    if (int e = setModified(fd, options.modified); e != 0)
        return abandon(failure(FileWriteResult::WriteFailed, e, "cannot write " + path));
    if (int e = syncFile(fd); e != 0)
        return abandon(failure(FileWriteResult::WriteFailed, e, "cannot write " + path));
    int rc;
    if (int e = injectedFault("rename")) {
        errno = e;
        rc = -1;
    } else {
        rc = ::rename(temp.c_str(), target.c_str());
    }
    if (rc != 0)
        return abandon(failure(FileWriteResult::WriteFailed, errno, "cannot replace " + path));
    ::close(fd); // flushed by fsync above: nothing is left for close to report
    syncFolder(folder);
    return {};
}

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes, const AtomicWriteOptions& options)
{
    return WriteFileAtomically(path, [bytes](AtomicFileOutput& out) { return out.write(bytes); }, options);
}
