#include "platform/FileOps.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool pathPresent(const fs::path& p)
{
    std::error_code ec;
    // A dangling symbolic link still occupies the name.
    return fs::exists(fs::symlink_status(p, ec));
}

// Copies to a name that did not exist; removes the partial file when the copy fails.
bool copyToNewName(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::none, ec)) {
        // Like the original copy, the copy keeps the source's modification time.
        auto when = fs::last_write_time(from, ec);
        if (!ec)
            fs::last_write_time(to, when, ec);
        return true;
    }
    if (ec != std::errc::file_exists)
        fs::remove(to, ec);
    return false;
}

} // namespace

bool FileOps::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    if (from.empty() || to.empty() || !isRegularFile(from))
        return false;
    if (failIfExists)
        return copyToNewName(from, to);
    std::error_code ec;
    if (pathPresent(to) && fs::equivalent(from, to, ec))
        return true; // onto itself: already a copy (and a rewrite in place would empty it)

    // Replaced as a whole, through a symbolic link, never over a folder.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0)
        return false;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }
    AtomicWriteOptions options;
    options.newFileMode = st.st_mode & 0777; // a new copy has the source's permissions
    options.modified = &st.st_mtim;          // like the original copy, keeps the source's time
    const bool ok = WriteFileAtomically(to, [in, &from](AtomicFileOutput& out) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n == 0)
                return true;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return out.fail(errno, "cannot read " + from);
            if (!out.write(buf, static_cast<std::size_t>(n)))
                return false;
        }
    }, options).ok();
    ::close(in);
    return ok;
}

bool FileOps::moveFile(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty() || !pathPresent(from) || pathPresent(to))
        return false;
    // Atomic "rename unless the name is taken" where the file system offers it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File system without the no-replace flag: the check above has to do.
        if (pathPresent(to))
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (err == EXDEV && isRegularFile(from)) {
        // Another device: copy, then remove the original only once the copy is complete.
        if (!copyToNewName(from, to))
            return false;
        std::error_code ec;
        if (!fs::remove(from, ec)) {
            fs::remove(to, ec);
            return false;
        }
        return true;
    }
    return false;
}

bool FileOps::fileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool IsProgramFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || ::access(path.c_str(), X_OK) != 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    const auto n = in.gcount();
    return (n >= 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::string FileNameTimeStamp(std::time_t now)
{
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

std::string XdgBaseFolder(const char* variable, const char* fallback)
{
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    else
        home = "/tmp";
    const char* xdg = std::getenv(variable);
    // Relative values are invalid by the XDG rules and ignored.
    std::string base = (xdg && *xdg == '/') ? std::string(xdg) : home + "/" + fallback;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base == "/" ? std::string() : base;
}
