// The sablo-notes command-line lister, run as a program.

#include "notes/NotesFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct CliRun { int status; std::string out, err; };

std::string slurp(const fs::path& p) { return ReadWholeFile(p); }

class NotesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.path().empty());
        dir = m_temp.path();
        file = dir / "Sablo.dat";

        CAlarm garage;
        garage.m_text = "Appeler le garage";
        garage.m_alarm = DateTime(38424.375);
        garage.m_key = "050312143005";
        garage.m_rect = {200, 150, 706, 597};
        garage.m_typeCount = 3;
        CAlarm lines;
        lines.m_text = "Ligne 1\r\nLigne\t2 C:\\dossier \xC3\xA9";
        lines.m_key = "050312143009";
        lines.m_rect = {1, 2, 3, 4};
        lines.m_typeCount = 1207;
        map[garage.m_key] = garage;
        map[lines.m_key] = lines;  // bucket 3: listed before bucket 16
        ASSERT_TRUE(WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing).ok());
    }

    CliRun run(const std::string& args)
    {
        const std::string cmd = std::string("'") + SABLO_BIN_DIR + "/sablo-notes' " + args + " >'" +
            (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }

    TempFolder m_temp;
    fs::path dir, file;
    NotesMap map;
};

} // namespace

TEST_F(NotesCli, ListsNotesAsTabSeparatedLinesAndJson)
{
    CliRun r = run("list '" + file.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "050312143009\t-\t7\t12\t1,2,3,4\tLigne 1\\nLigne\\t2 C:\\\\dossier \xC3\xA9\n"
              "050312143005\t2005-03-13 09:00:00\t3\t0\t200,150,706,597\tAppeler le garage\n");
    EXPECT_EQ(r.err, "");

    r = run("list --json '" + file.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"key\": \"050312143009\", \"alarm\": null, \"type\": 7, \"count\": 12, \"rect\": [1, 2, 3, 4], "
              "\"text\": \"Ligne 1\\r\\nLigne\\t2 C:\\\\dossier \xC3\xA9\"},\n"
              "  {\"key\": \"050312143005\", \"alarm\": \"2005-03-13 09:00:00\", \"type\": 3, \"count\": 0, "
              "\"rect\": [200, 150, 706, 597], \"text\": \"Appeler le garage\"}\n"
              "]\n");
}

TEST_F(NotesCli, DamagedMissingFilesAndBadUsage)
{
    // Cut inside the second entry: the first is still listed.
    const std::string image = slurp(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << image.substr(0, image.size() - 10);
    CliRun r = run("list '" + file.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 13), "050312143009\t");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;

    r = run("list --json '" + file.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 22), "[\n  {\"key\": \"050312143");
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");

    r = run("list '" + (dir / "none.dat").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.dat"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    for (const char* args : {"", "list", "show x", "list --xml x", "list a b"}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << args;
    }
    // The whole help on standard output: both forms, the fields and the exit statuses.
    for (const char* args : {"--help", "-h"}) {
        r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.err, "") << args;
        for (const char* part : {"list --json FILE", "left,top,right,bottom", "Exit status: 0", "2 bad usage"})
            EXPECT_NE(r.out.find(part), std::string::npos) << args << " lacks " << part;
    }
}
