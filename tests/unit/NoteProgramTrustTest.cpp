// A program named by a note that someone else wrote is started only after the
// user said yes, asked once per program.

#include "notes/NoteProgramTrust.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class NoteProgramTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/sablo-trust-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        platform.setWindowsDir(dir.string());
        ClearProfileCache();
        data = (dir / "Sablo.dat").string();
        std::ofstream(data) << "";
        write("script.sh", "#!/bin/sh\necho hi\n", true);
        write("other=prog", "#!/bin/sh\n", true);
        write("chime.wav", "RIFF....WAVE", true); // executable bit, but not a program
    }
    void TearDown() override
    {
        ClearProfileCache();
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes, bool exec)
    {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        if (exec)
            fs::permissions(dir / name, fs::perms::owner_exec, fs::perm_options::add);
    }
    size_t questions() const
    {
        size_t n = 0;
        for (const std::string& c : platform.calls)
            n += c.rfind("messageBox|", 0) == 0;
        return n;
    }
    fs::path dir;
    std::string data;
    FakePlatform platform;
};

TEST_F(NoteProgramTrustTest, AskedOncePerProgramAndTheAnswerKept)
{
    const std::string script = (dir / "script.sh").string();
    const std::string other = (dir / "other=prog").string();

    platform.queueAnswer(IDNO);
    EXPECT_FALSE(MayOpenNoteTarget(platform, script, data, true));
    EXPECT_EQ(questions(), 1u);
    EXPECT_NE(platform.calls[0].find(script), std::string::npos) << platform.calls[0];
    EXPECT_FALSE(MayOpenNoteTarget(platform, script, data, true));
    EXPECT_EQ(questions(), 1u) << "the no is remembered";

    platform.queueAnswer(IDYES);
    EXPECT_TRUE(MayOpenNoteTarget(platform, other, data, true));
    EXPECT_EQ(questions(), 2u);
    ClearProfileCache(); // as a new run of the program reads Sablo.ini afresh
    EXPECT_TRUE(MayOpenNoteTarget(platform, other, data, true));
    EXPECT_FALSE(MayOpenNoteTarget(platform, script, data, true));
    EXPECT_EQ(questions(), 2u);
    std::ifstream ini(dir / "Sablo.ini");
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("[ProgrammesDesNotes]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("=1 " + other), std::string::npos) << settings;

    // Sounds and documents open without a question, so do programs in the
    // user's own data file.
    EXPECT_TRUE(MayOpenNoteTarget(platform, (dir / "chime.wav").string(), data, true));
    EXPECT_TRUE(MayOpenNoteTarget(platform, "https://example.org/", data, true));
    EXPECT_TRUE(MayOpenNoteTarget(platform, (dir / "new.sh").string(), data, true)); // missing: shellOpen fails as before
    write("mine.sh", "#!/bin/sh\n", true);
    EXPECT_TRUE(MayOpenNoteTarget(platform, (dir / "mine.sh").string(), data, false));
    EXPECT_EQ(questions(), 2u);
}

} // namespace
