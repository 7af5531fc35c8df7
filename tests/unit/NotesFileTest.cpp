/*
 * Checks the notes file format and its disk handling against byte images built by hand. An image
 * is a count, then per note a key, a text, a 12-byte block, a copy of the key and a 20-byte block.
 * Strings are narrow in Windows-1252, or wide in UTF-16 behind a marker. hex, exampleNote and
 * oneNote build the expected images and maps that SerializeNotes, ReadNotes, LoadNotesFile and
 * WriteNotesFile are compared with. Disk tests use DiskFixture's folder and file, and make chosen
 * steps of a save fail through SetFileWriteFaultHook, clearing the hook after the save under test.
 */
#include "notes/NotesFile.h"

#include "platform/Cp1252.h"
#include "res/Strings.h"

#include "DiskFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Turns pairs of hex digits into bytes and skips spaces, so "0C 30" gives 0x0C and 0x30; each
// group needs an even number of digits, or a digit would be paired with the next character.
std::string hex(const char* text)
{
    std::string out;
    for (const char* p = text; *p;) {
        if (*p == ' ') { ++p; continue; }
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return out;
}

// The daily note "Appeler le garage" of 13 March 2005 09:00.
const std::string kExampleFile = hex(
    "0100 0C 303530333132313433303035 11 417070656C6572206C6520676172616765"
    "00000000 000000000CC3E240 0C 303530333132313433303035 C8000000 96000000 C2020000 55020000 03000000");

// The note stored in kExampleFile; passing another key gives a note that differs only in its key
// and the record's copy of it.
CAlarm exampleNote(const std::string& key = "050312143005")
{
    CAlarm a;
    a.m_text = "Appeler le garage";
    a.m_alarm = DateTime(38424.375);
    a.m_key = key;
    a.m_rect = {200, 150, 706, 597};
    a.m_typeCount = 3;
    return a;
}

// A map holding only exampleNote under key, with its text replaced, so its image differs from
// kExampleFile only in those strings.
NotesMap oneNote(const std::string& text, const std::string& key = "050312143005")
{
    NotesMap map;
    map[key] = exampleNote(key);
    map[key].m_text = text;
    return map;
}

using NotesFileDisk = DiskFixture;

} // namespace

TEST(NotesFile, WorkedExampleBothWays)
{
    // 78 = 2 for the count + 13 for the key + 18 for the text + 12 + 13 for the key copy + 20.
    ASSERT_EQ(kExampleFile.size(), 78u);
    EXPECT_EQ(SerializeNotes(oneNote("Appeler le garage")), kExampleFile);

    NotesMap map;
    const LoadResult r = ReadNotes(kExampleFile, map);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.notesRead, 1u);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(*map.find("050312143005"), exampleNote());
    // type() of the read note is 3, the m_typeCount that exampleNote sets.
    EXPECT_EQ(map.find("050312143005")->type(), 3);

    // An empty map is written as a zero count alone, and reading that gives no notes and no error.
    NotesMap empty;
    EXPECT_EQ(SerializeNotes(empty), std::string("\0\0", 2));
    EXPECT_TRUE(ReadNotes(std::string("\0\0", 2), empty).ok());
    EXPECT_TRUE(empty.empty());
}

TEST(NotesFile, StringLengthForms)
{
    // Below 255 a length takes one byte; from 255 an FF byte leads a little-endian 16-bit length,
    // which stops at 65533; 65534 (0xFFFE) already takes FFFF and a 32-bit length.
    struct Case { size_t length; const char* lengthBytes; } cases[] = {
        {0, "00"}, {254, "FE"}, {255, "FF FF00"}, {65533, "FF FDFF"}, {65534, "FF FFFF FEFF0000"},
        {70000, "FF FFFF 70110100"},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        const std::string image = SerializeNotes(oneNote(text));
        const std::string prefix = hex(c.lengthBytes);
        // Offset 15 is where the text's length starts: 2 count bytes, then the key's 1-byte length
        // and 12 bytes.
        EXPECT_EQ(image.substr(15, prefix.size()), prefix) << c.length;
        // The 78-byte example less its 17-byte text and 1-byte length, plus this prefix and text;
        // for 255 that is 60 + 3 + 255 = 318.
        EXPECT_EQ(image.size(), 78 - 17 - 1 + prefix.size() + c.length) << c.length;
        NotesMap back;
        EXPECT_TRUE(ReadNotes(image, back).ok()) << c.length;
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back.find("050312143005")->m_text, text) << c.length;
    }
}

TEST(NotesFile, NarrowWindows1252AndWideForms)
{
    // Every character exists in Windows-1252: written narrow, byte for byte.
    const std::string french = "R\xC3\xA9union \xC3\xA0 9 h \xE2\x82\xAC";      // "Réunion à 9 h €"
    // 15 characters become 15 bytes behind the length 0F, é as E9, à as E0 and € as 80.
    std::string image = SerializeNotes(oneNote(french));
    EXPECT_EQ(image.substr(15, 16), hex("0F 52E9756E696F6E20E0203920682080"));

    // An arrow and an emoji are not in Windows-1252: the wide form keeps them.
    const std::string other = "Train \xE2\x86\x92 Lyon \xF0\x9F\x9A\x86";       // "Train → Lyon 🚆"
    // Wide form: the FFFEFF marker, a length in UTF-16 units (15, the emoji taking a surrogate
    // pair), then 30 bytes of UTF-16LE.
    image = SerializeNotes(oneNote(other));
    EXPECT_EQ(image.substr(15, 4 + 30),
              hex("FFFEFF 0F 5400720061006900 6E002000 9221 2000 4C00 79006F006E002000 3DD8 86DE"));
    NotesMap back;
    ASSERT_TRUE(ReadNotes(image, back).ok());
    EXPECT_EQ(back.find("050312143005")->m_text, other);

    // A wide string with a three-byte second length (300 units).
    std::string wide = hex("0100 01 6B FFFEFF FF2C01");
    for (int i = 0; i < 300; ++i)
        wide += hex("E900");
    // Zero-filled fixed blocks around the key copy "k" complete the one record.
    wide += std::string(12, '\0') + hex("01 6B") + std::string(20, '\0');
    back.clear();
    ASSERT_TRUE(ReadNotes(wide, back).ok());
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(back.find("k")->m_text, expected);
}

TEST(NotesFile, EveryWindows1252ByteRoundTripsAtEveryPosition)
{
    // Random bytes of every value, in texts of every length around the block
    // sizes a decoder or an encoder may work in, and in keys whose copy in the
    // record differs from the key or equals it: read, then written back to the
    // same bytes, the record's copy of the key made equal to the key.
    std::mt19937 rng(7);
    // Each byte is 0x80 or above with probability highPercent, so the cases run from plain ASCII
    // to high bytes only.
    auto randomBytes = [&rng](size_t n, int highPercent) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(int(rng() % 100) < highPercent ? 0x80 + rng() % 128 : rng() % 128);
        return s;
    };
    // Writes a narrow string as the format does; no test length reaches 0xFFFF, so the 16-bit form
    // is the only escape needed.
    auto narrow = [](const std::string& bytes) {
        std::string out;
        if (bytes.size() < 0xFF)
            out += static_cast<char>(bytes.size());
        else
            out += hex("FF") + static_cast<char>(bytes.size() & 0xFF) + static_cast<char>(bytes.size() >> 8);
        return out + bytes;
    };
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n)
        lengths.push_back(n);
    // 0 to 70 covers short blocks; 254 and 255 straddle the one-byte length limit.
    lengths.insert(lengths.end(), {254, 255, 1000, 4099});
    for (int highPercent : {0, 3, 30, 100}) {
        for (size_t n : lengths) {
            // A key of n % 20 bytes, empty when n is a multiple of 20.
            const std::string key = randomBytes(n % 20, highPercent);
            const std::string text = randomBytes(n, highPercent);
            // Every third case stores the key itself in the record; the others a different random
            // key.
            const std::string recordKey = n % 3 == 0 ? key : randomBytes(n % 20, highPercent);
            const std::string image = hex("0100") + narrow(key) + narrow(text) + std::string(12, '\x01') +
                narrow(recordKey) + std::string(20, '\x02');
            NotesMap map;
            ASSERT_TRUE(ReadNotes(image, map).ok()) << n;
            // Map keys are UTF-8, so the narrow key is looked up through Cp1252ToUtf8.
            const CAlarm* note = map.find(Cp1252ToUtf8(key));
            ASSERT_NE(note, nullptr) << n;
            EXPECT_EQ(note->m_text, Cp1252ToUtf8(text)) << highPercent << " " << n;
            // The record's own copy of the key is taken from the key it is stored under.
            EXPECT_EQ(note->m_key, Cp1252ToUtf8(key)) << highPercent << " " << n;
            // The image expected back: the same bytes with the record's key copy equal to the key.
            const std::string written = hex("0100") + narrow(key) + narrow(text) + std::string(12, '\x01') +
                narrow(key) + std::string(20, '\x02');
            EXPECT_EQ(SerializeNotes(map), written) << highPercent << " " << n;
        }
    }
}

TEST(NotesFile, DuplicateKeyKeepsLastRecordAndTailIsIgnored)
{
    // substr(2) drops each image's count, leaving bare entries that share one key.
    const std::string first = SerializeNotes(oneNote("first")).substr(2);
    const std::string second = SerializeNotes(oneNote("second")).substr(2);
    NotesMap map;
    // The count of 2 means the bytes after the second entry are never read.
    const LoadResult r = ReadNotes(hex("0200") + first + second + "older tail \xFF\xFF", map);
    EXPECT_TRUE(r.ok());
    // notesRead counts entries read (2); the map keeps one note, the second having replaced the
    // first.
    EXPECT_EQ(r.notesRead, 2u);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find("050312143005")->m_text, "second");
}

TEST(NotesFile, ManyNotesRoundTripInOrder)
{
    NotesMap map;
    for (int i = 0; i < 70000; ++i) {
        // Keys 7 apart are distinct 12-digit numbers, and m_typeCount = i makes each note
        // different.
        const std::string key = std::to_string(300000000000LL + i * 7);
        map[key] = exampleNote(key);
        map[key].m_typeCount = i;
    }
    const std::string image = SerializeNotes(map);
    // The count uses the same escapes as lengths: 70000 takes FF FFFF and then the 32-bit
    // 0x00011170.
    EXPECT_EQ(image.substr(0, 6), hex("FFFF 70110100"));
    NotesMap back;
    ASSERT_TRUE(ReadNotes(image, back).ok());
    EXPECT_EQ(back.keys().size(), 70000u);
    // Loading puts each record at the head of its chain: each bucket comes back reversed,
    // and writing that again gives the first order back.
    NotesMap again;
    ASSERT_TRUE(ReadNotes(SerializeNotes(back), again).ok());
    // Compares key order, which one round trip alone would not keep.
    EXPECT_EQ(again.keys(), map.keys());
    EXPECT_EQ(*again.find("300000000007"), *map.find("300000000007"));
}

TEST(NotesFile, DamagedImagesStopWithTheRightErrorAndKeepEarlierNotes)
{
    // Two 76-byte entries: 050312143009 (bucket 3) at byte 2, 050312143005 (bucket 16) at byte 78.
    NotesMap two;
    two["050312143005"] = exampleNote("050312143005");
    two["050312143009"] = exampleNote("050312143009");
    const std::string good = SerializeNotes(two);
    ASSERT_EQ(good.size(), 154u);
    std::string countThree = good;
    // Claims a third entry that the image does not hold.
    countThree[0] = 3;

    // The offset is where the field that could not be read whole begins; e.g. 40 bytes end inside
    // the first 12-byte block at 33, whose first 4 bytes read and the next field, at 37, fails;
    // with 153 bytes the second entry's last 4-byte field starts at 150 and lacks a byte.
    struct Case { const char* name; std::string bytes; int messageId; uint64_t offset; size_t notes; } cases[] = {
        {"empty file", "", kMsgFileEndReached, 0, 0},
        {"half a count", good.substr(0, 1), kMsgFileEndReached, 0, 0},
        {"count only", good.substr(0, 2), kMsgFileEndReached, 2, 0},
        {"inside the first key", good.substr(0, 10), kMsgFileEndReached, 2, 0},
        {"inside the first alarm", good.substr(0, 40), kMsgFileEndReached, 37, 0},
        {"after the first entry", good.substr(0, 78), kMsgFileEndReached, 78, 1},
        {"last byte missing", good.substr(0, 153), kMsgFileEndReached, 150, 1},
        {"count larger than the entries", countThree, kMsgFileEndReached, 154, 2},
        {"four billion notes in ten bytes", hex("FFFF FFFFFFFF 01 78 00 00"), kMsgFileEndReached, 9, 0},
        {"string length past the end", hex("0100 01 6B FF FFFF 00000010 4142"), kMsgFileEndReached, 4, 0},
        {"huge wide length", hex("0100 FFFEFF FFFFFF FFFFFFFF 4100"), kMsgFileEndReached, 2, 0},
        {"wide marker inside a wide length", hex("0100 FFFEFF FFFEFF 01 4100"), kMsgBadFormat, 5, 0},
    };
    // A huge count or length fails only where the bytes run out: 0xFFFFFFFF notes stop at 9, after
    // the first entry's key "x" and empty text, and lengths past the end fail at the string's
    // start.
    for (const auto& c : cases) {
        NotesMap map;
        const LoadResult r = ReadNotes(c.bytes, map);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.messageId, c.messageId) << c.name;
        EXPECT_EQ(r.offset, c.offset) << c.name;
        EXPECT_EQ(r.notesRead, c.notes) << c.name;
        EXPECT_EQ(map.size(), c.notes) << c.name;
        if (c.notes > 0) {
            // The only entry read before any failure here is 050312143009, the first one written.
            EXPECT_EQ(*map.find("050312143009"), exampleNote("050312143009")) << c.name;
        }
        // The detail text must name the same offset as r.offset.
        EXPECT_NE(r.detail.find("byte " + std::to_string(c.offset)), std::string::npos) << c.name << ": " << r.detail;
    }
}

TEST_F(NotesFileDisk, LoadReportsMissingUnreadableAndDamagedFiles)
{
    NotesMap map;
    // No file exists yet: that is its own status, with no message to show.
    LoadResult r = LoadNotesFile(file.string(), map);
    EXPECT_EQ(r.status, LoadResult::Missing);
    EXPECT_EQ(r.messageId, 0);
    EXPECT_EQ(LoadErrorMessage(r, file.string()), "");

    r = LoadNotesFile(dir.string(), map);               // a folder cannot be read as a file
    EXPECT_EQ(r.status, LoadResult::CannotRead);
    EXPECT_EQ(r.messageId, kMsgFileGeneric);

    // 50 bytes stop at 45, where the key copy needs 13 bytes and 5 remain.
    WriteWholeFile(file, kExampleFile.substr(0, 50));
    r = LoadNotesFile(file.string(), map);
    EXPECT_EQ(r.messageId, kMsgFileEndReached);
    EXPECT_EQ(r.offset, 45u);
    const std::string message = LoadErrorMessage(r, file.string());
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // With no resource string for the id the message falls back to a text holding the offset;
    // otherwise it is that string formatted with the path.
    if (LoadString(kMsgFileEndReached).empty())
        EXPECT_NE(message.find("byte 45"), std::string::npos) << message;
    else
        EXPECT_EQ(message, FormatString(kMsgFileEndReached, file.string()));

    // Bytes after the counted entries are ignored on disk as well.
    WriteWholeFile(file, kExampleFile + "tail");
    r = LoadNotesFile(file.string(), map);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(*map.find("050312143005"), exampleNote());
}

TEST_F(NotesFileDisk, FileOfUnknownSizeIsReadWhole)
{
    // A pipe gives no size: its bytes arrive in pieces into a buffer that grows.
    NotesMap map;
    for (int i = 0; i < 2000; ++i) {
        const std::string key = std::to_string(300000000000LL + i);
        map[key] = exampleNote(key);
        map[key].m_text = "Note " + std::to_string(i) + std::string(100, 'x') + " \xC3\xA9t\xC3\xA9";
    }
    const std::string image = SerializeNotes(map);
    ASSERT_GT(image.size(), 200000u);
    // The path becomes a FIFO, so it has no size and reading waits for the writer thread.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // A reader stopping early must fail the test, not kill it.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    // The writer runs on its own thread, since a pipe holds far less than these 200 kB and writing
    // first would block.
    std::thread writer([&] { WriteWholeFile(file, image); });
    NotesMap back;
    const LoadResult r = LoadNotesFile(file.string(), back);
    writer.join();
    // The handler is put back only after join, when no more writes can happen.
    std::signal(SIGPIPE, oldPipeHandler);
    ASSERT_TRUE(r.ok()) << r.detail;
    ASSERT_EQ(back.size(), map.size());
    for (const auto& [key, note] : map)
        ASSERT_EQ(*back.find(key), note) << key;
}

TEST_F(NotesFileDisk, WriteCreatesReplacesAndKeepsPermissions)
{
    const NotesMap map = oneNote("Appeler le garage");
    // ExistingOnly does not create a missing file.
    EXPECT_EQ(WriteNotesFile(map, file.string(), OpenMode::ExistingOnly).status, WriteResult::CannotOpen);
    EXPECT_FALSE(fs::exists(file));

    WriteResult w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
    ASSERT_TRUE(w.ok()) << w.detail;
    // A newly created file is not written in place; inPlace comes from the fallback tested later.
    EXPECT_FALSE(w.inPlace);
    EXPECT_EQ(ReadWholeFile(file), kExampleFile);

    WriteWholeFile(file, std::string(500, 'x'));            // a longer older file
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The 500-byte older file is replaced whole, not overwritten at its start, and its 0640 mode
    // is kept.
    w = WriteNotesFile(map, file.string(), OpenMode::ExistingOnly);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_EQ(ReadWholeFile(file), kExampleFile);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary file is left beside Sablo.dat.
    EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"});

    // Through a symbolic link the target is replaced and the link stays.
    const fs::path link = dir / "link.dat";
    fs::create_symlink(file, link);
    w = WriteNotesFile(oneNote("other"), link.string(), OpenMode::ExistingOnly);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(file), SerializeNotes(oneNote("other")));
}

namespace {
const char* g_failingCall = nullptr;
int g_failingErrno = 0;
// g_failingCall names one call, or several separated by commas.
int failNamedCall(const char* call)
{
    const std::string list = std::string(",") + g_failingCall + ",";
    return list.find(std::string(",") + call + ",") != std::string::npos ? g_failingErrno : 0;
}
} // namespace

TEST_F(NotesFileDisk, FailedWriteLeavesTheOldFileWhole)
{
    const std::string old = SerializeNotes(oneNote("old note"));
    const NotesMap map = oneNote(std::string(5000, 'n'));
    struct Case { const char* call; int err; } cases[] = {
        {"create", ENOSPC}, {"write", ENOSPC}, {"fsync", EIO}, {"rename", EIO},
    };
    // Each case restores the old file, then makes one step of the save fail with its errno.
    for (const auto& c : cases) {
        WriteWholeFile(file, old);
        g_failingCall = c.call;
        g_failingErrno = c.err;
        SetFileWriteFaultHook(failNamedCall);
        const WriteResult w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
        SetFileWriteFaultHook(nullptr);
        EXPECT_EQ(w.status, WriteResult::WriteFailed) << c.call;
        EXPECT_EQ(w.error, c.err) << c.call;
        // Whichever step fails, the old bytes stay and no temporary file is left.
        EXPECT_EQ(ReadWholeFile(file), old) << c.call;
        EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"}) << c.call;
    }

    // A real short write: the file size limit makes write() fail with EFBIG.
    WriteWholeFile(file, old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; ignored, write() fails
    // with EFBIG instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1000 bytes is below the 5000-byte text, so the new image cannot be written whole.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
    // The limit and handler are put back before the checks, so a failed expectation leaves neither
    // set.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(w.status, WriteResult::WriteFailed);
    EXPECT_EQ(w.error, EFBIG);
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"});
}

TEST_F(NotesFileDisk, ReadOnlyFolderFallsBackToWritingInPlace)
{
    WriteWholeFile(file, std::string(500, 'x'));
    const NotesMap map = oneNote("Appeler le garage");
    const bool root = geteuid() == 0; // permissions do not stop root: simulate the refusal
    if (root) {
        g_failingCall = "create";
        g_failingErrno = EACCES;
        SetFileWriteFaultHook(failNamedCall);
    } else {
        // Read and execute only: files in the folder can be opened, but no new one can be created.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    WriteResult w = WriteNotesFile(map, file.string(), OpenMode::ExistingOnly);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_TRUE(w.inPlace);
    EXPECT_EQ(ReadWholeFile(file), kExampleFile);           // truncated to the new image

    // Neither a new file nor the old one can be opened: nothing is written.
    fs::remove(file);
    // Names both the create and the in-place open, so no way of opening a file remains.
    g_failingCall = "create,open-in-place";
    w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
    EXPECT_EQ(w.status, WriteResult::CannotOpen);
    // A save that cannot open anything creates nothing.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(NotesFileDisk, DamagedFileIsCopiedAsideUnderATimestampedName)
{
    const std::time_t now = 1797082205; // 2026-12-12 14:30:05 in Paris
    // The timestamp in the name is local time, so the zone is fixed for the expected names.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    const std::string damaged = kExampleFile.substr(0, 40);
    WriteWholeFile(file, damaged);
    const std::string first = KeepDamagedFileAside(file.string(), now);
    EXPECT_EQ(first, (dir / "Sablo.dat.damaged-20261212-143005").string());
    // The same second again: a -2 suffix is added instead of overwriting the first copy.
    const std::string second = KeepDamagedFileAside(file.string(), now);
    EXPECT_EQ(second, (dir / "Sablo.dat.damaged-20261212-143005-2").string());
    EXPECT_EQ(ReadWholeFile(first), damaged);
    EXPECT_EQ(ReadWholeFile(second), damaged);
    // The damaged file is copied aside, not moved.
    EXPECT_EQ(ReadWholeFile(file), damaged);
    // A missing file gives an empty name.
    EXPECT_EQ(KeepDamagedFileAside((dir / "none.dat").string(), now), "");
}

namespace {
int g_writeCalls = 0;
// Fails only the second "write" call, so part of the image is already written when the save fails.
int failSecondWrite(const char* call)
{
    return std::string(call) == "write" && ++g_writeCalls == 2 ? ENOSPC : 0;
}
} // namespace

TEST_F(NotesFileDisk, LargeMapsAndLongTextsAreWrittenWhole)
{
    // Several hundred kilobytes of notes, a long French text (narrow: 200,000
    // bytes for 300,000 bytes of UTF-8) and a long text only the wide form holds.
    NotesMap map;
    // Texts of 150 to 246 x's add up to several hundred kilobytes, enough for a save to make the
    // two write calls failSecondWrite needs.
    for (int i = 0; i < 3000; ++i) {
        const std::string key = std::to_string(300000000000LL + i * 13);
        map[key] = exampleNote(key);
        map[key].m_text = "Note " + std::to_string(i) + std::string(150 + i % 97, 'x') + " \xC3\xA9t\xC3\xA9";
    }
    std::string french;
    // Each é takes one narrow byte: 100,000 pairs are 200,000 bytes, 0x30D40, past the 16-bit
    // form.
    for (int i = 0; i < 100000; ++i)
        french += "\xC3\xA9" "a";
    std::string arrows;
    // 70000 UTF-16 units, too many for the wide 16-bit length.
    for (int i = 0; i < 70000; ++i)
        arrows += "\xE2\x86\x92";                                   // "→", not in Windows-1252
    map["050312143005"] = exampleNote();
    map["050312143005"].m_text = french;
    map["050312143009"] = exampleNote("050312143009");
    map["050312143009"].m_text = arrows;

    const std::string image = SerializeNotes(map);
    NotesMap back;
    ASSERT_TRUE(ReadNotes(image, back).ok());
    ASSERT_EQ(back.size(), map.size());
    for (const auto& [key, note] : map)
        ASSERT_EQ(*back.find(key), note) << key;
    EXPECT_EQ(SerializeNotes(oneNote(french)).substr(15, 7), hex("FF FFFF 400D0300"));
    EXPECT_EQ(SerializeNotes(oneNote(arrows)).substr(15, 10), hex("FFFEFF FF FFFF 70110100"));

    WriteResult w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_EQ(ReadWholeFile(file), image);

    // Rewritten in place over a longer file: same bytes, the old tail cut off.
    WriteWholeFile(file, image + std::string(100000, 'z'));
    // Refusing the create forces the in-place path.
    g_failingCall = "create";
    g_failingErrno = EACCES;
    SetFileWriteFaultHook(failNamedCall);
    w = WriteNotesFile(map, file.string(), OpenMode::ExistingOnly);
    SetFileWriteFaultHook(nullptr);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_TRUE(w.inPlace);
    EXPECT_EQ(ReadWholeFile(file), image);

    // A failure after part of the file is written leaves the old file whole.
    const std::string old = SerializeNotes(oneNote("old note"));
    WriteWholeFile(file, old);
    g_writeCalls = 0;
    SetFileWriteFaultHook(failSecondWrite);
    w = WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
    SetFileWriteFaultHook(nullptr);
    EXPECT_EQ(w.status, WriteResult::WriteFailed);
    EXPECT_EQ(w.error, ENOSPC);
    // At least two write calls show the failure came after some bytes were written.
    EXPECT_GE(g_writeCalls, 2);
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"});
}

TEST_F(NotesFileDisk, SavesKilledMidwayLeaveALoadableFileAndNoLitterAfterTheNextSave)
{
    NotesMap map;
    for (int i = 0; i < 2000; ++i) {
        const std::string key = std::to_string(300000000000LL + i);
        map[key] = exampleNote(key);
        map[key].m_text = std::string(1000, static_cast<char>('a' + i % 26));
    }
    std::mt19937 rng(12345);
    int killedMidSave = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The child saves the same map until it is killed, after a random 2 to 22 ms, so kills
        // fall at different points of a save.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a test that stops early
            for (;;)
                (void)WriteNotesFile(map, file.string(), OpenMode::CreateIfMissing);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        // The child is reaped before the folder is read, so it can change nothing afterwards.
        ASSERT_EQ(waitpid(child, nullptr, 0), child);

        // At most the one save that was cut short has left its file: each save
        // removes what the earlier ones left.
        const std::set<std::string> left = names();
        // Every name but Sablo.dat counts as litter from a cut-short save.
        const size_t litter = left.size() - std::count(left.begin(), left.end(), "Sablo.dat");
        EXPECT_LE(litter, 1u);
        killedMidSave += litter > 0;
        if (fs::exists(file)) { // whole, old or new
            NotesMap back;
            const LoadResult r = LoadNotesFile(file.string(), back);
            EXPECT_TRUE(r.ok()) << r.detail;
            // Every save writes the same 2000 notes, so whichever whole file is there loads them
            // all.
            EXPECT_EQ(back.size(), map.size());
        }
    }
    RecordProperty("killedMidSave", killedMidSave);
    EXPECT_GT(killedMidSave, 0); // the kills did land during saves

    // A save after the kills must remove what the last killed save left.
    const WriteResult w = WriteNotesFile(oneNote("after"), file.string(), OpenMode::CreateIfMissing);
    ASSERT_TRUE(w.ok()) << w.detail;
    EXPECT_EQ(names(), std::set<std::string>{"Sablo.dat"});
    NotesMap back;
    ASSERT_TRUE(LoadNotesFile(file.string(), back).ok());
    EXPECT_EQ(back.size(), 1u);
}
