/*
 * Checks copyFile, moveFile, fileExists and IsProgramFile in a folder made for each test and
 * removed after it. The fixture's helpers write and read files byte for byte and list the folder's
 * names, so a test can also see that no stray file is left behind.
 */
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps folders from different runs apart in the shared temp directory.
        dir = fs::temp_directory_path() /
              ("sablo-fileops-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& content) const
    {
        // Opening the stream truncates, so each write replaces the whole file.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        // Lists the top level only.
        for (const auto& e : fs::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }

    fs::path dir;
};

TEST_F(FileOpsTest, CopyFollowsTheOverwriteFlag)
{
    struct Case {
        const char* name;
        bool sourceExists;
        bool targetExists;
        bool failIfExists;
        bool ok;
        const char* targetAfter; // nullptr: no target
    };
    // With failIfExists set, an existing target makes the copy fail and stay "old"; a missing
    // source fails every time and leaves any target as it was.
    const Case cases[] = {
        {"new target, no overwrite", true, false, true, true, "new"},
        {"new target, overwrite", true, false, false, true, "new"},
        {"existing target, no overwrite", true, true, true, false, "old"},
        {"existing target, overwrite", true, true, false, true, "new"},
        {"missing source, no target", false, false, false, false, nullptr},
        {"missing source, existing target", false, true, false, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so files from the case before do not count.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.sourceExists)
            write("Sablo.dat", "new");
        if (c.targetExists)
            write("Sablo.bak", "old, and longer than the new content");
        EXPECT_EQ(FileOps::copyFile(path("Sablo.dat"), path("Sablo.bak"), c.failIfExists), c.ok);
        if (c.targetAfter == nullptr) {
            EXPECT_FALSE(fs::exists(dir / "Sablo.bak"));
        } else {
            const std::string after = read("Sablo.bak");
            EXPECT_EQ(after.substr(0, 3), c.targetAfter);
            EXPECT_EQ(after.size() == 3, std::string(c.targetAfter) == "new");
        }
        if (c.sourceExists) {
            EXPECT_EQ(read("Sablo.dat"), "new");
        }
        // Nothing but the two files: no temporary file is left behind.
        std::set<std::string> expected;
        if (c.sourceExists) expected.insert("Sablo.dat");
        if (c.targetAfter) expected.insert("Sablo.bak");
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(FileOpsTest, CopyKeepsTheModificationTimeAndNeverReplacesAFolder)
{
    write("a.dat", "data");
    // Moved two days back, so a copy stamped with the current time would not match.
    const auto past = fs::last_write_time(dir / "a.dat") - std::chrono::hours(48);
    fs::last_write_time(dir / "a.dat", past);
    ASSERT_TRUE(FileOps::copyFile(path("a.dat"), path("b.dat"), false));
    EXPECT_EQ(fs::last_write_time(dir / "b.dat"), past);

    fs::create_directories(dir / "folder" / "inside");
    // Copying onto a folder fails even with overwrite allowed, and what the folder holds stays.
    EXPECT_FALSE(FileOps::copyFile(path("a.dat"), path("folder"), false));
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
}

TEST_F(FileOpsTest, MoveNeverOverwritesAndNeedsASource)
{
    write("Sablo.xpl", "legacy");
    write("Sablo.dat", "current");
    // The move refuses an existing target and leaves both files as they were.
    EXPECT_FALSE(FileOps::moveFile(path("Sablo.xpl"), path("Sablo.dat")));
    EXPECT_EQ(read("Sablo.xpl"), "legacy");
    EXPECT_EQ(read("Sablo.dat"), "current");

    fs::remove(dir / "Sablo.dat");
    EXPECT_TRUE(FileOps::moveFile(path("Sablo.xpl"), path("Sablo.dat")));
    EXPECT_EQ(read("Sablo.dat"), "legacy");
    EXPECT_FALSE(fs::exists(dir / "Sablo.xpl"));

    // The source is gone after the move above, so this one fails and makes nothing.
    EXPECT_FALSE(FileOps::moveFile(path("Sablo.xpl"), path("other.dat")));
    EXPECT_FALSE(fs::exists(dir / "other.dat"));
}

TEST_F(FileOpsTest, ExistsForFilesAndFolders)
{
    write("f", "x");
    fs::create_directories(dir / "d");
    EXPECT_TRUE(FileOps::fileExists(path("f")));
    // Folders count as existing too; an empty path does not.
    EXPECT_TRUE(FileOps::fileExists(path("d")));
    EXPECT_FALSE(FileOps::fileExists(path("missing")));
    EXPECT_FALSE(FileOps::fileExists(""));
}

TEST_F(FileOpsTest, ProgramsAreMachineCodeOrScriptsThatMayRun)
{
    // Writes the file and, when asked, adds the owner's execute bit.
    const auto executable = [this](const std::string& name, const std::string& content, bool exec) {
        write(name, content);
        if (exec)
            fs::permissions(dir / name, fs::perms::owner_exec, fs::perm_options::add);
        return path(name);
    };
    EXPECT_TRUE(IsProgramFile(executable("script.sh", "#!/bin/sh\necho hi\n", true)));
    EXPECT_TRUE(IsProgramFile("/bin/sh"));
    // Executable, as everything on some file systems, but a sound.
    EXPECT_FALSE(IsProgramFile(executable("chime.wav", "RIFF....WAVE", true)));
    EXPECT_FALSE(IsProgramFile(executable("noexec.sh", "#!/bin/sh\n", false)));
    EXPECT_FALSE(IsProgramFile(dir.string()));
}

} // namespace
