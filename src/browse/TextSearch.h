#pragma once
// Matching of the text search: a note matches when its whole text, upper-cased
// with the locale's mapping, holds the upper-cased search text. Case does not
// matter ('été' finds 'ÉTÉ'); accents do ('e' does not find 'é'); the search
// text is one line, so it never matches across a line break.

#include <QLocale>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class NotesMap;
struct UpperToAsciiChars;

// Upper case with the locale's mapping (Turkish and Azeri dotted i included).
QString LocaleUpper(const QString& text, const QLocale& locale);

class NoteTextMatcher {
public:
    explicit NoteTextMatcher(std::string_view searchText, const QLocale& locale = QLocale());

    bool empty() const { return m_pattern.isEmpty(); }
    const QString& pattern() const { return m_pattern; }
    bool matches(std::string_view noteText) const;

private:
    // A quick test that every match passes, on the note's bytes: the longest
    // run of ASCII characters of the upper-cased search text occurs in the
    // note without regard to ASCII case, or the note holds a character whose
    // upper case holds ASCII (ß, ı, ﬁ...), which could make the run up. Only
    // notes that pass are upper-cased whole.
    bool mayMatch(std::string_view noteText) const;
    bool holdsRun(std::string_view noteText) const;
    bool holdsCharacterUpperToAscii(std::string_view noteText) const;

    QLocale m_locale;
    QString m_pattern;
    std::string m_run;       // ASCII, lower case; empty: no quick test
    size_t m_anchorAt = 0;   // its character looked for first

    // The characters that are not ASCII but upper-case to something holding
    // ASCII (ß gives SS, ı gives I, the ﬁ ligature FI, ...) under this locale
    // (shared by matchers).
    UpperToAsciiChars* m_toAscii = nullptr;
};

// The keys of the notes that match, in the map's iteration order.
std::vector<std::string> FindMatchingNotes(const NotesMap& notes, const NoteTextMatcher& matcher);
