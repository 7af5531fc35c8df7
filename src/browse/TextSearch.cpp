#include "browse/TextSearch.h"

#include "notes/NotesMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

QString LocaleUpper(const QString& text, const QLocale& locale)
{
    return locale.toUpper(text);
}

namespace {

// Per locale, for each code point below U+10000: 0 not looked at yet, 1 its upper
// case holds ASCII, 2 it does not. Filled as characters are met, so a search
// costs one upper-casing per distinct character the notes use.
std::vector<signed char>& UpperToAsciiTable(const QLocale& locale)
{
    static std::map<QString, std::unique_ptr<std::vector<signed char>>> tables;
    auto& table = tables[locale.name()];
    if (!table)
        table = std::make_unique<std::vector<signed char>>(0x10000, 0);
    return *table;
}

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
    m_toAscii = &UpperToAsciiTable(m_locale);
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
    const auto* p = reinterpret_cast<const unsigned char*>(noteText.data());
    const auto* end = p + noteText.size();
    std::vector<signed char>& toAscii = *m_toAscii;
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        char32_t c;
        if (b < 0xC0) {
            ++p;
            continue;
        }
        if (b < 0xE0 && end - p >= 2) {
            c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (b >= 0xE0 && b < 0xF0 && end - p >= 3) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            // Characters beyond U+FFFF: none of them upper-cases to ASCII.
            ++p;
            continue;
        }
        signed char& known = toAscii[c];
        if (known == 0)
            known = UpperHoldsAscii(c, m_locale) ? 1 : 2;
        if (known == 1)
            return true;
    }
    return false;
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
