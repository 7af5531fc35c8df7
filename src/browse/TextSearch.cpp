#include "browse/TextSearch.h"

#include "notes/NotesMap.h"

#include <algorithm>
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

// Rarest first in French and English texts; characters not listed are rarer still.
constexpr std::string_view kCommonAscii = "ESAINTRULODCMPVGBFHQYXJKWZ";

} // namespace

NoteTextMatcher::NoteTextMatcher(std::string_view searchText, const QLocale& locale)
    : m_locale(locale),
      m_pattern(LocaleUpper(QString::fromUtf8(searchText.data(), qsizetype(searchText.size())), locale))
{
    if (m_pattern.isEmpty())
        return;
    // The least common ASCII character of the pattern anchors the quick test.
    int bestRank = -1;
    for (QChar c : m_pattern) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == ' ')
            continue;
        const size_t at = kCommonAscii.find(char(u));
        const int rank = at == std::string_view::npos ? 100 : int(at);
        if (rank > bestRank) {
            bestRank = rank;
            m_anchorUpper = static_cast<unsigned char>(u);
        }
    }
    if (bestRank < 0)
        return;
    m_hasAnchor = true;
    m_anchorLower = (m_anchorUpper >= 'A' && m_anchorUpper <= 'Z') ? m_anchorUpper + ('a' - 'A') : m_anchorUpper;
    m_toAscii = &UpperToAsciiTable(m_locale);
}

bool NoteTextMatcher::mayMatch(std::string_view noteText) const
{
    if (!m_hasAnchor)
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(noteText.data());
    const auto* end = p + noteText.size();
    std::vector<signed char>& toAscii = *m_toAscii;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == m_anchorUpper || b == m_anchorLower)
                return true;
            ++p;
            continue;
        }
        char32_t c;
        if (b >= 0xC0 && b < 0xE0 && end - p >= 2) {
            c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (b >= 0xE0 && b < 0xF0 && end - p >= 3) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
        } else {
            // Continuation bytes and characters beyond U+FFFF: none of them upper-cases to ASCII.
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
