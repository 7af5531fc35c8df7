// The sablo-notes command-line lister, run as a program.

#include "notes/NextAlarm.h"
#include "notes/NotesFile.h"
#include "platform/fake/FakePlatform.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Holds the child's exit status, or -1 when it did not exit normally (a signal, say), so a crash
// can never match the expected 0, 1 or 2.
struct CliRun { int status; std::string out, err; };

std::string slurp(const fs::path& p) { return ReadWholeFile(p); }

// SetUp writes two notes to Sablo.dat in a fresh temporary folder. run() starts the built
// sablo-notes binary through the shell, sends its standard output and error to two files and reads
// them back, so each test sees both streams separately.
class NotesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the temporary folder could not be made; everything below would then
        // write relative to the working directory.
        ASSERT_FALSE(m_temp.path().empty());
        dir = m_temp.path();
        file = dir / "Sablo.dat";

        CAlarm garage;
        garage.m_text = "Appeler le garage";
        // The day fraction .375 is 9 hours, which the list shows as 2005-03-13 09:00:00.
        garage.m_alarm = DateTime(38424.375);
        garage.m_key = "050312143005";
        garage.m_rect = {200, 150, 706, 597};
        // Stored as count * 100 + type, so 3 is type 3 with count 0.
        garage.m_typeCount = 3;
        CAlarm lines;
        lines.m_text = "Ligne 1\r\nLigne\t2 C:\\dossier \xC3\xA9";
        lines.m_key = "050312143009";
        lines.m_rect = {1, 2, 3, 4};
        // 1207 is count 12, type 7; the listing shows "7" then "12". This note has no alarm set,
        // which the listing shows as "-" and the JSON as null.
        lines.m_typeCount = 1207;
        map[garage.m_key] = garage;
        map[lines.m_key] = lines;  // bucket 3: listed before bucket 16
        // The folder starts empty, so the file must be created here.
        ASSERT_TRUE(WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing).ok());
    }

    CliRun run(const std::string& args)
    {
        // Only the binary and the two redirections are quoted here; callers quote any path they
        // put in args themselves.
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
    // The tab-separated form turns the CR LF into a single \n escape, the tab into \t and the
    // backslash into \\, so each note stays on one line. The UTF-8 "é" passes through unchanged.
    CliRun r = run("list '" + file.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "050312143009\t-\t7\t12\t1,2,3,4\tLigne 1\\nLigne\\t2 C:\\\\dossier \xC3\xA9\n"
              "050312143005\t2005-03-13 09:00:00\t3\t0\t200,150,706,597\tAppeler le garage\n");
    EXPECT_EQ(r.err, "");

    r = run("list --json '" + file.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // Unlike the tab form, JSON keeps the CR as \r, so the text can be rebuilt exactly.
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
    // A damaged file gives status 1 but still prints every entry read before the damage: exactly
    // one line here.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 13), "050312143009\t");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;

    r = run("list --json '" + file.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 22), "[\n  {\"key\": \"050312143");
    // Even after the damage, the JSON array is closed, so the partial output can still be parsed.
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");

    // A missing file is status 1, like a damaged one, not the usage status 2, and prints nothing
    // on standard output.
    r = run("list '" + (dir / "none.dat").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.dat"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    // In order: no command, list without a file, an unknown command, an unknown option, two files.
    // Each is a usage error.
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

TEST_F(NotesCli, AddStoresTheAlarmTheNoteWindowWouldStore)
{
    {
        // Part-time days beside the data file: only Monday and Wednesday are on. The expected
        // alarms below use the same days, so the command must have used them too.
        std::ofstream ini(dir / "Sablo.ini", std::ios::binary);
        ini << "[TempsPartiel]\r\nLundi=1\r\nMardi=0\r\nMercredi=1\r\nJeudi=0\r\nVendredi=0\r\nSamedi=0\r\nDimanche=0\r\n";
    }
    // Same Monday-to-Sunday order as the keys written to the ini.
    const int partTime[7] = {1, 0, 1, 0, 0, 0, 0};
    struct Case { const char* at; int type; int count; };
    const Case cases[] = {
        {"2026-03-06 09:30", 0, 0},  {"2026-03-06 09:30", 1, 0},  {"2026-03-06 09:30", 2, 0},
        {"2026-03-04 18:00", 2, 0},  {"2026-03-06 09:30", 3, 0},  {"2026-01-31 07:00", 5, 0},
        {"2028-02-29 12:00", 6, 0},  {"2026-03-06 23:50", 7, 15}, {"2026-03-06 09:30", 8, 36},
        {"2026-03-06 09:30", 10, 2}, {"2026-01-31 09:30", 11, 13}, {"2026-03-06 09:30", 12, 3},
        {"2026-03-06 09:30", 7, 10000}, // the note window's largest count
    };
    FakePlatform window;
    for (const Case& c : cases) {
        // The text holds a real newline; the note is expected to keep it as CR LF.
        const std::string args = "add '" + file.string() + "' --text 'Réunion\nsalle 2' --at '" + c.at +
            "' --type " + std::to_string(c.type) + " --count " + std::to_string(c.count);
        const CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << args << ": " << r.err;
        // Output is the new note's 12-character key and a newline.
        ASSERT_EQ(r.out.size(), 13u) << r.out;
        const std::string key = r.out.substr(0, 12);

        NextAlarmInput in;
        int y, mo, d, h, mi;
        ASSERT_EQ(std::sscanf(c.at, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi), 5);
        in.date = DateTime::fromFields(y, mo, d);
        in.hour = h;
        in.minute = mi;
        in.type = c.type;
        in.count = c.count;
        // The expected alarm is worked out in this process from the same input, so the stored
        // alarm must equal what the note window computes.
        const NextAlarmResult expected = NextAlarm(in, window, partTime);

        NotesMap back;
        ASSERT_TRUE(LoadNotesFile(file.string(), back).ok());
        const CAlarm* note = back.find(key);
        ASSERT_TRUE(note) << key;
        EXPECT_EQ(note->m_alarm.toIso(), expected.alarm.toIso()) << args;
        EXPECT_EQ(note->type(), c.type);
        EXPECT_EQ(note->count(), c.count);
        EXPECT_EQ(note->m_text, "Réunion\r\nsalle 2");
    }
    EXPECT_TRUE(window.calls.empty()); // every case had part-time days to go to
}

TEST_F(NotesCli, DeleteRemovesOneNoteAndBadInputLeavesTheFileUntouched)
{
    CliRun r = run("delete '" + file.string() + "' 050312143009");
    EXPECT_EQ(r.status, 0) << r.err;
    NotesMap back;
    ASSERT_TRUE(LoadNotesFile(file.string(), back).ok());
    EXPECT_EQ(back.keys(), std::vector<std::string>{"050312143005"});

    // Each bad case below is checked against this image, so none of them may write to the file,
    // not even partly.
    const std::string before = slurp(file);
    const std::string f = "'" + file.string() + "'";
    const std::string missing = "'" + (dir / "none.dat").string() + "'";
    struct Bad { std::string args, says; };
    // 2026 is not a leap year, April has 30 days, and hour 24 does not exist; 10001 is one past
    // the largest count.
    const Bad cases[] = {
        {"delete " + f + " 050312143009", "no note with the key"},
        {"delete " + missing + " 050312143005", "no such file"},
        {"add " + missing + " --text x", "no such file"},
        {"add " + f + " --text x --at '2026-02-29 10:00'", "existing date"},
        {"add " + f + " --text x --at '2026-04-31 10:00'", "existing date"},
        {"add " + f + " --text x --at '2026-04-30 24:00'", "existing date"},
        {"add " + f + " --text x --at tomorrow", "existing date"},
        {"add " + f + " --text x --type 13", "unknown note type"},
        {"add " + f + " --text x --type -1", "unknown note type"},
        {"add " + f + " --text x --count many", "--count"},
        {"add " + f + " --text x --type 7 --count 10001", "0 to 10000"},
        // Bytes that are not UTF-8 (a Latin-1 "é", a cut sequence) would be stored as U+FFFD.
        {"add " + f + " --text 'caf\xE9'", "UTF-8"},
        {"add " + f + " --text 'caf\xC3'", "UTF-8"},
        {"add " + f + " --at '2026-03-01 10:00'", "needs --text"},
        {"add " + f + " --text", "needs a value"},
        {"add " + f + " --text x --colour red", "unknown option"},
    };
    for (const Bad& c : cases) {
        r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(slurp(file), before) << c.args;
    }
    // A failed add to a missing file must not create it.
    EXPECT_FALSE(fs::exists(dir / "none.dat"));
}

// A file that cannot be read to its end is not bad input but a damaged file: status 1, as
// --help says, with the file named; nothing is changed or exported.
TEST_F(NotesCli, DamagedFileEndsAddDeleteAndExportWithStatusOne)
{
    const std::string image = slurp(file);
    const std::string cut = image.substr(0, image.size() - 10);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << cut;
    const std::string f = "'" + file.string() + "'";
    // All three commands must fail before touching the file: it stays byte for byte the cut image
    // and nothing reaches standard output.
    for (const std::string args : {"add " + f + " --text x", "delete " + f + " 050312143009", "export --ics " + f}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(slurp(file), cut) << args;
    }
    const CliRun help = run("--help");
    // The line break is part of the expected help text, so the wording and its wrap are both
    // fixed.
    EXPECT_NE(help.out.find("add, delete, export: the file is\ndamaged"), std::string::npos) << help.out;
}

// The manual page shows every command the usage shows, and no longer says that the file is
// never changed.
TEST_F(NotesCli, ManualPageNamesEveryCommandOfTheUsage)
{
    const std::string man = ReadWholeFile(fs::path(SABLO_SOURCE_DIR) / "packaging" / "sablo-notes.1");
    ASSERT_FALSE(man.empty());
    // "usage: sablo-notes list ...", "       sablo-notes add ...": the word after the name.
    const std::string usage = run("").err;
    int commands = 0;
    for (size_t at = usage.find("sablo-notes "); at != std::string::npos; at = usage.find("sablo-notes ", at + 1)) {
        // 12 is the length of "sablo-notes ", so start points at the command word.
        const size_t start = at + 12;
        const std::string command = usage.substr(start, usage.find_first_of(" \n", start) - start);
        if (command.rfind("-", 0) == 0)
            continue; // --help
        ++commands;
        EXPECT_NE(man.find(".B sablo-notes " + command), std::string::npos) << command;
    }
    // Six command lines must be found in the usage, and each must have its own entry in the manual
    // page.
    EXPECT_EQ(commands, 6) << usage;
    EXPECT_EQ(man.find("without changing the file"), std::string::npos);
    EXPECT_NE(man.find("0 to 10000"), std::string::npos);
}

TEST_F(NotesCli, TwoProcessesAddingAtOnceKeepEveryNote)
{
    auto loop = [&](const char* who) {
        // In the shell, $0 is the binary and $1 the data file. Each loop adds 200 notes and stops
        // with status 1 at the first failed add.
        return "sh -c 'i=0; while [ $i -lt 200 ]; do \"$0\" add \"$1\" --text \"" + std::string(who) +
            " $i\" >/dev/null || exit 1; i=$((i+1)); done' '" + SABLO_BIN_DIR + "/sablo-notes' '" + file.string() + "'";
    };
    const pid_t a = fork();
    // _exit ends the child without running the parent's exit handlers and static destructors,
    // which it copied in the fork. Its status is 0 only if every add succeeded.
    if (a == 0) _exit(std::system(loop("A").c_str()) == 0 ? 0 : 1);
    const pid_t b = fork();
    if (b == 0) _exit(std::system(loop("B").c_str()) == 0 ? 0 : 1);
    int sa = 0, sb = 0;
    waitpid(a, &sa, 0);
    waitpid(b, &sb, 0);
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    NotesMap back;
    ASSERT_TRUE(LoadNotesFile(file.string(), back).ok());
    // Any note lost while the two processes overwrote each other's changes would show here as
    // fewer than 402.
    EXPECT_EQ(back.size(), 402u); // the two notes of the fixture and 2 x 200
    int fromA = 0;
    for (const auto& [key, note] : back)
        fromA += note.m_text.rfind("A ", 0) == 0;
    EXPECT_EQ(fromA, 200);
}
