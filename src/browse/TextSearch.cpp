#include "browse/TextSearch.h"

#include "notes/NotesMap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

QString LocaleUpper(const QString& text, const QLocale& locale)
{
    return locale.toUpper(text);
}

namespace {

bool UpperHoldsAscii(char32_t c, const QLocale& locale)
{
    if (c >= 0xD800 && c < 0xE000)
        return false;
    const QString upper = locale.toUpper(QString(QChar(char16_t(c))));
    return std::any_of(upper.begin(), upper.end(), [](QChar u) { return u.unicode() < 0x80; });
}

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

// Per locale: for each code point below U+10000, 0 not looked at yet, 1 its
// upper case holds ASCII, 2 it does not. The characters of two bytes in UTF-8
// are all looked at when the table is made (1,920 of them); the others as they
// are met, so a search costs one upper-casing per distinct character the notes use.
// 'suspect' marks the bytes a scan stops at: the last byte of a two-byte
// character whose upper case holds ASCII, and the first byte of every character
// of three bytes.
struct UpperToAsciiChars {
    std::vector<signed char> known = std::vector<signed char>(0x10000, 0);
    std::array<unsigned char, 256> suspect{};

    static UpperToAsciiChars& Of(const QLocale& locale)
    {
        static std::map<QString, std::unique_ptr<UpperToAsciiChars>> tables;
        auto& table = tables[locale.name()];
        if (!table) {
            table = std::make_unique<UpperToAsciiChars>();
            for (char32_t c = 0x80; c < 0x800; ++c) {
                const bool holds = UpperHoldsAscii(c, locale);
                table->known[c] = holds ? 1 : 2;
                if (holds)
                    table->suspect[0x80 | (c & 0x3F)] = 1;
            }
            for (int b = 0xE0; b < 0xF0; ++b)
                table->suspect[size_t(b)] = 1;
        }
        return *table;
    }
};

NoteTextMatcher::NoteTextMatcher(std::string_view searchText, const QLocale& locale)
    : m_locale(locale),
      m_pattern(LocaleUpper(QString::fromUtf8(searchText.data(), qsizetype(searchText.size())), locale))
{
    // The longest run of ASCII characters of the pattern.
    std::string run;
    for (QChar c : m_pattern) {
        if (c.unicode() < 0x80) {
            run += char(AsciiLower(static_cast<unsigned char>(c.unicode())));
            if (run.size() > m_run.size())
                m_run = run;
        } else {
            run.clear();
        }
    }
    if (m_run.empty())
        return;
    m_toAscii = &UpperToAsciiChars::Of(m_locale);
    // Its rarest character in French and English texts anchors the search for it.
    constexpr std::string_view kCommonFirst = "esaintrulodcmpvgbfhqyxjkwz";
    size_t bestRank = 0;
    for (size_t i = 0; i < m_run.size(); ++i) {
        const size_t at = kCommonFirst.find(m_run[i]);
        const size_t rank = at == std::string_view::npos ? kCommonFirst.size() + 1 : at + 1;
        if (rank > bestRank) {
            bestRank = rank;
            m_anchorAt = i;
        }
    }
}

bool NoteTextMatcher::holdsRun(std::string_view noteText) const
{
    // Non-ASCII bytes never equal an ASCII one, so the run is found in the UTF-8
    // bytes: look for its rarest character in either case, then compare around it.
    const auto* text = reinterpret_cast<const unsigned char*>(noteText.data());
    const size_t n = noteText.size(), m = m_run.size();
    if (m > n)
        return false;
    const unsigned char lower = static_cast<unsigned char>(m_run[m_anchorAt]);
    const unsigned char upper = lower >= 'a' && lower <= 'z' ? lower - ('a' - 'A') : lower;
    const unsigned char* from = text + m_anchorAt;
    const unsigned char* last = text + (n - m) + m_anchorAt; // last place the anchor may stand
    while (from <= last) {
        const size_t left = size_t(last - from) + 1;
        const auto* a = static_cast<const unsigned char*>(std::memchr(from, lower, left));
        const auto* b = upper != lower ? static_cast<const unsigned char*>(std::memchr(from, upper, a ? size_t(a - from) : left))
                                       : nullptr;
        const unsigned char* at = b ? b : a;
        if (!at)
            return false;
        const unsigned char* start = at - m_anchorAt;
        size_t j = 0;
        while (j < m && AsciiLower(start[j]) == static_cast<unsigned char>(m_run[j]))
            ++j;
        if (j == m)
            return true;
        from = at + 1;
    }
    return false;
}

bool NoteTextMatcher::holdsCharacterUpperToAscii(std::string_view noteText) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(noteText.data());
    const size_t n = noteText.size();
    UpperToAsciiChars& chars = *m_toAscii;
    // Whether the character that begins at 'at' (a byte 0xC0 or above)
    // upper-cases to something holding ASCII. Characters beyond U+FFFF never do.
    auto upperHoldsAscii = [&](size_t at) {
        const unsigned char b = text[at];
        char32_t c;
        if (b < 0xE0 && n - at >= 2)
            c = char32_t(b & 0x1F) << 6 | (text[at + 1] & 0x3F);
        else if (b >= 0xE0 && b < 0xF0 && n - at >= 3)
            c = char32_t(b & 0x0F) << 12 | char32_t(text[at + 1] & 0x3F) << 6 | (text[at + 2] & 0x3F);
        else
            return false;
        signed char& known = chars.known[c];
        if (known == 0)
            known = UpperHoldsAscii(c, m_locale) ? 1 : 2;
        return known == 1;
    };
    // The characters that begin in [from, to), and the one a byte there belongs to.
    auto anyIn = [&](size_t from, size_t to) {
        for (size_t at = from >= 3 ? from - 3 : 0; at < to; ++at) {
            if (text[at] >= 0xC0 && upperHoldsAscii(at))
                return true;
        }
        return false;
    };
    // Eight bytes at a time, without a branch per byte: only a block holding a
    // suspect byte is looked at closely (in French texts, hardly any is).
    const unsigned char* suspect = chars.suspect.data();
    size_t at = 0;
    for (; n - at >= 8; at += 8) {
        const unsigned char* p = text + at;
        if ((suspect[p[0]] | suspect[p[1]] | suspect[p[2]] | suspect[p[3]] | suspect[p[4]] | suspect[p[5]] |
             suspect[p[6]] | suspect[p[7]]) != 0 &&
            anyIn(at, at + 8))
            return true;
    }
    return at < n && anyIn(at, n);
}

bool NoteTextMatcher::mayMatch(std::string_view noteText) const
{
    return m_run.empty() || holdsRun(noteText) || holdsCharacterUpperToAscii(noteText);
}

bool NoteTextMatcher::matches(std::string_view noteText) const
{
    if (m_pattern.isEmpty() || !mayMatch(noteText))
        return false;
    const QString text = QString::fromUtf8(noteText.data(), qsizetype(noteText.size()));
    return LocaleUpper(text, m_locale).contains(m_pattern);
}

std::vector<std::string> FindMatchingNotes(const NotesMap& notes, const NoteTextMatcher& matcher)
{
    std::vector<std::string> keys;
    if (matcher.empty())
        return keys;
    for (const auto& [key, note] : notes) {
        if (matcher.matches(note.m_text))
            keys.push_back(key);
    }
    return keys;
}
