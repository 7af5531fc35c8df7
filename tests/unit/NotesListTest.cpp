// The rows of the notes list: what a row shows, the orders of both columns,
// and where the controls go when the window is resized.

#include "browse/ListLayout.h"
#include "browse/ListTexts.h"
#include "browse/NotesListModel.h"
#include "core/Globals.h"
#include "notes/NotesMap.h"

#include <gtest/gtest.h>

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
