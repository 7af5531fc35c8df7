// The rows of the notes list: what a row shows, the orders of both columns,
// and where the controls go when the window is resized.

#include "browse/ListLayout.h"
#include "browse/ListTexts.h"
#include "browse/NotesListModel.h"
#include "browse/TextCollation.h"
#include "core/Globals.h"
#include "notes/NotesMap.h"

#include <QCollator>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ListTexts, LeadingTextAndPrintTitleCutAtTheirCharacters)
{
    struct Case {
        const char* text;
        const char* shown;   // Note cell
        const char* title;   // printed title
    } cases[] = {
        {"Dentiste: 15h", "Dentiste", "Dentiste"},
        {"a/b", "a/b", "a"},                       // slash cuts the title only
        {"x|y", "x|y", "x"},                       // so does the vertical bar
        {"Première ligne\r\nseconde", "Première ligne", "Première ligne"},
        {":début", "", ""},                        // a cutting character first: an empty cell
        {"Quoi ? Rien", "Quoi ", "Quoi "},
        {"a\\b*c", "a", "a"},
        {"Train\r\n²msgPrevVous avez demandé\r\n ²musik/music/r.mp3", "Train", "Train"},
        {"sans coupure", "sans coupure", "sans coupure"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListLeadingText(c.text), c.shown) << c.text;
        EXPECT_EQ(ListPrintTitle(c.text), c.title) << c.text;
    }
}

TEST(ListTexts, DateCellIsTheLongDateAndTwentyFourHourTimeOrEmpty)
{
    const DateTime evening = DateTime::fromFields(2026, 3, 5, 21, 7);
    EXPECT_EQ(ListDateText(evening, QLocale(QLocale::French, QLocale::France)), "jeudi 5 mars 2026 21:07");
    EXPECT_EQ(ListDateText(evening, QLocale(QLocale::English, QLocale::UnitedStates)), "Thursday, March 5, 2026 21:07");
    EXPECT_EQ(ListDateText(DateTime(), QLocale(QLocale::French, QLocale::France)), "");
    // A time a hair before the minute shows that minute (fields are rounded to the second).
    EXPECT_EQ(ListDateText(DateTime(DateTime::fromFields(2026, 3, 5, 8, 0).m_dt - 0.1 / 86400),
                           QLocale(QLocale::French, QLocale::France)),
              "jeudi 5 mars 2026 08:00");
}

TEST(ListLayout, ScaleInSinglePrecisionAndTruncation)
{
    struct Case {
        int dpi, width, height;
        QRect list;
        int buttonX;
    } cases[] = {
        {96, 800, 500, {5, 5, 674, 489}, 705},     // s slightly above 1: 125 s and 10 s truncate down
        {96, 552, 258, {5, 5, 426, 247}, 457},
        {144, 1200, 750, {7, 7, 1012, 734}, 1058}, // 95 x 1.5 = 142.5 truncates to 142
        {192, 1000, 600, {10, 10, 749, 579}, 810},
    };
    for (const Case& c : cases) {
        const ListLayout layout = ComputeListLayout(c.dpi, c.width, c.height);
        EXPECT_EQ(layout.list, c.list) << c.dpi << " " << c.width << "x" << c.height;
        EXPECT_EQ(layout.buttonX, c.buttonX) << c.dpi;
    }
}

class NotesListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ResetGlobals();
    }

    void add(const std::string& key, const std::string& text, DateTime alarm)
    {
        CAlarm& note = notes[key];
        note.m_key = key;
        note.m_text = text;
        note.m_alarm = alarm;
    }

    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> cells;
        for (int row = 0; row < model.rowCount(); ++row)
            cells.push_back(model.data(model.index(row, c)).toString().toStdString());
        return cells;
    }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> k;
        for (int row = 0; row < model.rowCount(); ++row)
            k.push_back(model.rowKey(row));
        return k;
    }

    NotesMap notes;
    NotesListModel model{notes};
};

TEST_F(NotesListModelTest, DatesComeEarliestFirstAndEachClickOnDateReverses)
{
    add("260301000001", "Cinq mars", DateTime::fromFields(2026, 3, 5, 10, 0));
    add("260301000002", "Premier mars", DateTime::fromFields(2026, 3, 1, 8, 0));
    add("260301000003", "Sans date", DateTime());
    model.fill();
    const std::vector<std::string> earliestFirst = {"Sans date", "Premier mars", "Cinq mars"};
    EXPECT_EQ(column(0), earliestFirst);
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "dimanche 1 mars 2026 08:00", "jeudi 5 mars 2026 10:00"}));
    EXPECT_EQ(keys(), (std::vector<std::string>{"260301000003", "260301000002", "260301000001"}));

    model.toggleSort(NotesListModel::DateColumn);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Cinq mars", "Premier mars", "Sans date"}));
    EXPECT_EQ(keys(), (std::vector<std::string>{"260301000001", "260301000002", "260301000003"}));
    EXPECT_EQ(g_listSortAscending[1], 0);

    // The direction is kept by the next fill (never reset while the program runs).
    model.fill();
    EXPECT_EQ(column(0), (std::vector<std::string>{"Cinq mars", "Premier mars", "Sans date"}));
    model.toggleSort(NotesListModel::DateColumn);
    EXPECT_EQ(column(0), earliestFirst);
}

TEST_F(NotesListModelTest, TextsSortWithoutCaseOnTheWholeTextAndFillSortsByDateAgain)
{
    add("260301000001", "banane", DateTime::fromFields(2026, 3, 1, 8, 0));
    add("260301000002", "Abricot", DateTime::fromFields(2026, 3, 2, 8, 0));
    add("260301000003", "cerise", DateTime::fromFields(2026, 3, 3, 8, 0));
    // Both show "Élan"; the whole texts decide (z after a), and É sorts with E, not after z.
    add("260301000004", "Élan: zèbre", DateTime::fromFields(2026, 3, 4, 8, 0));
    add("260301000005", "élan: abeille", DateTime::fromFields(2026, 3, 5, 8, 0));
    model.fill();

    model.toggleSort(NotesListModel::NoteColumn);
    EXPECT_EQ(g_listSortAscending[0], 1);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Abricot", "banane", "cerise", "élan", "Élan"}));
    EXPECT_EQ(model.rowKey(3), "260301000005");
    EXPECT_EQ(model.rowKey(4), "260301000004");

    model.toggleSort(NotesListModel::NoteColumn);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Élan", "élan", "cerise", "banane", "Abricot"}));
    EXPECT_EQ(model.rowKey(0), "260301000004");

    // A rebuild sorts by date again in the Date column's direction.
    model.fill();
    EXPECT_EQ(column(0), (std::vector<std::string>{"banane", "Abricot", "cerise", "Élan", "élan"}));
}

TEST_F(NotesListModelTest, RowsLookTheirNotesUpAndKeepNothingOfTheTexts)
{
    add("260301000001", "Avant: après", DateTime::fromFields(2026, 3, 1, 8, 0));
    model.fill();
    notes["260301000001"].m_text = "Changé";
    EXPECT_EQ(column(0), std::vector<std::string>{"Changé"});
    notes.remove("260301000001");
    EXPECT_EQ(column(0), std::vector<std::string>{""});
    EXPECT_EQ(model.rowKey(5), "");
    model.fill();
    EXPECT_EQ(model.rowCount(), 0);
}

// Texts whose order the short keys could get wrong: equal starts longer than a
// key with differences after it (in case, accents, length), a combining accent
// or a contraction where a key stops, expansions, blanks, digits, punctuation,
// other scripts, characters beyond U+FFFF and empty texts.
std::vector<std::string> TrickyTexts()
{
    std::vector<std::string> texts = {
        "", " ", "  espace devant", "\tTabulation", "1 rue", "10 rue", "2 rue", "9 h 30", "-tiret", "(parenthèse",
        "«guillemets»", "banane", "Abricot", "cerise", "Élan", "élan", "elan", "Elan", "ÉLAN", "élans", "e\u0301lan",
        "Élan: zèbre", "élan: abeille", "cote", "côte", "coté", "côté", "COTE", "æther", "aether", "Straße", "strasse",
        "œuvre", "oeuvre", "ﬁn", "fin", "Ωmega", "Ελλάδα", "日本", "😀 sourire", "aa", "å", "Aabenraa", "Ab",
        "Train\r\n²msgPrevVous avez demandé\r\n ²musik/music/r.mp3", "Train"};
    // Starts as long as a key and more, every way they may go on.
    const std::string stems[] = {"Rendez-vous chez le dentiste à 9 h 30", "RENDEZ-VOUS CHEZ LE DENTISTE À 9 H 30",
                                 "rendez-vous chez le dentiste a 9 h 30", "Anniversaire de Noël à Lyon, pour"};
    const std::string endings[] = {"", " demain", " Demain", " démain", "a", "B", "\r\nsuite", " zèbre", "\u0301",
                                   "\u0301e", "😀", " 10", " 9"};
    for (const std::string& stem : stems)
        for (const std::string& ending : endings)
            texts.push_back(stem + ending);
    // A combining accent, two combining letters that swap places when the text
    // is normalised (U+0363 goes after the virama U+094D, and both weigh at the
    // primary level), or the second half of a contraction (Danish "aa"), at
    // every place a key may stop.
    for (size_t n = 18; n < 30; ++n) {
        const std::string start(n, 'x');
        texts.push_back(start + "e\u0301z");
        texts.push_back(start + "ez");
        texts.push_back(start + "e\u0363\u094Dz");
        texts.push_back(start + "e\u094D");
        texts.push_back(start + "aab");
        texts.push_back(start + "åa");
        texts.push_back(start + "ab");
    }
    return texts;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(TextCollation, KeysOrderTextsAsTheirWholeTextsDoUnderEachLocale)
{
    const std::vector<std::string> texts = TrickyTexts();
    const QLocale locales[] = {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Danish, QLocale::Denmark), QLocale::c()};
    for (const QLocale& locale : locales) {
        const TextCollation collation(locale);
        QCollator reference(locale);
        reference.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<TextCollation::Key> keys;
        std::vector<QCollatorSortKey> referenceKeys;
        for (const std::string& text : texts) {
            keys.push_back(collation.key(text));
            referenceKeys.push_back(reference.sortKey(QString::fromStdString(text)));
        }
        int decidedByKeys = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = 0; j < texts.size(); ++j) {
                const int whole = Sign(collation.compare(texts[i], texts[j]));
                const int byKeys = Sign(TextCollation::compareKeys(keys[i], keys[j]));
                if (byKeys != 0) {
                    ++decidedByKeys;
                    EXPECT_EQ(byKeys, whole) << locale.name().toStdString() << ": '" << texts[i] << "' '" << texts[j] << "'";
                }
                // The whole order is the locale collator's without case (the C
                // locale's keys of that collator do not fold case: see below).
                if (locale.language() != QLocale::C) {
                    EXPECT_EQ(whole, Sign(referenceKeys[i].compare(referenceKeys[j])))
                        << locale.name().toStdString() << ": '" << texts[i] << "' '" << texts[j] << "'";
                }
            }
        }
        // Most pairs are told apart by their keys alone.
        EXPECT_GT(decidedByKeys, int(texts.size() * texts.size()) / 2) << locale.name().toStdString();
    }
    // The C locale: without case too, accents after their letters.
    const TextCollation c{QLocale::c()};
    EXPECT_LT(c.compare("abricot", "Banane"), 0);
    EXPECT_LT(c.compare("Banane", "cerise"), 0);
    EXPECT_EQ(c.compare("ÉLAN", "élan"), 0);
    EXPECT_LT(c.compare("élan", "Elan zèbre"), 0);
}

TEST_F(NotesListModelTest, NoteOrderIsTheWholeTextsOrderAndKeepsEqualTextsInTheirPlaces)
{
    const std::vector<std::string> texts = TrickyTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        add(std::to_string(260301000000LL + long(i)), texts[i], DateTime::fromFields(2026, 3, 1 + int(i % 28), 8, int(i % 60)));
    model.fill();
    QCollator reference(QLocale(QLocale::French, QLocale::France));
    reference.setCaseSensitivity(Qt::CaseInsensitive);
    for (int direction : {1, 0}) {
        // Texts equal without case ('ÉLAN', 'élan') keep the order they had.
        std::vector<std::string> expected = keys();
        std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
            const int c = reference.compare(QString::fromStdString(notes.find(a)->m_text),
                                            QString::fromStdString(notes.find(b)->m_text));
            return direction ? c < 0 : c > 0;
        });
        model.toggleSort(NotesListModel::NoteColumn);
        ASSERT_EQ(g_listSortAscending[0], direction);
        EXPECT_EQ(keys(), expected) << "direction " << direction;
    }
}

TEST(CompareAlarms, InstantThenStatusGivesATotalOrder)
{
    const DateTime a(46000.5), later(46000.75), invalid(46000.5, DateTime::Invalid);
    EXPECT_EQ(CompareAlarms(later, a), 1);
    EXPECT_EQ(CompareAlarms(a, later), -1);
    EXPECT_EQ(CompareAlarms(a, DateTime(46000.5)), 0);
    EXPECT_EQ(CompareAlarms(a, invalid), -CompareAlarms(invalid, a));
    EXPECT_NE(CompareAlarms(a, invalid), 0);
}

} // namespace
