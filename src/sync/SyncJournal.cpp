/*
 * Keeps the sync journal as an append-only text log and mirrors it in memory. load replays each
 * complete line through apply. Each setter builds one line, and append writes it whole and then
 * feeds it to the same apply, so memory matches what a later load would rebuild. flush makes the
 * appended lines durable, and compact rewrites the file from image, the shortest log that gives
 * the same state. The entry hash is 64-bit FNV-1a over a note's stored contents.
 */
#include "sync/SyncJournal.h"

#include "platform/AtomicFile.h"

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

const char kHeader[] = "SABLO-SYNC 1\n";

// Only the four characters that would break the line format are encoded: "a\tb" is written
// "a%09b".
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '%': out += "%25"; break;
        case '\t': out += "%09"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Decodes a '%' only when two hex digits follow it. Anything else, such as a '%' at the
        // end or "%zz", is copied as is.
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            const auto [p, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
            if (ec == std::errc() && p == s.data() + i + 3) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Splits on every tab and unescapes each field. An empty line gives one empty field, and a
// trailing tab gives an empty last field.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        out.push_back(Unescape(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    return out;
}

std::string Hex16(uint64_t v)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

void Mix(uint64_t& h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

std::string EntryLine(const std::string& key, const JournalEntry& e)
{
    return "E\t" + Escape(key) + '\t' + Escape(e.href) + '\t' + Escape(e.etag) + '\t' + Hex16(e.hash) + '\t' +
        QByteArray::fromStdString(e.resource).toBase64().toStdString() + '\n';
}

} // namespace

// The text's length is mixed in before its bytes, so the end of the text cannot run into the bytes
// that follow. Then come the in-memory bytes of m_alarm's m_dt and m_status, the rectangle and
// m_typeCount. The key is left out, so a note stored under a new key hashes the same.
uint64_t NoteHash(const CAlarm& note)
{
    uint64_t h = 14695981039346656037ull;
    const uint64_t size = note.m_text.size();
    Mix(h, &size, sizeof size);
    Mix(h, note.m_text.data(), note.m_text.size());
    const double dt = note.m_alarm.m_dt;
    const int32_t status = note.m_alarm.m_status;
    Mix(h, &dt, sizeof dt);
    Mix(h, &status, sizeof status);
    const int32_t rect[4] = {note.m_rect.left, note.m_rect.top, note.m_rect.right, note.m_rect.bottom};
    Mix(h, rect, sizeof rect);
    Mix(h, &note.m_typeCount, sizeof note.m_typeCount);
    return h;
}

std::string SyncJournalPath(const std::string& dataPath)
{
    return dataPath + ".sync";
}

SyncJournal::~SyncJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SyncJournal::load(std::string* error)
{
    std::ifstream f(m_path, std::ios::binary);
    // A missing file is an empty journal, not an error. Any other failure to open is reported with
    // errno's text.
    if (!f) {
        if (errno == ENOENT)
            return true;
        if (error)
            *error = m_path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << f.rdbuf();
    const std::string text = bytes.str();
    if (text.empty())
        return true;
    if (text.rfind(kHeader, 0) != 0) {
        if (error)
            *error = m_path + ": not a sync journal of Sablo";
        return false;
    }
    size_t from = sizeof kHeader - 1;
    // Lines are replayed in file order, so a later line overrides an earlier one, and a C line
    // clears the token and every entry read before it.
    for (;;) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos)
            break; // a torn last line: the change it began was not taken for done
        apply(text.substr(from, end - from));
        from = end + 1;
    }
    return true;
}

void SyncJournal::apply(const std::string& line)
{
    const std::vector<std::string> f = Fields(line);
    // Unknown tags and lines with too few fields are ignored. This also passes over the header
    // line when append replays it.
    if (f.empty() || f[0].size() != 1)
        return;
    switch (f[0][0]) {
    case 'C':
        if (f.size() >= 3) {
            m_collection = f[1];
            m_origin = f[2];
            m_token.clear();
            m_entries.clear();
            m_byHref.clear();
        }
        break;
    case 'T':
        if (f.size() >= 2)
            m_token = f[1];
        break;
    case 'E':
        if (f.size() >= 6) {
            JournalEntry e;
            e.href = f[2];
            e.etag = f[3];
            uint64_t h = 0;
            std::from_chars(f[4].data(), f[4].data() + f[4].size(), h, 16);
            e.hash = h;
            e.resource = QByteArray::fromBase64(QByteArray::fromStdString(f[5])).toStdString();
            // When the key already had an entry, its old href is unmapped first, so a note whose
            // resource moved is not found under both paths. A hash field that does not parse
            // leaves 0.
            if (const auto old = m_entries.find(f[1]); old != m_entries.end())
                m_byHref.erase(old->second.href);
            m_byHref[e.href] = f[1];
            m_entries[f[1]] = std::move(e);
        }
        break;
    case 'X':
        if (f.size() >= 2) {
            if (const auto old = m_entries.find(f[1]); old != m_entries.end()) {
                m_byHref.erase(old->second.href);
                m_entries.erase(old);
            }
        }
        break;
    case 'R':
        if (f.size() >= 4) {
            long long t = 0;
            std::from_chars(f[1].data(), f[1].data() + f[1].size(), t);
            m_lastTime = std::time_t(t);
            m_lastOk = f[2] == "1";
            m_lastOutcome = f[3];
        }
        break;
    default:
        break;
    }
}

const JournalEntry* SyncJournal::entry(const std::string& key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string SyncJournal::keyOf(const std::string& href) const
{
    const auto it = m_byHref.find(href);
    return it == m_byHref.end() ? std::string() : it->second;
}

bool SyncJournal::append(const std::string& line)
{
    if (m_fd < 0) {
        // The file is opened once, on first use, and kept open for appending. Whether it existed
        // is checked first, so that a new file gets the header before its first line.
        const bool fresh = ::access(m_path.c_str(), F_OK) != 0;
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = m_path + ": " + std::strerror(errno);
            return false;
        }
        if (fresh && !append(kHeader))
            return false;
    }
    size_t done = 0;
    while (done < line.size()) {
        // write may take only part of the line, so the loop runs until all of it is written. An
        // interrupted call is retried.
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = m_path + ": " + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    // Memory is updated only after the whole line is written. It is updated from the line without
    // its newline, exactly as load would read it.
    m_appended += line.size();
    apply(line.substr(0, line.size() - 1));
    return true;
}

bool SyncJournal::setCollection(const std::string& collection, const std::string& origin)
{
    return append("C\t" + Escape(collection) + '\t' + Escape(origin) + '\n');
}

bool SyncJournal::setToken(const std::string& token)
{
    return append("T\t" + Escape(token) + '\n');
}

bool SyncJournal::put(const std::string& key, const JournalEntry& entry)
{
    return append(EntryLine(key, entry));
}

bool SyncJournal::erase(const std::string& key)
{
    return append("X\t" + Escape(key) + '\n');
}

bool SyncJournal::setOutcome(std::time_t when, bool ok, const std::string& outcome)
{
    return append("R\t" + std::to_string(static_cast<long long>(when)) + '\t' + (ok ? "1" : "0") + '\t' +
                  Escape(outcome) + '\n');
}

bool SyncJournal::flush()
{
    // With no open descriptor, nothing was appended since the file was last opened or compacted.
    if (m_fd < 0)
        return true;
    if (::fdatasync(m_fd) != 0) {
        m_error = m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string SyncJournal::image() const
{
    // The C line comes first, because replaying it clears the entries. The T line follows, then
    // the entries in key order, then R only when a sync outcome was ever recorded.
    std::string out = kHeader;
    if (!m_collection.empty())
        out += "C\t" + Escape(m_collection) + '\t' + Escape(m_origin) + '\n';
    if (!m_token.empty())
        out += "T\t" + Escape(m_token) + '\n';
    for (const auto& [key, e] : m_entries)
        out += EntryLine(key, e);
    if (m_lastTime)
        out += "R\t" + std::to_string(static_cast<long long>(m_lastTime)) + '\t' + (m_lastOk ? "1" : "0") + '\t' +
            Escape(m_lastOutcome) + '\n';
    return out;
}

bool SyncJournal::compact()
{
    // The descriptor is closed first, so the next append opens the file written here, which
    // already has its header, instead of writing through the old descriptor.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    AtomicWriteOptions options;
    options.newFileMode = 0600;
    const FileWriteResult r = WriteFileAtomically(m_path, image(), options);
    if (!r.ok()) {
        m_error = r.detail;
        return false;
    }
    m_appended = 0;
    return true;
}
