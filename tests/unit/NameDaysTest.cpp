// The name days: a day's first names with its holiday remark, the search for a
// first name, and the daily popup.
#include "browse/NameDays.h"
#include "core/DateTime.h"
#include "core/Globals.h"
#include "settings/SettingsTable.h"
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"
#include "res/ResourceModule.h"

#include "../support/DataFileFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// July before January: the search goes in calendar order, not in file order.
const char kNames[] =
    "[juillet]\n26=Anne, Joachim\n"
    "[janvier]\n2=Basile\n19=Annie\n"
    "[mars]\n19=Joseph\n"
    "[mai]\n1=Fête du travail\n2=Boris\n3=Philippe, Jacques\n"
    "[juin]\n14=Élisée\n"
    "[octobre]\n25=Crépin\n26=Dimitri\n"
    "[décembre]\n6=Nicolas\n7=Ambroise\n31=Sylvestre et tous les saints qui ne tiennent pas dans une seule ligne\n";

// The holiday file's year is not looked at for the remarks.
const char kHolidays[] =
    "[Année]\nAn=1999\n"
    "[mars]\n19=Saint Joseph\n"
    "[mai]\n1=Fête du travail\n"
    "[juillet]\n14=Fête nationale\n";

// Converts local-time fields, with seconds at 0, to a time_t, so every case depends on the local
// time zone of the test run.
std::time_t At(int y, int mo, int d, int h, int mi)
{
    return DateTime::fromFields(y, mo, d, h, mi, 0).toTime();
}

class NameDaysTest : public ProgramFolderFixture {
protected:
    void SetUp() override
    {
        // If the base SetUp failed fatally, nothing is written, so the test does not go on with a
        // half-made folder.
        ProgramFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The names file has a plain-ASCII name while the holiday file's name is accented, so only
        // the second needs QStringLiteral for its UTF-8 text.
        WriteDataFile(dir.path() + "/Fetes.dat", kNames);
        WriteDataFile(dir.path() + QStringLiteral("/Fériés.dat"), kHolidays);
    }

    // Returns the caption of each message box the fake platform recorded, in the order they were
    // shown.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (const auto& m : platform.messages())
            out.push_back(m.caption);
        return out;
    }

    // Month sections are looked up through this locale, so every FillDay and FindFirstName call
    // that passes it reads the French sections.
    const QLocale french{QLocale::French, QLocale::France};
};

TEST_F(NameDaysTest, FillDayAddsTheHolidayRemark)
{
    struct Case {
        std::time_t t;
        const char* field;
    } cases[] = {
        {At(2026, 12, 6, 10, 0), "Nicolas"},
        {At(2026, 12, 6, 10, 0) + 86400, "Ambroise"},
        {At(2026, 5, 2, 0, 0), "Boris"},
        {At(2026, 5, 1, 23, 59), "Fête du travail (jour férié)"},
        {At(2026, 3, 19, 8, 0), "Joseph (jour férié : Saint Joseph)"},
        {At(2026, 7, 14, 8, 0), " (jour férié : Fête nationale)"},
        {At(2026, 8, 15, 8, 0), ""},
        // Only the first 49 characters of an entry are read.
        {At(2026, 12, 31, 8, 0), "Sylvestre et tous les saints qui ne tiennent pas "},
        // The day after tomorrow of 31 December is read in section "janvier", key "2".
        {At(2026, 12, 31, 12, 0) + 2 * 86400, "Basile"},
        // The clocks go back on 25 October 2026: 24 hours after 00:30 is still the 25th.
        {At(2026, 10, 25, 0, 30) + 86400, "Crépin"},
        {At(2026, 10, 25, 1, 30) + 86400, "Dimitri"},
    };
    // The field is the names entry, followed by " (jour férié)" when the holiday entry has the
    // same text, or by " (jour férié : text)" otherwise. An absent names entry leaves a leading
    // space, and a day with no entry in either file gives "". The holiday file's year 1999 is not
    // compared with 2026. Only the first 49 characters are read, days roll over the end of the
    // year, and adding 86400 seconds across the clock change lands on the calendar day that local
    // time gives.
    for (const Case& c : cases)
        EXPECT_EQ(FillDay(platform, c.t, french), c.field) << c.t;
}

TEST_F(NameDaysTest, FillDayUnderAnotherLanguageFindsNoSection)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // English month names match no section of either file, so both days give empty text.
    // LongDateText itself formats in either language.
    EXPECT_EQ(FillDay(platform, At(2026, 12, 6, 10, 0), english), "");
    EXPECT_EQ(FillDay(platform, At(2026, 5, 1, 10, 0), english), "");
    EXPECT_EQ(LongDateText(At(2005, 6, 6, 10, 0), french), "lundi 6 juin 2005");
    EXPECT_EQ(LongDateText(At(2005, 6, 6, 10, 0), english), "Monday 6 June 2005");
    // With the names file gone, the holiday remark still comes, with the leading space of an empty
    // entry.
    QFile::remove(dir.path() + "/Fetes.dat");
    EXPECT_EQ(FillDay(platform, At(2026, 3, 19, 8, 0), french), " (jour férié : Saint Joseph)")
        << "without the names file the remark still comes";
}

TEST_F(NameDaysTest, FindFirstNameShowsOneBoxPerEntryInCalendarOrder)
{
    struct Case {
        const char* query;
        std::vector<std::string> captions;
        std::vector<std::string> texts;
    } cases[] = {
        {"ann", {"Annie", "Anne, Joachim"}, {"Se fête le 19 janvier", "Se fête le 26 juillet"}},
        {"  an ne ", {"Anne, Joachim"}, {"Se fête le 26 juillet"}},
        {"élisée", {"Élisée"}, {"Se fête le 14 juin"}},
        {"ÉLISÉE", {"Élisée"}, {"Se fête le 14 juin"}},
        {"travail", {"Fête du travail"}, {"Se fête le 1 mai"}},
    };
    // A fresh FakePlatform for each query keeps the message lists apart; it points at the same
    // folder, so it reads the same files. Matching is case-insensitive, ignores blanks ("  an ne "
    // finds Anne), accepts part of a name, and reports in calendar order, so janvier comes before
    // juillet even though the file lists juillet first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        FakePlatform fake;
        fake.setProgramPath(platform.programPath());
        FindFirstName(fake, c.query, french);
        ASSERT_EQ(fake.messages().size(), c.captions.size());
        for (std::size_t i = 0; i < c.captions.size(); ++i) {
            EXPECT_EQ(fake.messages()[i].caption, c.captions[i]);
            EXPECT_EQ(fake.messages()[i].text, c.texts[i]);
            EXPECT_EQ(fake.messages()[i].style, MB_OK | MB_ICONINFORMATION);
        }
    }
}

TEST_F(NameDaysTest, FindFirstNameWithoutAnswer)
{
    // A query of blanks only shows no box at all.
    FindFirstName(platform, "   ", french);
    EXPECT_TRUE(platform.messages().empty()) << "blanks only ask nothing";

    // Accents matter: "elisee" is not "Élisée".
    for (const char* query : {"xaviere", "x aviere", "elisee"}) {
        FakePlatform fake;
        fake.setProgramPath(platform.programPath());
        FindFirstName(fake, query, french);
        ASSERT_EQ(fake.messages().size(), 1u) << query;
        // The no-answer caption is the query in upper case with its blanks removed ("x aviere"
        // gives XAVIERE). An unaccented "elisee" does not match the accented entry.
        const std::string upper = query == std::string("elisee") ? "ELISEE" : "XAVIERE";
        EXPECT_EQ(fake.messages()[0].caption, upper);
        EXPECT_EQ(fake.messages()[0].style, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(fake.messages()[0].text,
                  "Pas de réponse pour " + upper +
                      ". Essayez avec une partie du nom. Par exemple Ann pour Annie. Vous pouvez aussi modifier à "
                      "votre convenance le fichier Fetes.dat. Mais attention ne modifiez que les prénoms, les mois "
                      "et les dates sont intangibles...");
    }

    // Without the names file every search goes unanswered, with one box captioned by the
    // upper-case query.
    QFile::remove(dir.path() + "/Fetes.dat");
    FindFirstName(platform, "Anne", french);
    ASSERT_EQ(captions(), std::vector<std::string>{"ANNE"}) << "no names file: no answer";
}

TEST_F(NameDaysTest, UnderTheEnglishModuleTheRemarksAndAnswersAreInEnglish)
{
    // A French user with the English module: the sections are found, the words are the module's.
    ASSERT_TRUE(LoadResourceLibrary(SABLO_BIN_DIR "/en/res.dll"));
    EXPECT_EQ(FillDay(platform, At(2026, 5, 1, 10, 0), french), "Fête du travail (public holiday)");
    EXPECT_EQ(FillDay(platform, At(2026, 3, 19, 8, 0), french), "Joseph (public holiday: Saint Joseph)");
    FindFirstName(platform, "ann", french);
    FindFirstName(platform, "xaviere", french);
    // The module is reset before the assertions, so a failed assertion cannot leave the English
    // module loaded for later tests. Section lookup still follows the French locale; only the
    // words shown come from the module.
    ResetResourceModule();
    ASSERT_EQ(platform.messages().size(), 3u);
    EXPECT_EQ(platform.messages()[0].text, "Celebrated on January 19");
    EXPECT_EQ(platform.messages()[1].text, "Celebrated on July 26");
    EXPECT_EQ(platform.messages()[1].caption, "Anne, Joachim");
    EXPECT_EQ(platform.messages()[2].caption, "XAVIERE");
    EXPECT_EQ(platform.messages()[2].text.rfind("No answer for XAVIERE. Try with a part of the name", 0), 0u);
}

// --- the daily popup ---------------------------------------------------------

class DailyNameDayCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with the option on and the time at 09:30. Only the hour and minute of
        // g_heureFete are compared; the 1970 day is just a carrier.
        ResetGlobals();
        ResetSettings();
        g_fetesActives = 1;
        // 09:30 local time, stored as a moment of 1 January 1970.
        g_heureFete = At(1970, 1, 1, 9, 30);
    }
    // Clears g_lastNameDay and g_nameDayOpen so a later test does not start with a day already
    // recorded or a window marked open.
    void TearDown() override { ResetGlobals(); }

    // Runs the check; true when the window opened.
    bool check(int day, int hour, int minute, const std::string& locale = "fr_FR.UTF-8")
    {
        bool opened = false;
        // The callback stands in for opening the window; g_nameDayOpen must be true while it runs
        // and false again afterwards.
        DailyNameDayCheck(day, hour, minute, locale, [&] {
            opened = true;
            EXPECT_TRUE(g_nameDayOpen) << "set while the window is shown";
        });
        return opened;
    }
};

TEST_F(DailyNameDayCheckTest, OpensFromTheHourAndTheMinuteEachReached)
{
    struct Case {
        int hour, minute;
        bool opens;
    } cases[] = {
        {10, 15, false},  // started at 10:15: the minute 15 is below 30
        {10, 30, true},
        {9, 45, true},
        {9, 30, true},
        {9, 29, false},
        {8, 45, false},
        {23, 59, true},
        {0, 0, false},
    };
    // Hour and minute are compared separately, and both must reach the set time: 10:15 has the
    // hour but minute 15 < 30. When the window opens, the day is recorded in g_lastNameDay;
    // otherwise it stays 0.
    for (const Case& c : cases) {
        // Globals are reset for each case, because an opening records day 13 and would block the
        // next case.
        ResetGlobals();
        ResetSettings();
        g_fetesActives = 1;
        g_heureFete = At(1970, 1, 1, 9, 30);
        EXPECT_EQ(check(13, c.hour, c.minute), c.opens) << c.hour << ":" << c.minute;
        EXPECT_FALSE(g_nameDayOpen);
        EXPECT_EQ(g_lastNameDay, c.opens ? 13 : 0);
    }
}

TEST_F(DailyNameDayCheckTest, OnceADayFrenchOnlyOptionOnAndNoWindowOpen)
{
    // Non-French locales, the option turned off, or a window already open all give no window, and
    // the open flag is left as it was.
    EXPECT_FALSE(check(13, 10, 45, "en_US.UTF-8"));
    EXPECT_FALSE(check(13, 10, 45, "C"));
    g_fetesActives = 0;
    EXPECT_FALSE(check(13, 10, 45));
    g_fetesActives = 1;
    g_nameDayOpen = true;
    EXPECT_FALSE(check(13, 10, 45)) << "a name-day window is on screen";
    EXPECT_TRUE(g_nameDayOpen);
    g_nameDayOpen = false;

    // A recorded day blocks further windows until the day number changes. Only that number is
    // kept, so going back to day 13 after day 14 opens the window again.
    EXPECT_TRUE(check(13, 10, 45));
    EXPECT_FALSE(check(13, 10, 50)) << "once a day";
    EXPECT_FALSE(check(13, 23, 59));
    EXPECT_FALSE(check(14, 9, 0)) << "the next day, not before the time";
    EXPECT_TRUE(check(14, 9, 30));
    EXPECT_EQ(g_lastNameDay, 14);
    EXPECT_TRUE(check(13, 9, 30)) << "the day of the month is all that is remembered";
}

}   // namespace
