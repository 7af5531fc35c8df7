/*
 * Stores a key's values as text lines. Each read or write parses the whole file into an ordered
 * list of name/value pairs. A write replaces the first case-insensitive match in place, or appends
 * the pair at the end. save then rewrites the entire file atomically behind a fixed header line.
 * Comment lines and lines without an unescaped '=' are dropped by that rewrite. load never reads
 * past kMaxFileBytes.
 */
#include "platform/qt/RegistryFile.h"

#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes; anything after that is not read.
constexpr std::size_t kMaxFileBytes = 1 << 20; // far beyond two short values; guards the read
constexpr char kHeader[] = "# SOFTWARE\\Vantor\\Sablo\\2.0\n";

// Only A–Z fold to lower case, so "Width" matches "WIDTH". Bytes of 0x80 and above must match
// exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// Returns -1 for anything that is not a hex digit, which lets unescape keep a malformed "\x" as a
// plain 'x'.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position of the first '=' not preceded by an escaping backslash.
std::size_t separator(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash skips the next character. In "a\=b=c" the separator is found at index 4, and
        // the name unescapes to "a=b".
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::string RegistryFile::escape(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control bytes and DEL become uppercase "\xHH", so a tab becomes "\x09". Bytes
            // of 0x80 and above pass through, so UTF-8 stays as it is.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += digits[c >> 4];
                out += digits[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string RegistryFile::unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash at the very end has nothing to escape and is kept as itself.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        if (e == 'n') out += '\n';
        else if (e == 'r') out += '\r';
        else if (e == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                 hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else out += e; // "\\", "\=" and anything unknown stand for the character itself
    }
    return out;
}

bool RegistryFile::exists() const
{
    std::error_code ec;
    return fs::is_regular_file(m_path, ec);
}

bool RegistryFile::create()
{
    if (exists())
        return true;
    std::error_code ec;
    // Any error here is ignored; if the folder could not be made, the save below fails and reports
    // it.
    fs::create_directories(fs::path(m_path).parent_path(), ec);
    // The new key holds only the header line.
    return save({});
}

bool RegistryFile::load(Values& values) const
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    std::error_code ec;
    const auto size = fs::file_size(m_path, ec);
    std::string content(ec ? 0 : std::min<std::uintmax_t>(size, kMaxFileBytes), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // gcount trims the buffer to the bytes actually read, in case the file shrank after its size
    // was taken.
    content.resize(static_cast<std::size_t>(in.gcount()));

    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        // Accepts CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t eq = separator(line);
        if (eq == std::string_view::npos)
            continue; // not a value line: skipped, kept out of the next write
        std::string name = unescape(line.substr(0, eq));
        std::string data = unescape(line.substr(eq + 1));
        bool replaced = false;
        // If a name appears twice, the later value wins but keeps the first line's position, so
        // the rewrite holds one line per name.
        for (auto& [n, d] : values) {
            if (sameName(n, name)) {
                d = std::move(data);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            values.emplace_back(std::move(name), std::move(data));
    }
    return true;
}

bool RegistryFile::save(const Values& values) const
{
    std::string content = kHeader;
    for (const auto& [name, data] : values)
        content += escape(name) + '=' + escape(data) + '\n';

    // A new key is for this user only; an existing one keeps its permissions.
    AtomicWriteOptions options;
    options.newFileMode = 0600;
    const FileWriteResult written = WriteFileAtomically(m_path, content, options);
    // A failure is reported to NoteSettingsWriteFailure before false is returned.
    if (!written.ok())
        NoteSettingsWriteFailure(m_path, written);
    return written.ok();
}

// A missing or unreadable file and an absent name both give nothing.
std::optional<std::string> RegistryFile::read(const std::string& name) const
{
    Values values;
    if (!load(values))
        return std::nullopt;
    for (const auto& [n, d] : values)
        if (sameName(n, name))
            return d;
    return std::nullopt;
}

bool RegistryFile::write(const std::string& name, const std::string& data)
{
    Values values;
    // Checks exists first, so a write never creates the key; only create does.
    if (!exists() || !load(values)) {
        // No key (the first start could not make it) or a file that cannot be read.
        FileWriteResult missing;
        missing.status = FileWriteResult::CannotOpen;
        // A file that is present but unreadable reports EACCES; an absent file reports ENOENT.
        missing.error = exists() ? EACCES : ENOENT;
        missing.detail = "cannot open " + m_path;
        NoteSettingsWriteFailure(m_path, missing);
        return false;
    }
    bool replaced = false;
    for (auto& [n, d] : values) {
        if (sameName(n, name)) {
            // The stored spelling of the name is kept. For example, writing "WIDTH" over "Width"
            // saves "Width=…".
            d = data;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        values.emplace_back(name, data);
    return save(values);
}
