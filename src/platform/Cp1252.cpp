/*
 * Converts between Windows-1252 bytes, UTF-8 and UTF-16. Bytes below 0x80 pass through unchanged,
 * 0xA0..0xFF equal their code points, and 0x80..0x9F go through kHigh in both directions. nextUtf8
 * does the strict UTF-8 decoding that the encoder, the validator and the UTF-16 conversion share.
 */
#include "platform/Cp1252.h"

#include <array>

namespace {
// 0x80..0x9F; the unassigned bytes keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks one to four bytes by the range of c; for example 0xE9 becomes 0xC3 0xA9 (0xC0 | 0x03, then
// 0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at i; returns false on a malformed one.
bool nextUtf8(std::string_view s, size_t& i, char32_t& c)
{
    // Expects i < s.size(); the lead byte's high bits give the length and its low bits the first
    // bits of the value.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len;
    if (b0 < 0x80) { c = b0; len = 1; }
    else if ((b0 & 0xE0) == 0xC0) { c = b0 & 0x1F; len = 2; }
    else if ((b0 & 0xF0) == 0xE0) { c = b0 & 0x0F; len = 3; }
    else if ((b0 & 0xF8) == 0xF0) { c = b0 & 0x07; len = 4; }
    else return false;
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, below the
    // two-byte minimum 0x80, so it fails.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += len;
    return true;
}
} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += ch;
        else appendUtf8(out, b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) { out += utf8[i++]; continue; }
        char32_t c;
        if (!nextUtf8(utf8, i, c)) return std::nullopt;
        // Any other code point must be found in kHigh, where index k gives byte 0x80 + k, or the
        // whole conversion returns nullopt.
        if (c >= 0xA0 && c <= 0xFF) { out += static_cast<char>(c); continue; }
        bool found = false;
        for (size_t k = 0; k < kHigh.size(); ++k) {
            if (kHigh[k] == c) { out += static_cast<char>(0x80 + k); found = true; break; }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    char32_t c;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) { ++i; continue; }
        if (!nextUtf8(bytes, i, c)) return false;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner becomes U+FFFD.
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c;
        // A malformed sequence yields U+FFFD and skips only its first byte, so decoding resumes at
        // the next one.
        if (!nextUtf8(utf8, i, c)) { c = 0xFFFD; ++i; }
        // Code points above U+FFFF split into a pair: 0x1F600 - 0x10000 = 0xF600 gives 0xD800 +
        // 0x3D and 0xDC00 + 0x200.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
