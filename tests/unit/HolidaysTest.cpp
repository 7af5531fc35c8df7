// The holiday file: the day states the calendar is answered with, and the file
// written for any year.
#include "browse/Holidays.h"
#include "platform/Cp1252.h"
#include "platform/Profile.h"
#include "platform/fake/FakePlatform.h"

#include "../support/DataFileFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>

namespace {

// Besides real entries, "5=" in May has an empty value while "5=x" in June has one, and February
// has a key 30, so the cases can tell an empty entry from a holiday and show that day keys are not
// checked against the month's length.
const char kHolidays2005[] =
    "[Année]\nAn=2005\n"
    "[janvier]\n1=Jour de l'an\n"
    "[février]\n2=Chandeleur\n30=Jamais\n"
    "[mai]\n1=Fête du travail\n5=\n8=Victoire 1945\n"
    "[juin]\n5=x\n"
    "[novembre]\n11=Armistice 1918\n"
    "[décembre]\n25=Noël\n";

// The holiday file is written into the fixture's folder `dir`, which is where HolidayDayStates
// finds it through the fake platform, as the changing results below show.
class HolidayDayStatesTest : public ProgramFolderFixture {
protected:
    QString holidayPath() const { return dir.path() + QStringLiteral("/Fériés.dat"); }
};

// Day 1 takes bit 0 and day 31 takes bit 30, so one 32-bit mask covers any month.
constexpr std::uint32_t Bit(int day) { return std::uint32_t(1) << (day - 1); }

TEST_F(HolidayDayStatesTest, ServesTheFilesYearByTheRules)
{
    WriteDataFile(holidayPath(), kHolidays2005);
    struct Case {
        const char* shown;
        const char* locale;
        // Three consecutive months are asked for, starting at m0 of y0, and masks gives the
        // expected mask for each in order. For 2005, 4 the months are 4, 5 and 6: April has no
        // section, May gives days 1 and 8, June gives day 5. The table shows that the file answers
        // only when the middle month falls in its An year, and in that case it also serves the
        // neighbouring month across a year boundary.
        int y0, m0;   // the request: the partly shown month before the one on show
        std::array<std::uint32_t, 3> masks;
    } cases[] = {
        // "5=" is no holiday, "5=x" is one.
        {"May 2005", "fr_FR.UTF-8", 2005, 4, {0, Bit(1) | Bit(8), Bit(5)}},
        {"May 2006", "fr_FR.UTF-8", 2006, 4, {0, 0, 0}},
        // December of the year before and February take their sections' bits; a key
        // for a day February lacks is read like any other.
        {"January 2005", "fr_FR.UTF-8", 2004, 12, {Bit(25), Bit(1), Bit(2) | Bit(30)}},
        {"December 2005", "fr_FR.UTF-8", 2005, 11, {Bit(11), Bit(25), Bit(1)}},
        {"January 2006", "fr_FR.UTF-8", 2005, 12, {0, 0, 0}},
        {"May 2005, English locale", "en_US.UTF-8", 2005, 4, {0, 0, 0}},
        {"May 2005, C locale", "C", 2005, 4, {0, 0, 0}},
        {"May 2005, locale fr", "fr", 2005, 4, {0, Bit(1) | Bit(8), Bit(5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Sections are looked up only under a French locale name: "fr" and fr_FR match, while
        // en_US and C give all-zero masks.
        platform.setUserLocaleName(c.locale);
        const std::vector<std::uint32_t> masks = HolidayDayStates(platform, c.y0, c.m0, 3);
        ASSERT_EQ(masks.size(), 3u);
        EXPECT_EQ(masks[0], c.masks[0]);
        EXPECT_EQ(masks[1], c.masks[1]);
        EXPECT_EQ(masks[2], c.masks[2]);
    }
}

TEST_F(HolidayDayStatesTest, ReadsTheFileAtEveryRequestAndFailsQuietly)
{
    // With no file the call still returns three masks, all zero, rather than failing.
    EXPECT_EQ(HolidayDayStates(platform, 2005, 4, 3), std::vector<std::uint32_t>(3, 0)) << "no file";
    WriteDataFile(holidayPath(), kHolidays2005);
    EXPECT_EQ(HolidayDayStates(platform, 2005, 4, 3)[1], Bit(1) | Bit(8));
    // A new file for 2006 is seen by the next request, without a restart.
    std::string next = kHolidays2005;
    // The first "2005" in the text is the An value, so only the year changes. The appended line
    // lands in décembre, the last section, and adds day 31 there.
    next.replace(next.find("2005"), 4, "2006");
    next += "31=Saint-Sylvestre\n";
    WriteDataFile(holidayPath(), next);
    // The file is read again on every call, so the rewritten year stops serving 2005 straight
    // away.
    EXPECT_EQ(HolidayDayStates(platform, 2005, 4, 3), std::vector<std::uint32_t>(3, 0));
    EXPECT_EQ(HolidayDayStates(platform, 2006, 11, 3), (std::vector<std::uint32_t>{Bit(11), Bit(25) | Bit(31), Bit(1)}));
    // Without a year the file serves nothing.
    WriteDataFile(holidayPath(), "[mai]\n1=Fête du travail\n");
    EXPECT_EQ(HolidayDayStates(platform, 2005, 4, 3), std::vector<std::uint32_t>(3, 0));
    // A file without [Année] is treated as year 0, so a request whose middle month lies in year 0
    // gets the May mask.
    EXPECT_EQ(HolidayDayStates(platform, 0, 4, 3), (std::vector<std::uint32_t>{0, Bit(1), 0}))
        << "a missing year reads as 0";
}

// The table includes the earliest possible Gregorian Easter (month 3, day 22) and the latest
// (month 4, day 25), each in two different years.
TEST(HolidayFile, EasterSundays)
{
    struct Case {
        int year, month, day;
    } cases[] = {{2005, 3, 27}, {2008, 3, 23}, {2011, 4, 24}, {2019, 4, 21}, {2027, 3, 28},
                 {2038, 4, 25}, {1818, 3, 22}, {2285, 3, 22}, {1943, 4, 25}, {2000, 4, 23}};
    for (const Case& c : cases) {
        const MonthDay easter = EasterSunday(c.year);
        EXPECT_EQ(easter.month, c.month) << c.year;
        EXPECT_EQ(easter.day, c.day) << c.year;
    }
}

TEST(HolidayFile, ReproducesTheShippedFile)
{
    // HolidayFileText must reproduce the shipped data file byte for byte, including its encoding
    // and line ends, because it is compared to the raw bytes.
    QFile shipped(QStringLiteral(SABLO_SOURCE_DIR "/src/res/data/Fériés.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    EXPECT_EQ(HolidayFileText(2027), bytes.toStdString());
}

TEST(HolidayFile, EarlyAndLateEaster)
{
    // Easter on 23 March 2008: Ascension falls on 1 May and shares its entry.
    const std::string early = Cp1252ToUtf8(HolidayFileText(2008));
    EXPECT_NE(early.find("[Année]\r\nAn=2008\r\n"), std::string::npos);
    EXPECT_NE(early.find("[mars]\r\n24=Lundi de Pâques\r\n\r\n[avril]\r\n\r\n"), std::string::npos);
    EXPECT_NE(early.find("[mai]\r\n1=Fête du travail, Ascension\r\n8=Victoire 1945\r\n12=Lundi de Pentecôte\r\n\r\n"),
              std::string::npos);
    // Easter on 25 April 2038: Ascension on 3 June, Whit Monday on 14 June.
    const std::string late = Cp1252ToUtf8(HolidayFileText(2038));
    EXPECT_NE(late.find("[mars]\r\n\r\n[avril]\r\n26=Lundi de Pâques\r\n\r\n"), std::string::npos);
    EXPECT_NE(late.find("[mai]\r\n1=Fête du travail\r\n8=Victoire 1945\r\n\r\n[juin]\r\n3=Ascension\r\n14=Lundi de Pentecôte\r\n\r\n"),
              std::string::npos);
    // The last section takes 23 bytes in UTF-8 (é and ë take two bytes each), so the file ends
    // right after its last entry with no blank line.
    EXPECT_EQ(late.substr(late.size() - 23), "[décembre]\r\n25=Noël\r\n");
}

TEST(HolidayFile, TheCommandPrintsTheFileAndRefusesABadYear)
{
    QProcess run;
    // The built program prints the file for a year on standard output; 20000 ms is the longest
    // wait before the test fails.
    run.start(QStringLiteral(SABLO_BIN_DIR "/sablo-notes"), {QStringLiteral("holidays"), QStringLiteral("2027")});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), HolidayFileText(2027));

    // Each refused argument must give exit code 2, an empty standard output and the message on
    // standard error: a year too early, a five-digit year, trailing text, an empty string and a
    // negative number.
    for (const char* bad : {"1582", "10000", "2027x", "", "-5"}) {
        QProcess refused;
        refused.start(QStringLiteral(SABLO_BIN_DIR "/sablo-notes"), {QStringLiteral("holidays"), QString(bad)});
        ASSERT_TRUE(refused.waitForFinished(20000));
        EXPECT_EQ(refused.exitCode(), 2) << bad;
        EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << bad;
        EXPECT_TRUE(refused.readAllStandardError().contains("the year must be a whole number")) << bad;
    }
}

}   // namespace
