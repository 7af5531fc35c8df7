#pragma once
// INI-format text files (Sablo.ini, the name-day and holiday files) read and
// written the way the original platform's private-profile functions do it:
//
//  - "[name]" opens a section; "key=value" lines follow. Names match without
//    regard to case (any letter, accented ones included). Spaces around names
//    and values are dropped; a value in matching quotes ("x" or 'x') loses them.
//  - Lines starting with ';' and lines without '=' are ignored, as are lines
//    before the first section. When a section appears twice, only the first one
//    counts, for reads and for writes; likewise the first of two equal keys.
//  - LF and CR LF line ends, a missing last line end, a UTF-8 byte-order mark.
//
// Encoding: a file that is valid UTF-8 and holds non-ASCII text (or starts with
// a byte-order mark) is UTF-8; any other file is Windows-1252, the encoding of
// new files (plain ASCII is both). Texts handed in and out are UTF-8.
//
// Writing one key keeps every other byte of the file: the value is replaced in
// place, a new key goes after the last key of its section, a new section goes
// at the end, new lines take the file's line-end style. A text that has no
// Windows-1252 byte turns a Windows-1252 file into UTF-8 rather than lose it;
// so do Windows-1252 bytes that would read back as UTF-8 ("Ã©").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    enum class Encoding { Cp1252, Utf8 };

    // Files above this size are not settings files: they are left alone.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    IniFile() = default;                  // an empty, new file
    explicit IniFile(std::string bytes);  // above kMaxFileSize: holds no key

    // The value of key in section (UTF-8, trimmed, quotes removed, not cut),
    // nullopt when the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets key=value. False (file unchanged) when a text is not UTF-8 or would
    // break the file's structure: a line break or NUL anywhere, an empty name,
    // ']' in the section name, '=' in the key or a key starting with ';' or '['.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::string& bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }

private:
    struct Section {
        std::uint32_t nameBegin, nameEnd;  // trimmed name, raw bytes
        std::uint32_t bodyBegin;           // first byte after the header line
        std::uint32_t end;                 // next header line or end of file
        std::uint32_t insertAt;            // after the last key line (or the header)
    };
    struct Line {
        std::size_t begin, end, next;  // content [begin, end) without the line end
    };

    enum class Edit { Done, NeedsUtf8, TooBig };
    Edit edit(std::string_view section, std::string_view key, std::string_view value);
    void index();
    Line lineAt(std::size_t pos) const;
    const Section* findSection(std::string_view name) const;
    // Locates key in the section: offsets of the value's raw span (trimmed).
    bool findKey(const Section& s, std::string_view key, std::size_t& valueBegin,
                 std::size_t& valueEnd, std::size_t& lineEnd) const;
    bool sameName(std::size_t begin, std::size_t end, std::string_view utf8Name, std::size_t chars) const;
    std::string decode(std::size_t begin, std::size_t end) const;
    std::string newline() const;

    std::string m_bytes;
    Encoding m_encoding = Encoding::Cp1252;
    std::size_t m_start = 0;  // after a byte-order mark
    std::vector<Section> m_sections;
};

// --- files -----------------------------------------------------------------------

enum class IniLoad { Ok, Missing, Unreadable };  // Unreadable: no access, not a file, too big

struct IniFileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;  // ctime: also catches a restored mtime
    friend bool operator==(const IniFileStamp&, const IniFileStamp&) = default;
};

struct IniRead {
    IniLoad status = IniLoad::Missing;
    std::string bytes;
    IniFileStamp stamp;
};

// Never blocks on a pipe or device, never reads more than kMaxFileSize.
IniRead ReadIniBytes(const std::string& path);
// Identity of the file now (size, time, inode); nullopt when it is missing.
std::optional<IniFileStamp> StatIniFile(const std::string& path);

// --- values ----------------------------------------------------------------------

// The integer at the start of a profile value: spaces, an optional sign, then
// decimal digits ("12abc" is 12, "x" is 0); beyond the int range it is clamped.
int ProfileTextToInt(std::string_view text);

// The first maxChars characters of a UTF-8 text. A character never loses its
// combining accents: when the cut would fall between them, the whole
// character is left out.
std::string CutToChars(std::string_view utf8, std::size_t maxChars);
