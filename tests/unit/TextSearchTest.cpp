// Matching of the text search: upper case with the locale's mapping, accents
// kept, one line, the whole text (warning and music blocks included).

#include "browse/TextSearch.h"
#include "notes/NotesMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextSearch, MatchesUnderTheLocalesUpperCase)
{
    const QLocale fr(QLocale::French, QLocale::France);
    struct Case {
        const char* search;
        const char* text;
        bool found;
    } cases[] = {
        {"pain", "Acheter du PAIN", true},
        {"pain", "pain au chocolat", true},
        {"pain", "Banque", false},
        {"été", "Vacances d'ÉTÉ", true},
        {"ÉTÉ", "vacances d'été", true},
        {"ete", "Vacances d'ÉTÉ", false},                   // accents matter
        {"e", "é", false},
        {"rendez-vous 10h", "rendez-vous\r\n10h", false},   // not across a line break
        {"rendez-vous 10h", "Le rendez-vous 10h", true},
        {"vous  10h", "vous 10h", false},                   // blanks as typed
        {"reveil", "Lever\r\n ²musik/music/Reveil.mp3", true}, // the music block is searched too
        {"ss", "Straße", true},                             // ß upper-cases to SS
        {"STRASSE", "straße", true},
        {"fin", "Le \xEF\xAC\x81nal", true},                // the ﬁ ligature upper-cases to FI
        {"ìÌ", "XÌì", true},                                // no ASCII in the search text
        {"ìÌ", "XIi", false},
        {"z", "", false},
        {"", "tout", false},                                // an empty search finds nothing
    };
    for (const Case& c : cases) {
        const NoteTextMatcher matcher(c.search, fr);
        EXPECT_EQ(matcher.matches(c.text), c.found) << c.search << " in " << c.text;
    }
}

TEST(TextSearch, CharactersThatUpperCaseToAsciiAreFoundWhereverTheyStand)
{
    // The notes are scanned eight bytes at a time for such characters: each one
    // at every place around a block's edge, after ASCII and after accented letters.
    const QLocale fr(QLocale::French, QLocale::France);
    struct Case {
        const char* search;
        const char* character;
    } cases[] = {{"ss", "ß"}, {"fi", "\xEF\xAC\x81"}, {"i", "ı"}, {"st", "\xEF\xAC\x86"}};
    for (const Case& c : cases) {
        const NoteTextMatcher matcher(c.search, fr);
        for (size_t k = 0; k < 20; ++k) {
            std::string accented;
            for (size_t i = 0; i < k / 2; ++i)
                accented += "é";
            accented += std::string(k % 2, 'x');
            for (const std::string& before : {std::string(k, 'x'), accented}) {
                const std::string text = before + c.character + std::string(20 - k, 'y');
                EXPECT_TRUE(matcher.matches(text)) << c.search << " in " << text;
                EXPECT_FALSE(matcher.matches(before + std::string(20 - k, 'y'))) << c.search;
            }
        }
    }
}

TEST(TextSearch, TurkishDottedAndDotlessI)
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    EXPECT_TRUE(NoteTextMatcher("i", tr).matches("İstanbul"));
    EXPECT_FALSE(NoteTextMatcher("i", tr).matches("Irmak"));
    EXPECT_TRUE(NoteTextMatcher("ı", tr).matches("IRMAK"));
    EXPECT_TRUE(NoteTextMatcher("I", QLocale(QLocale::French, QLocale::France)).matches("ırmak"));
}

TEST(TextSearch, HitsComeInTheMapsOrder)
{
    NotesMap notes;
    const char* texts[] = {"Acheter du PAIN", "Banque", "pain au chocolat", "Painlevé", "Rien"};
    int n = 0;
    for (const char* text : texts) {
        const std::string key = "2603010000" + std::to_string(10 + n++);
        notes[key].m_text = text;
        notes[key].m_key = key;
    }
    std::vector<std::string> expected;
    for (const auto& [key, note] : notes) {
        if (note.m_text != "Banque" && note.m_text != "Rien")
            expected.push_back(key);
    }
    const QLocale fr(QLocale::French, QLocale::France);
    EXPECT_EQ(FindMatchingNotes(notes, NoteTextMatcher("pain", fr)), expected);
    EXPECT_TRUE(FindMatchingNotes(notes, NoteTextMatcher("", fr)).empty());
    EXPECT_TRUE(FindMatchingNotes(notes, NoteTextMatcher("introuvable", fr)).empty());
}

} // namespace
