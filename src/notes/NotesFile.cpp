// The data file ("Sablo.dat") holds the notes map and nothing else.
//
// Format: no header, version, checksum or terminator; integers little-endian,
// doubles IEEE-754 little-endian.
//
//   count N      u16 N when N < 0xFFFF, else u16 0xFFFF then u32 N
//   N entries, in map iteration order:
//     key        string
//     m_text     string
//     m_alarm    i32 status (0 valid, 1 invalid, 2 null), then the double
//     m_key      string (equals the key)
//     m_rect     i32 left, top, right, bottom
//     m_typeCount i32 (count * 100 + type)
//
// A string is its length L then its bytes, no terminator:
//   L 0..254          one byte L
//   L 255..65533      0xFF, u16 L
//   L 65534 and more  0xFF, u16 0xFFFF, u32 L
// Narrow strings are Windows-1252. The wide form is 0xFF, u16 0xFFFE, then a
// second length from the same table counting UTF-16LE units, then 2 * L bytes.
// The writer uses the narrow form whenever every character of the text exists
// in Windows-1252 (so French notes are byte for byte what older versions wrote)
// and the wide form otherwise, so nothing typed is lost.
//
// Reading stops after the N-th entry: bytes after it are ignored (files once
// written in place over a longer file keep the old tail). A key read twice keeps
// the record read last.
//
// Example: one note, key 050312143005, text "Appeler le garage", alarm 38424.375
// (13 March 2005 09:00), rect 200,150,706,597, typeCount 3 is 78 bytes:
//   01 00 | 0C "050312143005" | 11 "Appeler le garage" | 00 00 00 00 |
//   00 00 00 00 0C C3 E2 40 | 0C "050312143005" | C8 00 00 00 96 00 00 00 |
//   C2 02 00 00 55 02 00 00 | 03 00 00 00

#include "notes/NotesFile.h"

#include "platform/Cp1252.h"
#include "platform/FileOps.h"
#include "res/Strings.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the data file is read and written as host memory");

namespace {

// Smallest possible entry: three empty strings (1 byte each) and 32 bytes of
// fixed fields. Bounds what a count may reserve.
constexpr size_t kMinEntryBytes = 3 + 12 + 16 + 4;

// Fast Windows-1252 <-> UTF-8 for the hot paths of loading and saving; the
// mapping itself comes from the platform's Cp1252ToUtf8.
struct Cp1252Table {
    unsigned char utf8Len[128];
    char utf8[128][3];
    char32_t highCodePoint[32]; // the characters of bytes 0x80..0x9F
    int16_t c1Byte[32];         // the byte of U+0080..U+009F, or -1

    Cp1252Table()
    {
        std::fill(std::begin(c1Byte), std::end(c1Byte), int16_t(-1));
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            const std::string u = Cp1252ToUtf8(std::string_view(&byte, 1));
            utf8Len[b - 0x80] = static_cast<unsigned char>(u.size());
            std::memcpy(utf8[b - 0x80], u.data(), u.size());
            if (b < 0xA0) {
                const auto* q = reinterpret_cast<const unsigned char*>(u.data());
                highCodePoint[b - 0x80] = u.size() == 2 ? char32_t(((q[0] & 0x1F) << 6) | (q[1] & 0x3F))
                                                        : char32_t(((q[0] & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F));
            }
        }
        for (int k = 0; k < 32; ++k)
            if (highCodePoint[k] >= 0x80 && highCodePoint[k] < 0xA0)
                c1Byte[highCodePoint[k] - 0x80] = static_cast<int16_t>(0x80 + k);
    }
};

const Cp1252Table& cp1252()
{
    static const Cp1252Table table;
    return table;
}

// Bytes the UTF-8 form of the n Windows-1252 bytes at p has beyond n: one per
// byte from 0x80 on, two for the bytes of 0x80..0x9F whose character lies
// above U+07FF.
size_t utf8Extra(const unsigned char* p, size_t n)
{
    const Cp1252Table& t = cp1252();
    size_t extra = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Each byte of counts counts the high bytes of its column, for up to 255
    // blocks; the columns are then summed.
    const __m128i zero = _mm_setzero_si128();
    const __m128i topThree = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i c1 = _mm_set1_epi8(static_cast<char>(0x80));
    while (i + 16 <= n) {
        __m128i counts = zero;
        for (int blocks = 0; blocks < 255 && i + 16 <= n; ++blocks, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            counts = _mm_sub_epi8(counts, _mm_cmplt_epi8(block, zero));
            auto control = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, topThree), c1)));
            while (control) {
                extra += t.utf8Len[p[i + static_cast<size_t>(std::countr_zero(control))] - 0x80] - 2u;
                control &= control - 1;
            }
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        extra += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i)
        if (p[i] >= 0x80)
            extra += t.utf8Len[p[i] - 0x80] - 1u;
    return extra;
}

void decodeNarrow(const char* bytes, size_t n, std::string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t extra = utf8Extra(p, n);
    if (extra == 0) {
        out.assign(bytes, n);
        return;
    }
    const Cp1252Table& t = cp1252();
    out.resize(n + extra);
    char* w = out.data();
    const unsigned char* const end = p + n;
#if defined(__SSE2__)
    // A block is stored whole, then the ASCII bytes at its start are kept and
    // the character after them is converted. The text left always has at
    // least as many bytes to come as the input left, so whole blocks and the
    // three bytes of a character fit while 16 input bytes remain.
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), block);
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (!high) {
            p += 16;
            w += 16;
            continue;
        }
        const int ascii = std::countr_zero(high);
        p += ascii;
        w += ascii;
        const unsigned k = *p++ - 0x80u;
        std::memcpy(w, t.utf8[k], 3);
        w += t.utf8Len[k];
    }
#endif
    for (; p < end; ++p) {
        if (*p < 0x80) {
            *w++ = static_cast<char>(*p);
        } else {
            const unsigned k = *p - 0x80u;
            std::memcpy(w, t.utf8[k], t.utf8Len[k]);
            w += t.utf8Len[k];
        }
    }
}

// Windows-1252 byte of a code point, or -1.
int cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    const Cp1252Table& t = cp1252();
    for (int k = 0; k < 32; ++k)
        if (t.highCodePoint[k] == c)
            return 0x80 + k;
    return -1;
}

// Slack an encoder may write past the bytes it reports (whole blocks are stored).
constexpr size_t kEncodeSlack = 16;

// Encodes the one non-ASCII character at p as its Windows-1252 byte at w;
// false when it has none or is not UTF-8.
inline bool encodeNonAscii(const unsigned char*& p, const unsigned char* end, char*& w)
{
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    const unsigned char b = *p;
    if ((b & 0xE0) == 0xC0 && end - p >= 2 && cont(p[1])) {
        const auto c = static_cast<unsigned>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        if (c < 0x80)
            return false;
        // U+0080..U+009F: only where the byte is unassigned; U+00A0..U+00FF: the byte
        // itself; above (Š, Œ, Ž, ƒ, ˆ, ˜ ...): the table.
        const int byte = c < 0xA0 ? cp1252().c1Byte[c - 0x80] : c <= 0xFF ? static_cast<int>(c) : cp1252Byte(c);
        if (byte < 0)
            return false;
        *w++ = static_cast<char>(byte);
        p += 2;
        return true;
    }
    if ((b & 0xF0) == 0xE0 && end - p >= 3 && cont(p[1]) && cont(p[2])) {
        const auto c = char32_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        if (c < 0x800)
            return false;
        const int byte = cp1252Byte(c);
        if (byte < 0)
            return false;
        *w++ = static_cast<char>(byte);
        p += 3;
        return true;
    }
    return false; // four-byte characters are never in Windows-1252
}

// Encodes UTF-8 as Windows-1252 into w, which has room for s.size() +
// kEncodeSlack bytes; returns the number of bytes encoded, or -1 when some
// character has no Windows-1252 byte or the text is not UTF-8.
long encodeNarrow(std::string_view s, char* w)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    char* const start = w;
    // A block is stored whole, then the ASCII bytes at its start are kept and
    // the character after them is converted.
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), block);
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (!high) {
            p += 16;
            w += 16;
            continue;
        }
        const int ascii = std::countr_zero(high);
        p += ascii;
        w += ascii;
        if (!encodeNonAscii(p, end, w))
            return -1;
    }
#endif
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        std::memcpy(w, &word, 8);
        const uint64_t high = word & 0x8080808080808080ull;
        if (!high) {
            p += 8;
            w += 8;
            continue;
        }
        const int ascii = std::countr_zero(high) / 8;
        p += ascii;
        w += ascii;
        if (!encodeNonAscii(p, end, w))
            return -1;
    }
    while (p < end) {
        if (*p < 0x80) {
            *w++ = static_cast<char>(*p++);
        } else if (!encodeNonAscii(p, end, w)) {
            return -1;
        }
    }
    return w - start;
}

// ---------------------------------------------------------------- reading

// A string as the file holds it.
struct StoredString {
    std::string_view bytes;
    bool wide = false;

    void decode(std::string& out) const
    {
        if (!wide) {
            decodeNarrow(bytes.data(), bytes.size(), out);
            return;
        }
        std::u16string units(bytes.size() / 2, u'\0');
        std::memcpy(units.data(), bytes.data(), bytes.size());
        out = Utf16ToUtf8(units);
    }
    friend bool operator==(const StoredString&, const StoredString&) = default;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    size_t pos() const { return m_pos; }
    LoadResult::Status status() const { return m_status; }
    uint64_t failOffset() const { return m_failOffset; }
    const std::string& failDetail() const { return m_failDetail; }
    size_t remaining() const { return m_bytes.size() - m_pos; }

    bool u16(uint16_t& v, const char* what) { return fixed(&v, 2, what); }
    bool u32(uint32_t& v, const char* what) { return fixed(&v, 4, what); }
    bool i32(int32_t& v, const char* what) { return fixed(&v, 4, what); }
    bool f64(double& v, const char* what) { return fixed(&v, 8, what); }

    // A string's stored bytes (narrow or wide), skipped.
    bool rawString(StoredString& out, const char* what)
    {
        const size_t start = m_pos;
        uint64_t length = 0;
        out.wide = false;
        // Most strings are short and narrow: one length byte.
        if (remaining() >= 1 && static_cast<unsigned char>(m_bytes[m_pos]) < 0xFF) {
            length = static_cast<unsigned char>(m_bytes[m_pos++]);
        } else if (!stringLength(length, out.wide, true, what)) {
            return false;
        }
        const uint64_t bytes = out.wide ? length * 2 : length;
        if (bytes > remaining())
            return fail(LoadResult::Truncated, start,
                        std::string(what) + " of " + std::to_string(bytes) + " bytes, only " +
                            std::to_string(remaining()) + " left");
        out.bytes = m_bytes.substr(m_pos, bytes);
        m_pos += bytes;
        return true;
    }

    bool string(std::string& out, const char* what)
    {
        StoredString stored;
        if (!rawString(stored, what))
            return false;
        stored.decode(out);
        return true;
    }

    // The n bytes at the read position, skipped; nullptr, and nothing read,
    // when fewer are left.
    const char* take(size_t n)
    {
        if (remaining() < n)
            return nullptr;
        const char* p = m_bytes.data() + m_pos;
        m_pos += n;
        return p;
    }

    bool fail(LoadResult::Status status, uint64_t offset, std::string detail)
    {
        m_failed = true;
        m_status = status;
        m_failOffset = offset;
        m_failDetail = std::move(detail);
        return false;
    }

private:
    bool fixed(void* v, size_t n, const char* what)
    {
        if (remaining() < n)
            return fail(LoadResult::Truncated, m_pos,
                        std::string(what) + " needs " + std::to_string(n) + " bytes, only " +
                            std::to_string(remaining()) + " left");
        std::memcpy(v, m_bytes.data() + m_pos, n);
        m_pos += n;
        return true;
    }

    bool stringLength(uint64_t& length, bool& wide, bool wideAllowed, const char* what)
    {
        const size_t start = m_pos;
        if (remaining() < 1)
            return fail(LoadResult::Truncated, start, std::string(what) + ": no length byte left");
        const auto b = static_cast<unsigned char>(m_bytes[m_pos++]);
        if (b < 0xFF) {
            length = b;
            return true;
        }
        uint16_t w = 0;
        if (!u16(w, what))
            return false;
        if (w == 0xFFFE) {
            if (!wideAllowed)
                return fail(LoadResult::BadFormat, start, std::string(what) + ": wide marker inside a wide length");
            wide = true;
            bool nested = false;
            return stringLength(length, nested, false, what);
        }
        if (w < 0xFFFF) {
            length = w;
            return true;
        }
        uint32_t d = 0;
        if (!u32(d, what))
            return false;
        length = d;
        return true;
    }

    std::string_view m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
    LoadResult::Status m_status = LoadResult::Ok;
    uint64_t m_failOffset = 0;
    std::string m_failDetail;
};

int messageFor(LoadResult::Status status)
{
    switch (status) {
    case LoadResult::Truncated: return kMsgFileEndReached;
    case LoadResult::BadFormat: return kMsgBadFormat;
    case LoadResult::CannotRead: return kMsgFileGeneric;
    default: return 0;
    }
}

// ---------------------------------------------------------------- writing

// Writes the length form of a string at w; returns its size (1, 3 or 7).
size_t putLengthAt(char* w, uint64_t length)
{
    if (length < 0xFF) {
        w[0] = static_cast<char>(length);
        return 1;
    }
    w[0] = '\xFF';
    if (length < 0xFFFE) {
        w[1] = static_cast<char>(length & 0xFF);
        w[2] = static_cast<char>(length >> 8);
        return 3;
    }
    const auto l = static_cast<uint32_t>(length);
    w[1] = w[2] = '\xFF';
    std::memcpy(w + 3, &l, 4);
    return 7;
}

size_t lengthBytes(uint64_t length) { return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7; }

// The image is built in a buffer of kChunkBytes that is handed to a sink each
// time it fills up, so a file is written while it is built and the bytes stay
// in the processor's cache between the two. Strings longer than kLongString
// are encoded apart and copied through the buffer in pieces.
constexpr size_t kChunkBytes = size_t(1) << 18;
constexpr size_t kLongString = kChunkBytes / 4;

template <class Sink>
class ImageWriter {
public:
    explicit ImageWriter(Sink& sink) : m_sink(sink), m_buffer(new char[kChunkBytes])
    {
        m_pos = m_buffer.get();
        m_end = m_pos + kChunkBytes;
    }

    bool failed() const { return m_failed; }

    // At least n bytes (n <= kChunkBytes) to write into; what is kept is
    // given back with commit.
    char* room(size_t n)
    {
        if (static_cast<size_t>(m_end - m_pos) < n)
            flush();
        return m_pos;
    }
    void commit(char* end) { m_pos = end; }

    template <class T>
    void fixed(T v)
    {
        char* w = room(sizeof v);
        std::memcpy(w, &v, sizeof v);
        commit(w + sizeof v);
    }

    void bytes(const char* p, size_t n)
    {
        while (n > 0) {
            if (m_pos == m_end)
                flush();
            const size_t part = std::min(n, static_cast<size_t>(m_end - m_pos));
            std::memcpy(m_pos, p, part);
            m_pos += part;
            p += part;
            n -= part;
        }
    }

    void string(const std::string& utf8)
    {
        if (utf8.size() > kLongString)
            return longString(utf8);
        // The Windows-1252 form is never longer than the UTF-8 text: encode it
        // after room for the longest length it may need, then close the gap.
        const size_t reserved = lengthBytes(utf8.size());
        char* w = room(reserved + utf8.size() + kEncodeSlack);
        const long n = encodeNarrow(utf8, w + reserved);
        if (n >= 0) {
            const auto length = static_cast<size_t>(n);
            const size_t used = lengthBytes(length);
            if (used < reserved)
                std::memmove(w + used, w + reserved, length);
            putLengthAt(w, length);
            commit(w + used + length);
            return;
        }
        const std::u16string units = Utf8ToUtf16(utf8);
        const size_t wideBytes = units.size() * 2;
        w = room(3 + 7 + wideBytes);
        std::memcpy(w, "\xFF\xFE\xFF", 3);
        const size_t used = 3 + putLengthAt(w + 3, units.size());
        std::memcpy(w + used, units.data(), wideBytes);
        commit(w + used + wideBytes);
    }

    // Hands over what is left; false when the sink failed on the way.
    bool finish()
    {
        if (!m_failed && m_pos != m_buffer.get())
            flush();
        return !m_failed;
    }

private:
    void flush()
    {
        // After a failure the bytes are dropped: the caller stops at the next
        // check of failed().
        if (!m_failed && !m_sink(m_buffer.get(), static_cast<size_t>(m_pos - m_buffer.get())))
            m_failed = true;
        m_pos = m_buffer.get();
    }

    void longString(const std::string& utf8)
    {
        std::string narrow(utf8.size() + kEncodeSlack, '\0');
        const long n = encodeNarrow(utf8, narrow.data());
        char head[10];
        if (n >= 0) {
            bytes(head, putLengthAt(head, static_cast<size_t>(n)));
            bytes(narrow.data(), static_cast<size_t>(n));
            return;
        }
        narrow = std::string();
        const std::u16string units = Utf8ToUtf16(utf8);
        std::memcpy(head, "\xFF\xFE\xFF", 3);
        bytes(head, 3 + putLengthAt(head + 3, units.size()));
        bytes(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    }

    Sink& m_sink;
    std::unique_ptr<char[]> m_buffer;
    char* m_pos;
    char* m_end;
    bool m_failed = false;
};

// Builds the image of map into sink (a callable taking (const char*, size_t)
// and returning false on failure); false when the sink failed.
template <class Sink>
bool buildImage(const NotesMap& map, Sink& sink)
{
    ImageWriter<Sink> out(sink);
    if (map.size() < 0xFFFF) {
        out.fixed(static_cast<uint16_t>(map.size()));
    } else {
        out.fixed(static_cast<uint16_t>(0xFFFF));
        out.fixed(static_cast<uint32_t>(map.size()));
    }
    // The records lie anywhere in memory: fetch the ones a few steps ahead
    // while this one is encoded.
    constexpr int kAhead = 4;
    auto ahead = map.begin();
    for (int i = 0; i < kAhead && ahead != map.end(); ++i)
        ++ahead;
    for (const auto& [key, note] : map) {
        if (out.failed())
            return false;
        if (ahead != map.end()) {
            const CAlarm& next = (*ahead).second;
            __builtin_prefetch(next.m_text.data());
            __builtin_prefetch(next.m_text.data() + 64);
            ++ahead;
        }
        out.string(key);
        out.string(note.m_text);
        char* w = out.room(12);
        std::memcpy(w, &note.m_alarm.m_status, 4);
        std::memcpy(w + 4, &note.m_alarm.m_dt, 8);
        out.commit(w + 12);
        out.string(note.m_key);
        w = out.room(20);
        std::memcpy(w, &note.m_rect.left, 4);
        std::memcpy(w + 4, &note.m_rect.top, 4);
        std::memcpy(w + 8, &note.m_rect.right, 4);
        std::memcpy(w + 12, &note.m_rect.bottom, 4);
        std::memcpy(w + 16, &note.m_typeCount, 4);
        out.commit(w + 20);
    }
    return out.finish();
}

} // namespace

LoadResult ReadNotes(std::string_view bytes, NotesMap& map)
{
    LoadResult result;
    Reader in(bytes);
    uint64_t count = 0;
    uint16_t shortCount = 0;
    if (in.u16(shortCount, "note count")) {
        count = shortCount;
        uint32_t longCount = 0;
        if (shortCount == 0xFFFF && in.u32(longCount, "note count"))
            count = longCount;
    }
    if (!in.failed())
        map.reserve(map.size() + static_cast<size_t>(std::min<uint64_t>(count, in.remaining() / kMinEntryBytes)));

    std::string key;
    StoredString storedKey;
    StoredString storedRecordKey;
    CAlarm record;
    for (uint64_t i = 0; i < count && !in.failed(); ++i) {
        uint64_t hash = 0;
        bool complete = in.rawString(storedKey, "key");
        if (complete) {
            storedKey.decode(key);
            hash = map.prefetch(key);
            complete = in.string(record.m_text, "text");
        }
        // The fixed fields are checked once per group; a group cut short is
        // read field by field to report the field that is missing.
        if (complete) {
            if (const char* f = in.take(12)) {
                std::memcpy(&record.m_alarm.m_status, f, 4);
                std::memcpy(&record.m_alarm.m_dt, f + 4, 8);
            } else {
                complete = in.i32(record.m_alarm.m_status, "alarm status") && in.f64(record.m_alarm.m_dt, "alarm");
            }
        }
        if (complete) {
            // The record's copy of the key is read past: a record is stored under its key,
            // and one whose copy differed could neither be deleted nor replaced.
            complete = in.rawString(storedRecordKey, "record key");
            if (complete)
                record.m_key = key;
        }
        if (complete) {
            if (const char* f = in.take(20)) {
                std::memcpy(&record.m_rect.left, f, 4);
                std::memcpy(&record.m_rect.top, f + 4, 4);
                std::memcpy(&record.m_rect.right, f + 8, 4);
                std::memcpy(&record.m_rect.bottom, f + 12, 4);
                std::memcpy(&record.m_typeCount, f + 16, 4);
            } else {
                complete = in.i32(record.m_rect.left, "rectangle") && in.i32(record.m_rect.top, "rectangle") &&
                    in.i32(record.m_rect.right, "rectangle") && in.i32(record.m_rect.bottom, "rectangle") &&
                    in.i32(record.m_typeCount, "type and count");
            }
        }
        if (!complete) {
            result.status = in.status();
            result.offset = in.failOffset();
            result.detail = "entry " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " +
                in.failDetail() + " (byte " + std::to_string(in.failOffset()) + ")";
            break;
        }
        map.store(key, hash, std::move(record));
        record = CAlarm{};
        ++result.notesRead;
    }
    if (in.failed() && result.status == LoadResult::Ok) { // the count itself
        result.status = in.status();
        result.offset = in.failOffset();
        result.detail = in.failDetail() + " (byte " + std::to_string(in.failOffset()) + ")";
    }
    result.messageId = messageFor(result.status);
    return result;
}

LoadResult LoadNotesFile(const std::string& path, NotesMap& map)
{
    LoadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            result.status = LoadResult::Missing;
        } else {
            result.status = LoadResult::CannotRead;
            result.messageId = (err == EACCES || err == EPERM) ? kMsgFileAccessDenied : kMsgFileGeneric;
        }
        result.detail = "cannot open " + path + ": " + std::strerror(err);
        return result;
    }
    // A regular file is read in one call into a buffer of its size (one byte
    // more sees the end without another allocation); anything else, or a file
    // that grows meanwhile, in a buffer that doubles.
    struct Buffer {
        char* data = nullptr;
        size_t size = 0;
        size_t capacity = 0;
        ~Buffer() { std::free(data); }
        bool grow(size_t to)
        {
            char* bigger = static_cast<char*>(std::realloc(data, to));
            if (!bigger)
                return false;
            data = bigger;
            capacity = to;
            return true;
        }
    } bytes;
    struct stat st {};
    const size_t fileSize = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    int err = bytes.grow(fileSize > 0 ? fileSize + 1 : 65536) ? 0 : ENOMEM;
    while (err == 0) {
        if (bytes.size == bytes.capacity && !bytes.grow(bytes.capacity * 2)) {
            err = ENOMEM;
            break;
        }
        const ssize_t n = ::read(fd, bytes.data + bytes.size, bytes.capacity - bytes.size);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno != EINTR)
                err = errno;
            continue;
        }
        bytes.size += static_cast<size_t>(n);
    }
    if (err != 0) {
        ::close(fd);
        result.status = LoadResult::CannotRead;
        result.messageId = kMsgFileGeneric;
        result.offset = bytes.size;
        result.detail = "cannot read " + path + ": " + std::strerror(err);
        return result;
    }
    ::close(fd);
    return ReadNotes(std::string_view(bytes.data, bytes.size), map);
}

std::string LoadErrorMessage(const LoadResult& result, const std::string& path)
{
    if (result.ok() || result.status == LoadResult::Missing)
        return {};
    std::string message = FormatString(result.messageId, path);
    if (!message.empty())
        return message;
    switch (result.status) {
    case LoadResult::Truncated:
        return "The notes file " + path + " ends too early (byte " + std::to_string(result.offset) +
            "); " + std::to_string(result.notesRead) + " notes could be read.";
    case LoadResult::BadFormat:
        return "The notes file " + path + " is damaged at byte " + std::to_string(result.offset) + "; " +
            std::to_string(result.notesRead) + " notes could be read.";
    default:
        return "The notes file " + path + " cannot be read (" + result.detail + ").";
    }
}

std::string SerializeNotes(const NotesMap& map)
{
    // Exact when every text is ASCII, so the string is allocated once.
    size_t estimate = 6;
    for (const auto& [key, note] : map)
        estimate += 32 + lengthBytes(key.size()) + key.size() + lengthBytes(note.m_text.size()) +
            note.m_text.size() + lengthBytes(note.m_key.size()) + note.m_key.size();
    std::string out;
    out.reserve(estimate);
    auto append = [&out](const char* p, size_t n) {
        out.append(p, n);
        return true;
    };
    buildImage(map, append);
    return out;
}

std::string WriteErrorMessage(const WriteResult& result, const std::string& path)
{
    std::string message = FileErrorMessage(result.error, path, result.detail);
    if (result.inPlace)
        message += IsEnglishResources() ? "\nThe file was being rewritten in place: it may be incomplete."
                                        : "\nLe fichier était réécrit sur place : il peut être incomplet.";
    return message;
}

WriteResult WriteNotesFile(const NotesMap& map, const std::string& path, OpenMode mode)
{
    AtomicWriteOptions options;
    options.mode = mode;
    return WriteFileAtomically(path, [&map](AtomicFileOutput& out) { return buildImage(map, out); }, options);
}

std::string KeepDamagedFileAside(const std::string& path, std::time_t now)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {};
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return {};
    }
    const std::string base = path + ".damaged-" + FileNameTimeStamp(now);

    std::string copy;
    int out = -1;
    for (int n = 1; n <= 1000 && out < 0; ++n) {
        copy = n == 1 ? base : base + "-" + std::to_string(n);
        out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        ::close(in);
        return {};
    }
    // Written through the save's output, so the write fault of tests reaches it.
    AtomicFileOutput sink(out);
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (!sink.write(buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlink(copy.c_str());
        return {};
    }
    return copy;
}
