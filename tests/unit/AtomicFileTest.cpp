#include "platform/AtomicFile.h"

#include "DiskFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileDisk : public DiskFixture {
protected:
    static std::string read(const fs::path& p) { return ReadWholeFile(p); }
    static void write(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(WriteWholeFile(p, bytes)) << p; }
    static mode_t modeOf(const fs::path& p)
    {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }
};

// The failing calls of the current case: up to two, each with its errno.
struct Fault {
    const char* call;
    int err;
};
const Fault* g_faults = nullptr;
int failListedCall(const char* call)
{
    for (const Fault* f = g_faults; f && f->call; ++f)
        if (std::strcmp(f->call, call) == 0)
            return f->err;
    return 0;
}

// A process id that is no longer in use.
pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST_F(AtomicFileDisk, EachFailingCallLeavesTheOldFileAndNoTemporary)
{
    const std::string old = "old content";
    const std::string content(200000, 'n'); // several writes
    struct Case {
        Fault faults[3];
        bool failProducing;             // the content cannot be produced (a source that cannot be read)
        FileWriteResult::Status status;
        int err;
        bool inPlace;
        const char* detail;
    } cases[] = {
        {{{"create", ENOSPC}}, false, FileWriteResult::WriteFailed, ENOSPC, false, "cannot create a file beside "},
        {{{"write", ENOSPC}}, false, FileWriteResult::WriteFailed, ENOSPC, false, "cannot write "},
        {{{"fsync", EIO}}, false, FileWriteResult::WriteFailed, EIO, false, "cannot write "},
        {{{"rename", EXDEV}}, false, FileWriteResult::WriteFailed, EXDEV, false, "cannot replace "},
        {{}, true, FileWriteResult::WriteFailed, EIO, false, "cannot read the source"},
        // The folder refuses new files and the file cannot be opened either: untouched.
        {{{"create", EACCES}, {"open-in-place", EROFS}}, false, FileWriteResult::CannotOpen, EROFS, false, "cannot open "},
        // Written in place, the first write fails: said so, and that it was in place.
        {{{"create", EACCES}, {"write", ENOSPC}}, false, FileWriteResult::WriteFailed, ENOSPC, true, "in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults[0].call ? c.faults[0].call : "producer");
        write(file, old);
        g_faults = c.faults;
        SetFileWriteFaultHook(failListedCall);
        const FileWriteResult r = WriteFileAtomically(file.string(), [&](AtomicFileOutput& out) {
            if (c.failProducing)
                return out.write(content.substr(0, 1000)) && out.fail(EIO, "cannot read the source");
            return out.write(content);
        });
        SetFileWriteFaultHook(nullptr);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.err);
        EXPECT_EQ(r.inPlace, c.inPlace);
        EXPECT_NE(r.detail.find(c.detail), std::string::npos) << r.detail;
        EXPECT_NE(r.detail.find(std::strerror(c.err)), std::string::npos) << r.detail;
        if (!c.failProducing)
            EXPECT_NE(r.detail.find(file.string()), std::string::npos) << r.detail;
        EXPECT_EQ(read(file), old);
        EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"});
    }
}

// The trial of a save says what the save itself would meet, names what refused, and leaves
// the folder as it was.
TEST_F(AtomicFileDisk, ProbeAgreesWithTheSaveAndLeavesNothing)
{
    const struct Case {
        const char* what;
        bool exists;          // the file is there
        const char* under;    // the file lies in this missing folder under dir ("": in dir)
        bool createFolder;    // the save makes missing folders
        Fault faults[3];
        FileWriteResult::Status status;
        int err;
        const char* refused;  // "file", "folder" (the file's folder) or "dir" (the test's folder)
        bool likeTheSave;     // the save, with the same faults, succeeds or fails the same way
    } cases[] = {
        {"writable, file there", true, "", false, {}, FileWriteResult::Ok, 0, "", true},
        {"writable, new file", false, "", false, {}, FileWriteResult::Ok, 0, "", true},
        {"read-only folder, new file", false, "", false, {{"create", EROFS}, {"open-in-place", EROFS}},
         FileWriteResult::CannotOpen, EROFS, "folder", true},
        {"folder refuses new files, file rewritten in place", true, "", false, {{"create", EACCES}},
         FileWriteResult::Ok, 0, "", true},
        {"folder and file refuse", true, "", false, {{"create", EACCES}, {"open-in-place", EROFS}},
         FileWriteResult::CannotOpen, EROFS, "file", true},
        {"full disk at the write", true, "", false, {{"write", ENOSPC}}, FileWriteResult::WriteFailed, ENOSPC,
         "folder", true},
        {"full disk at the creation", true, "", false, {{"create", ENOSPC}}, FileWriteResult::WriteFailed, ENOSPC,
         "folder", true},
        {"device error at the flush", true, "", false, {{"fsync", EIO}}, FileWriteResult::WriteFailed, EIO, "folder",
         true},
        {"missing folder", false, "absent", false, {}, FileWriteResult::CannotOpen, ENOENT, "folder", true},
        {"missing folder the save makes", false, "absent/deeper", true, {}, FileWriteResult::Ok, 0, "", true},
        {"missing folder the save would make in a read-only one", false, "absent/deeper", true, {{"create", EROFS}},
         FileWriteResult::CannotOpen, EROFS, "dir", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = *c.under ? dir / c.under : dir;
        const fs::path target = folder / "Sablo.dat";
        fs::remove(file);
        fs::remove_all(dir / "absent");
        if (c.exists)
            write(target, "old");
        const std::set<std::string> before = names();
        g_faults = c.faults;
        SetFileWriteFaultHook(failListedCall);
        std::string refused = "unchanged";
        const FileWriteResult probe = ProbeFileWrite(target.string(), &refused, c.createFolder);
        EXPECT_EQ(probe.status, c.status) << probe.detail;
        EXPECT_EQ(probe.error, c.err) << probe.detail;
        const std::string named = std::string(c.refused) == "file" ? target.string()
            : std::string(c.refused) == "folder"                   ? folder.string()
            : std::string(c.refused) == "dir"                      ? dir.string()
                                                                   : "unchanged";
        EXPECT_EQ(refused, named);
        EXPECT_EQ(names(), before) << "the trial leaves nothing";
        if (c.exists) {
            EXPECT_EQ(read(target), "old");
        }
        if (c.likeTheSave) {
            const FileWriteResult save = WriteFileAtomically(target.string(), "new", {.createFolder = c.createFolder});
            EXPECT_EQ(save.ok(), probe.ok()) << save.detail;
            EXPECT_EQ(save.error, probe.error) << save.detail;
        }
        SetFileWriteFaultHook(nullptr);
    }
}

TEST_F(AtomicFileDisk, KeepsPermissionsAndGoesThroughSymbolicLinks)
{
    const mode_t oldUmask = ::umask(022);
    // An existing file keeps its mode, even one the umask would narrow; a new
    // file gets the mode asked for.
    write(file, "old");
    fs::permissions(file, static_cast<fs::perms>(0666));
    ASSERT_TRUE(WriteFileAtomically(file.string(), "new").ok());
    EXPECT_EQ(modeOf(file), 0666u);
    fs::permissions(file, static_cast<fs::perms>(0600));
    ASSERT_TRUE(WriteFileAtomically(file.string(), "newer").ok());
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(read(file), "newer");
    const fs::path key = dir / "registry";
    ASSERT_TRUE(WriteFileAtomically(key.string(), "k", {.newFileMode = 0600}).ok());
    EXPECT_EQ(modeOf(key), 0600u);
    ::umask(oldUmask);

    // The modification time asked for.
    const struct timespec when{1000000000, 0};
    ASSERT_TRUE(WriteFileAtomically(file.string(), "dated", {.modified = &when}).ok());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);

    // Through a link the file it points to is written, even when it does not
    // exist yet; the link stays.
    fs::create_directory(dir / "real");
    const fs::path link = dir / "link.dat", dangling = dir / "dangling.dat";
    fs::create_symlink("real/target.dat", link);
    fs::create_symlink("real/later.dat", dangling);
    write(dir / "real" / "target.dat", "old");
    ASSERT_TRUE(WriteFileAtomically(link.string(), "through").ok());
    ASSERT_TRUE(WriteFileAtomically(dangling.string(), "created").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(read(dir / "real" / "target.dat"), "through");
    EXPECT_EQ(read(dir / "real" / "later.dat"), "created");

    // What is not a writable regular file is left alone.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    fs::create_directory(dir / "folder.dat");
    for (const char* name : {"loop1", "folder.dat"}) {
        SCOPED_TRACE(name);
        const FileWriteResult r = WriteFileAtomically((dir / name).string(), "x");
        EXPECT_EQ(r.status, FileWriteResult::CannotOpen);
        EXPECT_NE(r.detail.find(name), std::string::npos) << r.detail;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.dat"));
    if (::geteuid() != 0) { // permissions do not stop root
        fs::permissions(file, static_cast<fs::perms>(0444));
        EXPECT_EQ(WriteFileAtomically(file.string(), "x").status, FileWriteResult::CannotOpen);
        EXPECT_EQ(read(file), "dated");
    }
}

TEST_F(AtomicFileDisk, WritesInPlaceWhereTheFolderRefusesNewFiles)
{
    write(file, std::string(5000, 'o'));
    const bool root = ::geteuid() == 0; // permissions do not stop root: simulate the refusal
    const Fault refused[] = {{"create", EACCES}, {}};
    if (root) {
        g_faults = refused;
        SetFileWriteFaultHook(failListedCall);
    } else {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const FileWriteResult r = WriteFileAtomically(file.string(), "short");
    fs::permissions(dir, fs::perms::owner_all);
    SetFileWriteFaultHook(nullptr);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_TRUE(r.inPlace);
    EXPECT_EQ(read(file), "short"); // the old tail is cut off
}

TEST_F(AtomicFileDisk, NextSaveRemovesOnlyItsOwnDeadLeftovers)
{
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"Sablo.dat.tmp-" + dead + "-1", true},
        {"Sablo.dat.tmp-" + dead + "-27", true},
        {"Sablo.dat.tmp-" + live + "-1", false},        // its process is alive: being written now
        {"Sablo.dat.tmp-" + dead + "-2", false},        // locked by a writer (below)
        {"Other.dat.tmp-" + dead + "-1", false},        // another file's
        {"Sablo.dat.tmp-" + dead + "-1.txt", false},    // not the pattern
        {"Sablo.dat.tmp-" + dead, false},
        {"Sablo.dat.tmp--1", false},
        {"Sablo.dat.tmp-x" + dead + "-1", false},
        {"Sablo.dat.tmp-99999999999999999999-1", false},
        {"Sablo.dat.bak", false},
        {"Sablo.dat.damaged-20261212-143005", false},
        {"XSablo.dat.tmp-" + dead + "-1", false},
    };
    std::set<std::string> expected = {"Sablo.dat"};
    for (const Case& c : cases) {
        write(dir / c.name, "leftover");
        if (!c.removed)
            expected.insert(c.name);
    }
    // A folder and a link of the pattern are not files a save left.
    const std::string folder = "Sablo.dat.tmp-" + dead + "-3", link = "Sablo.dat.tmp-" + dead + "-4";
    fs::create_directory(dir / folder);
    fs::create_symlink("Sablo.dat.bak", dir / link);
    expected.insert({folder, link});
    // A writer in another process (or pid namespace) holds its file locked.
    const int held = ::open((dir / ("Sablo.dat.tmp-" + dead + "-2")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    write(file, "old");
    ASSERT_TRUE(WriteFileAtomically(file.string(), "new").ok());
    ::close(held);
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(read(file), "new");
    EXPECT_EQ(read(dir / "Sablo.dat.bak"), "leftover");

    // Once its lock is gone, the next save removes it.
    ASSERT_TRUE(WriteFileAtomically(file.string(), "newer").ok());
    EXPECT_EQ(names().count("Sablo.dat.tmp-" + dead + "-2"), 0u);
}
