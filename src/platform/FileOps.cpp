#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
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

fs::path uniqueSibling(const fs::path& target)
{
    static std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target;
        candidate += ".tmp" + std::to_string(rng() % 1000000);
        if (!pathPresent(candidate))
            return candidate;
    }
    return {};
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
    fs::path target(to);
    std::error_code ec;
    if (failIfExists || !pathPresent(target))
        return copyToNewName(from, target);

    // Copy over an existing file: write through a symbolic link, never replace a folder.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path real = fs::canonical(target, ec);
        if (ec)
            return false;
        target = real;
    }
    if (!isRegularFile(target))
        return false;
    if (fs::equivalent(from, target, ec))
        return true;

    fs::path temp = uniqueSibling(target);
    if (!temp.empty() && copyToNewName(from, temp)) {
        if (::rename(temp.c_str(), target.c_str()) == 0)
            return true;
        fs::remove(temp, ec);
    }
    // The folder refuses new files: write over the target in place.
    return fs::copy_file(from, target, fs::copy_options::overwrite_existing, ec) && !ec;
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
