/*
 * Reading splits the bytes once into lines and records each section as 32-bit offsets: where its
 * name sits, where its body starts and ends, and where a new key would go. Lookups walk that index
 * and then the section's lines, comparing case-folded UTF-8 names. Writes splice bytes into
 * m_bytes in place and then re-index, because every later offset shifts. ReadIniBytes and
 * StatIniFile capture a file's identity so a caller can tell whether it changed. The value helpers
 * parse an integer and cut text by characters.
 */
#include "platform/IniFile.h"

#include "platform/Cp1252.h"

#include <QChar>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// '\n' is not blank: it separates lines, so trimming never crosses one.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Lenient UTF-8 decoding: a malformed byte becomes a lone-surrogate code that
// equals no real character, so it never matches anything but itself.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
    // continuation byte or 0xF8 and above gives 0. Example: 0xC3 & 0xE0 == 0xC0, so 2.
    int len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 1) { ++i; return b0; }
    // Only one byte is consumed, so decoding resumes at the next byte; a non-ASCII bad byte maps
    // into U+DC80..U+DCFF.
    if (len == 0 || i + len > s.size()) { ++i; return 0xDC00 + b0; }
    // 0x7F >> len keeps the lead byte's payload bits: 5 for len 2, 4 for len 3, 3 for len 4.
    // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = U+00E9.
    char32_t c = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return 0xDC00 + b0; }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    return c;
}

char32_t fold(char32_t c)
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

std::size_t countChars(std::string_view utf8)
{
    std::size_t n = 0;
    // Each malformed byte counts as one character, matching how nextCodePoint steps over it.
    for (std::size_t i = 0; i < utf8.size(); ++n) nextCodePoint(utf8, i);
    return n;
}

bool equalFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (fold(nextCodePoint(a, i)) != fold(nextCodePoint(b, j))) return false;
    // Both texts must run out together, so a prefix never matches.
    return i == a.size() && j == b.size();
}

bool isCombining(char32_t c)
{
    // The combining diacritical mark blocks: basic, extended, supplement, for symbols and half
    // marks.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
        || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool hasBreakOrNul(std::string_view s)
{
    // The explicit length 3 keeps the NUL, which a plain literal would end at.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

IniFileStamp stampOf(const struct stat& st)
{
    IniFileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

} // namespace

// --- parsing -------------------------------------------------------------------

IniFile::IniFile(std::string bytes) : m_bytes(std::move(bytes))
{
    // A byte-order mark alone is not enough: invalid UTF-8 stays Windows-1252, with the mark read
    // as part of the first line.
    const bool bom = m_bytes.starts_with("\xEF\xBB\xBF");
    if ((bom || !isAscii(m_bytes)) && IsValidUtf8(m_bytes)) {
        m_encoding = Encoding::Utf8;
        m_start = bom ? 3 : 0;
    }
    index();
}

IniFile::Line IniFile::lineAt(std::size_t pos) const
{
    const std::size_t nl = m_bytes.find('\n', pos);
    Line l;
    l.begin = pos;
    l.next = nl == std::string::npos ? m_bytes.size() : nl + 1;
    l.end = nl == std::string::npos ? m_bytes.size() : nl;
    // A CR is dropped only when it directly precedes the line end, or ends a last line that has no
    // LF.
    if (l.end > l.begin && m_bytes[l.end - 1] == '\r') --l.end;
    return l;
}

void IniFile::index()
{
    m_sections.clear();
    // kMaxFileSize (16 MiB) keeps every offset within std::uint32_t.
    if (m_bytes.size() > kMaxFileSize) return;  // offsets are 32-bit; such a file holds nothing
    Section* cur = nullptr;
    for (std::size_t pos = m_start; pos < m_bytes.size();) {
        const Line l = lineAt(pos);
        std::size_t p = l.begin;
        while (p < l.end && isBlank(m_bytes[p])) ++p;
        if (p < l.end && m_bytes[p] == '[') {
            // The ']' is searched for only within this line; text after it is ignored. A '[' line
            // without ']' falls through and is treated like any other line.
            const void* found = std::memchr(m_bytes.data() + p + 1, ']', l.end - p - 1);
            if (found) {
                const std::size_t close = static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data());
                if (cur) cur->end = static_cast<std::uint32_t>(l.begin);
                const auto name = trim(std::string_view(m_bytes).substr(p + 1, close - p - 1));
                const auto nameBegin = static_cast<std::uint32_t>(name.data() - m_bytes.data());
                // insertAt starts right after the header, and end is set when the next header or
                // the end of the file is reached.
                m_sections.push_back({nameBegin, nameBegin + static_cast<std::uint32_t>(name.size()),
                                      static_cast<std::uint32_t>(l.next), 0,
                                      static_cast<std::uint32_t>(l.next)});
                cur = &m_sections.back();
                pos = l.next;
                continue;
            }
        }
        // The same test that findKey applies, so a new key goes after the last line findKey could
        // see. Later comments and blank lines stay after it.
        if (cur && p < l.end && m_bytes[p] != ';' && std::memchr(m_bytes.data() + p, '=', l.end - p))
            cur->insertAt = static_cast<std::uint32_t>(l.next);
        pos = l.next;
    }
    // The last section runs to the end of the file.
    if (cur) cur->end = static_cast<std::uint32_t>(m_bytes.size());
}

std::string IniFile::decode(std::size_t begin, std::size_t end) const
{
    const std::string_view raw = std::string_view(m_bytes).substr(begin, end - begin);
    return m_encoding == Encoding::Utf8 ? std::string(raw) : Cp1252ToUtf8(raw);
}

bool IniFile::sameName(std::size_t begin, std::size_t end, std::string_view utf8Name,
                       std::size_t chars) const
{
    // Simple case folding maps one character to one: a different number of
    // characters cannot match, which keeps a huge line from being decoded.
    const std::size_t rawLen = end - begin;
    // Windows-1252 has one byte per character, so lengths must be equal; UTF-8 uses 1 to 4 bytes.
    // Example: "Jméno" is 5 characters, 5 Windows-1252 bytes and 6 UTF-8 bytes.
    if (m_encoding == Encoding::Cp1252 ? rawLen != chars : (rawLen < chars || rawLen > 4 * chars))
        return false;
    return equalFolded(decode(begin, end), utf8Name);
}

const IniFile::Section* IniFile::findSection(std::string_view name) const
{
    const std::size_t chars = countChars(name);
    for (const Section& s : m_sections)
        if (sameName(s.nameBegin, s.nameEnd, name, chars)) return &s;
    return nullptr;
}

bool IniFile::findKey(const Section& s, std::string_view key, std::size_t& valueBegin,
                      std::size_t& valueEnd, std::size_t& lineEnd) const
{
    const std::size_t chars = countChars(key);
    for (std::size_t pos = s.bodyBegin; pos < s.end;) {
        const Line l = lineAt(pos);
        pos = l.next;
        const std::string_view line = trim(std::string_view(m_bytes).substr(l.begin, l.end - l.begin));
        // The line is trimmed first, so a ';' after leading blanks still marks a comment.
        if (line.empty() || line.front() == ';') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view k = trim(line.substr(0, eq));
        const std::size_t kb = static_cast<std::size_t>(k.data() - m_bytes.data());
        if (!sameName(kb, kb + k.size(), key, chars)) continue;
        const std::string_view v = trim(line.substr(eq + 1));
        // The value runs from after '=' and its blanks to its trimmed length. lineEnd lets a write
        // replace trailing blanks too, while the line end stays.
        valueBegin = static_cast<std::size_t>(line.data() - m_bytes.data()) + eq + 1;
        while (valueBegin < l.end && isBlank(m_bytes[valueBegin])) ++valueBegin;
        valueEnd = valueBegin + v.size();
        lineEnd = l.end;
        return true;
    }
    return false;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(trim(section));
    std::size_t vb, ve, le;
    if (!s || !findKey(*s, trim(key), vb, ve, le)) return std::nullopt;
    // Quotes are dropped only in a matching pair. Example: "x" gives x, but a lone " or 'a" is
    // kept as written.
    if (ve - vb >= 2 && (m_bytes[vb] == '"' || m_bytes[vb] == '\'') && m_bytes[ve - 1] == m_bytes[vb]) {
        ++vb;
        --ve;
    }
    return decode(vb, ve);
}

// --- writing -------------------------------------------------------------------

std::string IniFile::newline() const
{
    const std::size_t nl = m_bytes.find('\n', m_start);
    // The style comes from the first line end after the mark; a file with no line end gets "\n".
    return nl != std::string::npos && nl > m_start && m_bytes[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    // Everything is checked before any byte changes, so a false return leaves the file as it was.
    for (std::string_view t : {section, key, value})
        if (hasBreakOrNul(t) || !IsValidUtf8(t)) return false;
    // ']' would close the header early, '=' would split the key, and a leading ';' or '[' would
    // turn the line into a comment or a header.
    if (section.empty() || key.empty() || section.find(']') != std::string_view::npos
        || key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[')
        return false;

    // Snapshot for the rollback when the UTF-8 attempt fails.
    const std::string before = m_bytes;
    const Encoding encodingBefore = m_encoding;
    if (m_encoding == Encoding::Cp1252) {
        const Edit e = edit(section, key, value);
        if (e == Edit::TooBig) return false;
        // Windows-1252 bytes that happen to form UTF-8 would be read back as
        // UTF-8 and change meaning: such a file, like one given a character
        // that has no Windows-1252 byte, becomes UTF-8. Every Windows-1252
        // byte has its character there, so nothing else changes meaning.
        if (e == Edit::Done && (isAscii(m_bytes) || !IsValidUtf8(m_bytes))) {
            index();
            return true;
        }
        // The original bytes are converted, not the Windows-1252 edit; that edit is then redone in
        // UTF-8. NeedsUtf8 comes here too.
        m_bytes = Cp1252ToUtf8(before);
        m_encoding = Encoding::Utf8;
        index();
    }
    // Conversion can make the file bigger, so TooBig is still possible here; both bytes and
    // encoding are restored.
    if (edit(section, key, value) != Edit::Done) {
        m_bytes = before;
        m_encoding = encodingBefore;
        index();
        return false;
    }
    index();
    return true;
}

IniFile::Edit IniFile::edit(std::string_view section, std::string_view key, std::string_view value)
{
    std::string enc[3];
    const std::string_view texts[3] = {section, key, value};
    for (int i = 0; i < 3; ++i) {
        if (m_encoding == Encoding::Utf8) {
            enc[i] = texts[i];
        } else if (auto c = Utf8ToCp1252(texts[i])) {
            enc[i] = std::move(*c);
        } else {
            return Edit::NeedsUtf8;
        }
    }
    // The 16 spare bytes cover brackets, '=' and line ends, keeping the result within the 32-bit
    // offsets.
    if (m_bytes.size() + enc[0].size() + enc[1].size() + enc[2].size() + 16 > kMaxFileSize)
        return Edit::TooBig;

    const std::string nl = newline();
    if (const Section* s = findSection(section)) {
        std::size_t vb, ve, le;
        if (findKey(*s, key, vb, ve, le)) {
            // Only the value and its trailing blanks are replaced; the key, the spacing before the
            // value and the line end stay.
            m_bytes.replace(vb, le - vb, enc[2]);
        } else {
            std::string line = enc[1] + "=" + enc[2] + nl;
            const std::size_t at = s->insertAt;
            // When the last key line has no line end (end of file), one is put before the new
            // line.
            if (at > 0 && m_bytes[at - 1] != '\n') line.insert(0, nl);
            m_bytes.insert(at, line);
        }
    } else {
        // An empty file, or one holding only the mark, gets no leading blank line.
        if (m_bytes.size() > m_start && m_bytes.back() != '\n') m_bytes += nl;
        m_bytes += "[" + enc[0] + "]" + nl + enc[1] + "=" + enc[2] + nl;
    }
    return Edit::Done;
}

// --- files -----------------------------------------------------------------------

std::optional<IniFileStamp> StatIniFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

IniRead ReadIniBytes(const std::string& path)
{
    IniRead r;
    // O_NONBLOCK keeps open() from waiting on a FIFO; O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR: some folder in the path is a file, so the file is missing rather than
        // unreadable.
        r.status = (errno == ENOENT || errno == ENOTDIR) ? IniLoad::Missing : IniLoad::Unreadable;
        return r;
    }
    struct stat st;
    // The status stays Unreadable for a non-regular file, a file over the limit or a read error.
    r.status = IniLoad::Unreadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && static_cast<std::uint64_t>(st.st_size) <= IniFile::kMaxFileSize) {
        // The stamp comes from the descriptor being read, so it describes these very bytes.
        r.stamp = stampOf(st);
        r.bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        bool ok = true;
        while (ok) {
            if (got == r.bytes.size()) {
                // The file grew while being read: read on, within the limit.
                if (r.bytes.size() > IniFile::kMaxFileSize) { ok = false; break; }
                // The buffer grows in 4096-byte steps up to kMaxFileSize + 1; filling that extra
                // byte means the file is over the limit.
                r.bytes.resize(std::min(IniFile::kMaxFileSize + 1, r.bytes.size() + 4096));
            }
            const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            else if (n == 0) break;
            else got += static_cast<std::size_t>(n);
        }
        if (ok && got <= IniFile::kMaxFileSize) {
            r.bytes.resize(got);
            r.status = IniLoad::Ok;
        } else {
            r.bytes.clear();
        }
    }
    ::close(fd);
    return r;
}

// --- values ----------------------------------------------------------------------

int ProfileTextToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // The sign is consumed here because from_chars into an unsigned type accepts none; "+-5" gives
    // 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude);
    if (end == text.data() + i) return 0;  // no digits
    // Digits past 64 bits saturate, and the clamping below then picks INT_MAX or INT_MIN.
    if (ec == std::errc::result_out_of_range) magnitude = UINT64_MAX;
    if (negative)
        return magnitude >= static_cast<std::uint64_t>(INT_MAX) + 1 ? INT_MIN : -static_cast<int>(magnitude);
    return magnitude > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(magnitude);
}

std::string CutToChars(std::string_view utf8, std::size_t maxChars)
{
    std::vector<std::size_t> starts;  // byte offset of each kept character
    std::size_t i = 0;
    while (i < utf8.size() && starts.size() < maxChars) {
        starts.push_back(i);
        nextCodePoint(utf8, i);
    }
    // The whole text fits.
    if (i >= utf8.size()) return std::string(utf8);
    std::size_t probe = i;
    // Only a combining mark right after the cut means the cut splits a character.
    if (isCombining(nextCodePoint(utf8, probe))) {
        // Drop the accents kept so far, then the character they belong to.
        while (!starts.empty()) {
            std::size_t k = starts.back();
            const char32_t c = nextCodePoint(utf8, k);
            i = starts.back();
            starts.pop_back();
            // Pops trailing marks, then the base they follow. Example: "ae" + U+0301 with maxChars
            // 2: the kept 'e' is popped and "a" remains.
            if (!isCombining(c)) break;
        }
    }
    return std::string(utf8.substr(0, i));
}
