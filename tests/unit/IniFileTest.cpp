/*
 * Tests the INI reader and writer that works on raw file bytes, along with the helpers it depends
 * on. An IniFile built from bytes answers case-insensitive lookups and reports whether the file is
 * Windows-1252 or UTF-8. setValue edits those same bytes in place and leaves every other line as
 * it was, so each write case compares the complete byte image afterwards. ProfileTextToInt and
 * CutToChars are checked on their own. Last, a fixture built on a temporary folder checks how
 * WriteFileAtomically and ReadIniBytes behave with real files, links, folders and a FIFO.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// bytes is a std::string so that cases can hold NUL bytes through the s suffix. expected is
// nullopt when the key must be absent, which is different from "" for a key that is present but
// empty.
struct LookupCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(IniFileRead, OddFilesTable)
{
    // From these rows: names are trimmed and matched without case, across both encodings, and an
    // accented letter never matches its plain letter. The first duplicate section or key wins. A
    // section header needs its ']' to open a section. One matching pair of surrounding quotes is
    // removed after trimming. Lines without '=', comment lines and stray bytes are skipped. Values
    // are returned as UTF-8 and keep any NUL bytes.
    const LookupCase cases[] = {
        {"spaces around names and values", "  [ Son ]  \n  Alarme  =  a b.wav  \n", "Son", "Alarme", "a b.wav"},
        {"names without case", "[SON]\nALARME=x\n", "son", "alarme", "x"},
        {"present empty value", "[Son]\nAlarme=\nB=1\n", "Son", "Alarme", ""},
        {"value holding '='", "[S]\nA=b=c\n", "S", "A", "b=c"},
        {"first of duplicate sections", "[Son]\nA=1\n[Other]\n[son]\nA=2\nB=3\n", "Son", "A", "1"},
        {"second duplicate section ignored", "[Son]\nA=1\n[son]\nB=3\n", "Son", "B", std::nullopt},
        {"first of duplicate keys", "[S]\nA=1\na=2\n", "S", "A", "1"},
        {"no trailing line end", "[Son]\nA=last", "Son", "A", "last"},
        {"CR LF", "[Son]\r\nA=1\r\nB=2\r\n", "Son", "A", "1"},
        {"commented key", "[S]\n;A=1\n  ; A=2\nA=3\n", "S", "A", "3"},
        {"garbage lines", "[S]\ngarbage line\n\x01\x02\xFF\nA\n]]]\nB=4\n", "S", "B", "4"},
        {"line without '=' is no key", "[S]\nA\n", "S", "A", std::nullopt},
        {"key before any section", "A=1\n[S]\n", "S", "A", std::nullopt},
        {"header without ']' opens nothing", "[S]\nA=1\n[T\nB=2\n", "T", "B", std::nullopt},
        {"key of another section", "[S]\nA=1\n[T]\nB=2\n", "S", "B", std::nullopt},
        {"double quotes removed", "[S]\nA= \"q v \" \n", "S", "A", "q v "},
        {"single quotes removed", "[S]\nA='x'\n", "S", "A", "x"},
        {"mismatched quotes kept", "[S]\nA=\"x'\n", "S", "A", "\"x'"},
        {"lone quote kept", "[S]\nA=\"\n", "S", "A", "\""},
        {"NUL bytes", "[S]\nA=x\0y\n\0\0\n"s, "S", "A", "x\0y"s},
        {"Windows-1252 section, lookup Fêtes", "[F\xEAtes]\nfetesActives=1\n", "Fêtes", "fetesActives", "1"},
        {"Windows-1252 section, lookup FÊTES", "[F\xEAtes]\nfetesActives=1\n", "FÊTES", "FETESACTIVES", "1"},
        {"UTF-8 section, lookup Fêtes", "[F\xC3\xAAtes]\nfetesActives=1\n", "Fêtes", "fetesActives", "1"},
        {"UTF-8 section, lookup FÊTES", "[F\xC3\xAAtes]\nfetesActives=1\n", "FÊTES", "fetesactives", "1"},
        {"accent is not its plain letter", "[Fetes]\nA=1\n", "Fêtes", "A", std::nullopt},
        {"Windows-1252 value decoded", "[S]\nA=caf\xE9 \x80\n", "S", "A", "café €"},
        {"Windows-1252 key", "[ao\xFBt]\n15=Assomption\n", "AOÛT", "15", "Assomption"},
        {"byte-order mark", "\xEF\xBB\xBF[Son]\nA=\xC3\xA9\n", "Son", "A", "é"},
    };
    for (const auto& c : cases) {
        const IniFile ini(c.bytes);
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << c.name;
    }
}

TEST(IniFileRead, EncodingOfFile)
{
    // Valid multi-byte UTF-8 or a byte-order mark makes the file UTF-8. Any other byte above
    // ASCII, as well as plain ASCII, reads as Cp1252.
    EXPECT_EQ(IniFile("[S]\nA=caf\xE9\n").encoding(), IniFile::Encoding::Cp1252);
    EXPECT_EQ(IniFile("[S]\nA=caf\xC3\xA9\n").encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(IniFile("[S]\nA=plain\n").encoding(), IniFile::Encoding::Cp1252);
    EXPECT_EQ(IniFile("\xEF\xBB\xBF[S]\n").encoding(), IniFile::Encoding::Utf8);
}

TEST(IniFileRead, HugeLineAndManySections)
{
    // A 10 MiB value (10u << 20 = 10485760 bytes), 50000 closed headers and a million unclosed
    // ones. Key A after the long line must still be found, and so must T's last key even though it
    // has no line end. A section name equal to the long value matches nothing.
    std::string bytes = "[S]\nLong=" + std::string(10u << 20, 'v') + "\nA=1\n";
    for (int i = 0; i < 50000; ++i) bytes += "[s" + std::to_string(i) + "]\n";
    for (int i = 0; i < 1000000; ++i) bytes += "[x\n";  // headers never closed
    bytes += "[T]\nB=2";
    const IniFile ini(std::move(bytes));
    EXPECT_EQ(ini.value("S", "A"), "1");
    EXPECT_EQ(ini.value("S", "Long")->size(), 10u << 20);
    EXPECT_EQ(ini.value("T", "B"), "2");
    EXPECT_EQ(ini.value(std::string(10u << 20, 'v'), "A"), std::nullopt);
}

TEST(ProfileTextToInt, LeadingDecimalNumber)
{
    // Leading blanks are skipped, then an optional sign, then digits up to the first non-digit.
    // Hex prefixes are not read ("0x10" gives 0), a blank after the sign gives 0, and out-of-range
    // values clamp to INT_MAX or INT_MIN.
    const struct { const char* text; int expected; } cases[] = {
        {"12abc", 12}, {"  7", 7}, {"-3", -3}, {"+4", 4}, {"007", 7}, {"abc", 0}, {"", 0}, {"-", 0},
        {"0x10", 0}, {"1.9", 1}, {"14811135", 14811135}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX}, {"-99999999999999999999999", INT_MIN}, {"- 5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ProfileTextToInt(c.text), c.expected) << c.text;
}

TEST(CutToChars, CountsCharactersAndKeepsAccentsWhole)
{
    // The limit counts characters, not bytes: 300 two-byte "é" (600 bytes) cut to 255 keep 510
    // bytes.
    std::string e300;
    for (int i = 0; i < 300; ++i) e300 += "é";
    std::string e255;
    for (int i = 0; i < 255; ++i) e255 += "é";
    EXPECT_EQ(CutToChars(e300, 255), e255);
    EXPECT_EQ(CutToChars("short", 255), "short");
    // Decomposed accent (e + U+0301) straddling the cut: the letter goes too.
    const std::string decomposed = std::string(254, 'a') + "e\xCC\x81" + "b";
    EXPECT_EQ(CutToChars(decomposed, 255), std::string(254, 'a'));
    EXPECT_EQ(CutToChars(decomposed, 256), std::string(254, 'a') + "e\xCC\x81");
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(IniFileWrite, KeepsTheRestOfTheFile)
{
    // From these rows: a replaced value keeps everything up to and including the '=' and the
    // spaces after it, so the key keeps its spelling. A new key goes right after the section's
    // last key, ahead of blank lines or comments that introduce the next section, and takes the
    // file's line end. A missing final line end is added. An unknown section is appended at the
    // end of the file.
    const WriteCase cases[] = {
        {"value replaced in place", "; top\n[Son]\nA = 1 \nZ=9\n[Other]\nA=5\n", "Son", "A", "0",
         "; top\n[Son]\nA = 0\nZ=9\n[Other]\nA=5\n"},
        {"key found without case keeps its spelling", "[SON]\nALARME=x\n", "son", "alarme", "y",
         "[SON]\nALARME=y\n"},
        {"new key after the last key, CR LF kept", "[Son]\r\nA=1\r\n\r\n[B]\r\nC=2\r\n", "Son", "N", "5",
         "[Son]\r\nA=1\r\nN=5\r\n\r\n[B]\r\nC=2\r\n"},
        {"comment before next section stays there", "[S]\nA=1\n; about T\n[T]\n", "S", "B", "2",
         "[S]\nA=1\nB=2\n; about T\n[T]\n"},
        {"empty section", "[S]\n[T]\nx=1\n", "S", "A", "1", "[S]\nA=1\n[T]\nx=1\n"},
        {"header last, no line end", "[S]", "S", "A", "1", "[S]\nA=1\n"},
        {"key last, no line end", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2\n"},
        {"new section at the end", "[Son]\nA=1", "Multi", "X", "1", "[Son]\nA=1\n[Multi]\nX=1\n"},
        {"new section, CR LF file", "[Son]\r\nA=1\r\n", "Multi", "X", "1", "[Son]\r\nA=1\r\n[Multi]\r\nX=1\r\n"},
        {"new file", "", "Son", "A", "1", "[Son]\nA=1\n"},
        {"first of duplicate sections", "[S]\nA=1\n[S]\nA=2\n", "s", "A", "3", "[S]\nA=3\n[S]\nA=2\n"},
        {"Windows-1252 file stays so", "[F\xEAtes]\r\nx=1\r\n", "Fêtes", "heureFete", "é",
         "[F\xEAtes]\r\nx=1\r\nheureFete=\xE9\r\n"},
        {"ASCII file takes Windows-1252", "[S]\n", "Fêtes", "a", "€", "[S]\n[F\xEAtes]\na=\x80\n"},
        {"UTF-8 file stays so", "[F\xC3\xAAtes]\nx=1\n", "Fêtes", "y", "é", "[F\xC3\xAAtes]\nx=1\ny=\xC3\xA9\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\nA=\xC3\xA9\n", "S", "A", "è", "\xEF\xBB\xBF[S]\nA=\xC3\xA8\n"},
        {"no Windows-1252 byte: file becomes UTF-8", "[S]\r\nA=caf\xE9\r\n", "S", "B", "中",
         "[S]\r\nA=caf\xC3\xA9\r\nB=\xE4\xB8\xAD\r\n"},
        {"Windows-1252 bytes that would read as UTF-8: file becomes UTF-8", "[S]\nA=1\n", "S", "B", "Ã©",
         "[S]\nA=1\nB=\xC3\x83\xC2\xA9\n"},
        {"binary garbage around", "\x01\xFF\n[S]\n\x02=\n", "S", "A", "1", "\x01\xFF\n[S]\n\x02=\nA=1\n"},
    };
    // Encoding rows: the file keeps its encoding, an ASCII file writes Windows-1252, and a value
    // that Windows-1252 cannot hold, or whose Windows-1252 bytes would read as UTF-8, turns the
    // whole file into UTF-8, recoding the bytes already there.
    for (const auto& c : cases) {
        IniFile ini(c.before);
        ASSERT_TRUE(ini.setValue(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ini.bytes(), c.after) << c.name;
        // Reading back through value must return exactly what setValue wrote, so editing and
        // lookup agree on where the key lives.
        EXPECT_EQ(ini.value(c.section, c.key), c.value) << c.name;
    }
}

TEST(IniFileWrite, RefusesTextsThatWouldBreakTheFile)
{
    // Refused: line breaks or NUL in a value, '=' in a key, a key starting with ';' or '[', a
    // blank key, ']' in a section name, an empty section name, and a value that is not valid
    // UTF-8. Each refusal must leave the bytes untouched.
    const struct { const char* section; std::string key; std::string value; } bad[] = {
        {"S", "A", "1\n[Multi]\nX=1"}, {"S", "A", "x\ry"}, {"S", "A", "x\0y"s}, {"S", "A=B", "1"},
        {"S", ";A", "1"}, {"S", "[A", "1"}, {"S", " ", "1"}, {"S]", "A", "1"}, {"", "A", "1"},
        {"S", "A", "\xFF"},
    };
    for (const auto& b : bad) {
        IniFile ini("[S]\nA=0\n");
        EXPECT_FALSE(ini.setValue(b.section, b.key, b.value)) << b.key << " / " << b.value;
        EXPECT_EQ(ini.bytes(), "[S]\nA=0\n");
    }
}

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before it runs, so the tests never work in an empty
        // path.
        ASSERT_FALSE(m_temp.path().empty());
        dir = m_temp.path();
    }
    static std::string slurp(const fs::path& p) { return ReadWholeFile(p); }
    TempFolder m_temp;
    fs::path dir;
};

TEST_F(IniFiles, AtomicWriteCreatesFolderKeepsModeAndLeavesNoTemporary)
{
    // createFolder makes the missing sub and deeper folders; the later write without it relies on
    // them existing.
    const fs::path file = dir / "sub" / "deeper" / "Sablo.ini";
    ASSERT_TRUE(WriteFileAtomically(file.string(), "[S]\nA=1\n", {.createFolder = true}).ok());
    EXPECT_EQ(slurp(file), "[S]\nA=1\n");

    // The file mode is set to 0640 before the rewrite; the rewrite must keep that mode and leave
    // exactly one entry in the folder, so no temporary file remains.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file.string(), "[S]\nA=2\n").ok());
    EXPECT_EQ(slurp(file), "[S]\nA=2\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(IniFiles, AtomicWriteGoesThroughSymbolicLink)
{
    const fs::path real = dir / "real.ini";
    const fs::path link = dir / "Sablo.ini";
    ASSERT_TRUE(WriteFileAtomically(real.string(), "old").ok());
    // Writing through the link must update the target and leave the link as a link rather than
    // replacing it with a plain file.
    fs::create_symlink(real, link);
    ASSERT_TRUE(WriteFileAtomically(link.string(), "new").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real), "new");
}

TEST_F(IniFiles, ReadsOnlyRegularFilesOfSaneSize)
{
    // Both an absent file and an absent parent folder count as Missing; a folder itself counts as
    // Unreadable.
    EXPECT_EQ(ReadIniBytes((dir / "none.ini").string()).status, IniLoad::Missing);
    EXPECT_EQ(ReadIniBytes((dir / "none" / "x.ini").string()).status, IniLoad::Missing);
    EXPECT_EQ(ReadIniBytes(dir.string()).status, IniLoad::Unreadable);

    const fs::path fifo = dir / "fifo.ini";  // opening it for reading must not wait for a writer
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadIniBytes(fifo.string()).status, IniLoad::Unreadable);

    const fs::path big = dir / "big.ini";
    { std::ofstream(big) << "[S]\n"; }
    // One byte over kMaxFileSize is refused as a whole: the result is Unreadable with no partial
    // bytes.
    fs::resize_file(big, IniFile::kMaxFileSize + 1);
    const IniRead r = ReadIniBytes(big.string());
    EXPECT_EQ(r.status, IniLoad::Unreadable);
    EXPECT_TRUE(r.bytes.empty());

    const fs::path ok = dir / "ok.ini";
    { std::ofstream(ok, std::ios::binary) << "[S]\r\nA=\xE9"; }
    const IniRead good = ReadIniBytes(ok.string());
    EXPECT_EQ(good.status, IniLoad::Ok);
    EXPECT_EQ(good.bytes, "[S]\r\nA=\xE9");
    EXPECT_EQ(good.stamp.size, 8u);
}

} // namespace
