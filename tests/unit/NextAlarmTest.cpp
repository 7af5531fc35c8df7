/*
 * Tests how the next alarm is computed and how the text blocks for an advance warning and a music
 * path are written and read back. NextAlarm takes picker values (date, hour, minute, type, count,
 * delay, warning) and a fake platform's clock, shift state and message box. It returns the stepped
 * alarm, the unstepped picker moment and an optional warning span. DateTime's m_dt counts days, so
 * one minute is 1/1440. A saved note appends a warning block and then a music block, so reading
 * splits off the music first and the warning second, and a marker typed by the user must never
 * pass for either block.
 */
#include "notes/NextAlarm.h"
#include "notes/NoteTypes.h"
#include "platform/fake/FakePlatform.h"
#include "res/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The day flags are indexed from Monday. kMonWedFri sets indexes 0, 2 and 4, and kFridayOnly sets
// index 4, which the cases treat as Friday.
constexpr int kEveryDay[7] = {1, 1, 1, 1, 1, 1, 1};
constexpr int kNoDay[7] = {0, 0, 0, 0, 0, 0, 0};
// From Friday the part-time step reaches Monday (+3 days), and from Monday it reaches Wednesday
// (+2). With only Friday set, stepping from a Friday takes a full 7 days.
constexpr int kMonWedFri[7] = {1, 0, 1, 0, 1, 0, 0};
constexpr int kFridayOnly[7] = {0, 0, 0, 0, 1, 0, 0};

// Friday 11 March 2005, 08:00:00 local time.
std::time_t FridayMorning() { return DateTime::fromFields(2005, 3, 11, 8, 0, 0).toTime(); }

// The date and the hour and minute are kept separate, as the pickers hold them, so NextAlarm has
// to combine them. count defaults to 0, and MonthsZero shows that type 11 with count 0 does not
// move.
NextAlarmInput Dated(int y, int m, int d, int hour, int minute, int type, int count = 0)
{
    NextAlarmInput in;
    in.date = DateTime::fromFields(y, m, d);
    in.hour = hour;
    in.minute = minute;
    in.type = type;
    in.count = count;
    return in;
}

// With no date, the counted types start from the platform's now, and a zero count leaves the alarm
// at 0 (see the Undated tests below).
NextAlarmInput Undated(int type, int count)
{
    NextAlarmInput in;
    in.type = type;
    in.count = count;
    return in;
}

// --- one step of each type from a dated alarm ---------------------------------

struct StepCase {
    const char* name;
    int y, m, d, hour, minute;
    int type, count;
    // Points to one of the shared seven-flag arrays, which is passed to NextAlarm as the part-time
    // days.
    const int (*partTime)[7];
    // The platform's shift state. Every case that sets it expects a step of 0, whatever the type.
    bool shift;
    // Expected alarm minus picker moment, in days. Minute and hour steps are fractions such as
    // 10/1440, so the comparison allows 1e-9.
    double stepDays;
    const char* expected;
};

// Lets gtest print the case's name in failure output instead of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TypeStepTest : public ::testing::TestWithParam<StepCase> {};

// One step per case. Workdays adds 3 from a Friday and 1 from a Saturday or a Sunday. Monthly adds
// the length of the starting month: from a January 31 that is 31 days, which lands on March 3.
// February of 2100 counts 29 days, because MonthLength uses the divisible-by-four rule.
TEST_P(TypeStepTest, MovesByOneStep)
{
    const StepCase& c = GetParam();
    FakePlatform p;
    p.setNow(FridayMorning());
    p.setShiftDown(c.shift);

    // partTime is dereferenced so that NextAlarm receives the seven-int array itself.
    NextAlarmResult r = NextAlarm(Dated(c.y, c.m, c.d, c.hour, c.minute, c.type, c.count), p, *c.partTime);

    EXPECT_EQ(r.alarm.toIso(), c.expected);
    EXPECT_EQ(r.alarm.m_status, DateTime::Valid);
    // Yearly adds the day count of the starting year: 366 from March of 2004 moves the day from
    // the 10th to the 11th, and 365 from 2003 moves it from the 10th to the 9th. For the years
    // type, 100 years from 2001 is 36500 days plus 25 leap days by the divisible-by-four rule,
    // which toIso shows as the 2nd of January.
    EXPECT_NEAR(r.alarm.m_dt - r.pickerAlarm.m_dt, c.stepDays, 1e-9);
    // pickerAlarm is always the picker's own date and time, the moment before any step.
    EXPECT_EQ(r.pickerAlarm, DateTime::fromFields(c.y, c.m, c.d, c.hour, c.minute));
    // A single step never produces a warning span or a message box.
    EXPECT_FALSE(r.warningSpan.has_value());
    EXPECT_TRUE(p.messages().empty());
}

// 11 March 2005 is a Friday, 12 a Saturday, 13 a Sunday, 14 a Monday.
const StepCase kStepCases[] = {
    {"OneOff", 2005, 3, 11, 9, 0, 0, 0, &kEveryDay, false, 0, "2005-03-11 09:00:00"},
    {"WorkdaysFriday", 2005, 3, 11, 9, 0, 1, 0, &kEveryDay, false, 3, "2005-03-14 09:00:00"},
    {"WorkdaysSaturday", 2005, 3, 12, 9, 0, 1, 0, &kEveryDay, false, 1, "2005-03-13 09:00:00"},
    {"WorkdaysSunday", 2005, 3, 13, 9, 0, 1, 0, &kEveryDay, false, 1, "2005-03-14 09:00:00"},
    {"PartTimeFromFriday", 2005, 3, 11, 9, 0, 2, 0, &kMonWedFri, false, 3, "2005-03-14 09:00:00"},
    {"PartTimeFromSunday", 2005, 3, 13, 9, 0, 2, 0, &kMonWedFri, false, 1, "2005-03-14 09:00:00"},
    {"PartTimeFromMonday", 2005, 3, 14, 9, 0, 2, 0, &kMonWedFri, false, 2, "2005-03-16 09:00:00"},
    {"PartTimeOwnDayOnly", 2005, 3, 11, 9, 0, 2, 0, &kFridayOnly, false, 7, "2005-03-18 09:00:00"},
    {"PartTimeEveryDay", 2005, 3, 13, 9, 0, 2, 0, &kEveryDay, false, 1, "2005-03-14 09:00:00"},
    {"Daily", 2005, 3, 11, 9, 0, 3, 0, &kEveryDay, false, 1, "2005-03-12 09:00:00"},
    {"Weekly", 2005, 3, 11, 9, 0, 4, 0, &kEveryDay, false, 7, "2005-03-18 09:00:00"},
    {"MonthlyFeb2004", 2004, 2, 15, 9, 0, 5, 0, &kEveryDay, false, 29, "2004-03-15 09:00:00"},
    {"MonthlyFeb2005", 2005, 2, 15, 9, 0, 5, 0, &kEveryDay, false, 28, "2005-03-15 09:00:00"},
    {"MonthlyJan31", 2005, 1, 31, 9, 0, 5, 0, &kEveryDay, false, 31, "2005-03-03 09:00:00"},
    {"MonthlyFeb2100", 2100, 2, 10, 9, 0, 5, 0, &kEveryDay, false, 29, "2100-03-11 09:00:00"},
    {"Yearly2004", 2004, 3, 10, 9, 0, 6, 0, &kEveryDay, false, 366, "2005-03-11 09:00:00"},
    {"Yearly2003", 2003, 3, 10, 9, 0, 6, 0, &kEveryDay, false, 365, "2004-03-09 09:00:00"},
    {"Minutes", 2005, 3, 11, 9, 0, 7, 10, &kEveryDay, false, 10.0 / 1440, "2005-03-11 09:10:00"},
    {"Hours", 2005, 3, 11, 9, 0, 8, 3, &kEveryDay, false, 3.0 / 24, "2005-03-11 12:00:00"},
    {"Days", 2005, 3, 11, 9, 0, 9, 2, &kEveryDay, false, 2, "2005-03-13 09:00:00"},
    {"Weeks", 2005, 3, 11, 9, 0, 10, 2, &kEveryDay, false, 14, "2005-03-25 09:00:00"},
    {"MonthsAcrossYearEnd", 2004, 12, 15, 9, 0, 11, 1, &kEveryDay, false, 31, "2005-01-15 09:00:00"},
    {"TwoMonthsOverLeapFeb", 2004, 1, 10, 9, 0, 11, 2, &kEveryDay, false, 60, "2004-03-10 09:00:00"},
    {"MonthsZero", 2005, 3, 11, 9, 0, 11, 0, &kEveryDay, false, 0, "2005-03-11 09:00:00"},
    {"OneYearOverLeapFeb", 2003, 3, 10, 9, 0, 12, 1, &kEveryDay, false, 366, "2004-03-10 09:00:00"},
    {"FiveYears", 2003, 3, 10, 9, 0, 12, 5, &kEveryDay, false, 1827, "2008-03-10 09:00:00"},
    {"HundredYears", 2001, 1, 1, 9, 0, 12, 100, &kEveryDay, false, 36525, "2101-01-02 09:00:00"},
    {"NoSelection", 2005, 3, 11, 9, 0, -1, 5, &kEveryDay, false, 0, "2005-03-11 09:00:00"},
    {"ShiftDaily", 2005, 3, 11, 9, 0, 3, 0, &kEveryDay, true, 0, "2005-03-11 09:00:00"},
    {"ShiftMonthly", 2004, 2, 15, 9, 0, 5, 0, &kEveryDay, true, 0, "2004-02-15 09:00:00"},
    {"ShiftPartTime", 2005, 3, 11, 9, 0, 2, 0, &kMonWedFri, true, 0, "2005-03-11 09:00:00"},
};

// Each instance is named after its case, so the names must stay unique and contain only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(NextAlarm, TypeStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- no date, delay, warning -----------------------------------------------------

class NextAlarmTest : public ::testing::Test {
protected:
    // Every fixture test starts at the Friday 08:00 clock. Tests that need another platform state
    // build their own FakePlatform.
    void SetUp() override { p.setNow(FridayMorning()); }
    FakePlatform p;
};

TEST_F(NextAlarmTest, PickerAlarmTakesOnlyTheDayOfTheDatePicker)
{
    NextAlarmInput in;
    // The picker date carries a time of day, which AlarmFromPickers drops in favour of the hour
    // and minute: 15:37:12 becomes 09:05:00.
    in.date = DateTime::fromFields(2005, 3, 11, 15, 37, 12);
    in.hour = 9;
    in.minute = 5;
    EXPECT_EQ(AlarmFromPickers(in).toIso(), "2005-03-11 09:05:00");
    // With no date at all the result is the zero moment, not now.
    in.date.reset();
    EXPECT_EQ(AlarmFromPickers(in).m_dt, 0.0);
}

TEST_F(NextAlarmTest, NoDateWithCountStartsFromNow)
{
    // Type 7 with count 10 and no date: now (08:00) plus 10 minutes gives 08:10. pickerAlarm stays
    // 0 because no date was picked.
    NextAlarmResult r = NextAlarm(Undated(7, 10), p, kEveryDay);
    EXPECT_EQ(r.alarm.toIso(), "2005-03-11 08:10:00");
    EXPECT_EQ(r.pickerAlarm.m_dt, 0.0);

    // With shift held the count step is skipped, leaving now itself.
    p.setShiftDown(true);
    EXPECT_EQ(NextAlarm(Undated(7, 10), p, kEveryDay).alarm.toIso(), "2005-03-11 08:00:00");
}

TEST_F(NextAlarmTest, NoDateAndNoCountNeverRings)
{
    // Types 7 to 12 multiply a count. With count 0 and no date the alarm stays at 0, and its
    // status is still Valid.
    for (int type = 7; type <= 12; ++type) {
        NextAlarmResult r = NextAlarm(Undated(type, 0), p, kEveryDay);
        EXPECT_EQ(r.alarm.m_dt, 0.0) << "type " << type;
        EXPECT_EQ(r.alarm.m_status, DateTime::Valid);
    }
    // The part-time step is not even looked at: no message.
    EXPECT_EQ(NextAlarm(Undated(2, 0), p, kNoDay).alarm.m_dt, 0.0);
    EXPECT_TRUE(p.messages().empty());
}

TEST_F(NextAlarmTest, PartTimeWithNoDaySetTellsTheUserAndKeepsTheAlarm)
{
    for (bool shift : {false, true}) {
        // A fresh platform on each pass, so the single message checked belongs to that pass alone.
        FakePlatform fresh;
        fresh.setNow(FridayMorning());
        fresh.setShiftDown(shift);
        NextAlarmResult r = NextAlarm(Dated(2005, 3, 11, 9, 0, 2), fresh, kNoDay);
        EXPECT_EQ(r.alarm.toIso(), "2005-03-11 09:00:00");
        // Shift does not suppress the box: exactly one message appears in both passes, and the
        // alarm is left unstepped.
        ASSERT_EQ(fresh.messages().size(), 1u) << "shift " << shift;
        EXPECT_EQ(fresh.messages()[0].caption, "Sablo");
        EXPECT_EQ(fresh.messages()[0].style, unsigned(MB_OK) | unsigned(MB_ICONINFORMATION));
        EXPECT_EQ(fresh.messages()[0].text, LoadString(32857));
    }
}

TEST_F(NextAlarmTest, DelayCountsFromNowWithoutDateAndFromTheSteppedAlarmWithOne)
{
    NextAlarmInput in = Undated(0, 0);
    in.delayHour = 1;
    in.delayMinute = 30;
    // Undated with type 0, so there is no step: 08:00 plus 1 h 30 gives 09:30.
    EXPECT_EQ(NextAlarm(in, p, kEveryDay).alarm.toIso(), "2005-03-11 09:30:00");

    in = Dated(2005, 3, 11, 9, 0, 3);
    in.delayHour = 1;
    in.delayMinute = 30;
    // Daily first steps to the next day at 09:00, then the delay is added to give 10:30. The delay
    // applies to the stepped alarm.
    EXPECT_EQ(NextAlarm(in, p, kEveryDay).alarm.toIso(), "2005-03-12 10:30:00");

    in.delayHour = 0;
    in.delayMinute = 45;
    p.setShiftDown(true);
    // Shift skips the daily step, so the delay counts from the picker's 09:00: 09:00 plus 45
    // minutes gives 09:45.
    EXPECT_EQ(NextAlarm(in, p, kEveryDay).alarm.toIso(), "2005-03-11 09:45:00");
}

TEST_F(NextAlarmTest, WarningMovesTheAlarmEarlier)
{
    NextAlarmInput in = Dated(2005, 3, 11, 10, 0, 0);
    in.warningAmount = 10;
    in.warningUnit = WarningUnit::Minutes;
    NextAlarmResult r = NextAlarm(in, p, kEveryDay);
    // 10:00 minus 10 minutes. The span is kept in days and reported in warningSpan.
    EXPECT_EQ(r.alarm.toIso(), "2005-03-11 09:50:00");
    ASSERT_TRUE(r.warningSpan.has_value());
    EXPECT_DOUBLE_EQ(*r.warningSpan, 10.0 / 1440);
    // Converting the negated span gives -599, one second nearer zero than the 600 seconds of 10
    // minutes.
    EXPECT_EQ(AdvanceWarningSeconds(-*r.warningSpan), -599);
    // The hand-over keeps the pickers' moment.
    EXPECT_EQ(r.pickerAlarm.toIso(), "2005-03-11 10:00:00");
}

TEST_F(NextAlarmTest, WarningUnits)
{
    // Worked units from 10:00: 30 Secondes gives 09:59:30, 2 Heures gives 08:00, 1 Jours gives the
    // previous day at 10:00, and 2 Semaines gives 14 days earlier.
    struct { int amount, unit; const char* expected; } cases[] = {
        {30, WarningUnit::Secondes, "2005-03-11 09:59:30"},
        {2, WarningUnit::Heures, "2005-03-11 08:00:00"},
        {1, WarningUnit::Jours, "2005-03-10 10:00:00"},
        {2, WarningUnit::Semaines, "2005-02-25 10:00:00"},
    };
    for (const auto& c : cases) {
        NextAlarmInput in = Dated(2005, 3, 11, 10, 0, 0);
        in.warningAmount = c.amount;
        in.warningUnit = c.unit;
        EXPECT_EQ(NextAlarm(in, p, kEveryDay).alarm.toIso(), c.expected) << "unit " << c.unit;
    }
}

TEST_F(NextAlarmTest, WarningNeedsAnAmountAndAUnit)
{
    // A warning needs both a nonzero amount and a unit other than None. If either is missing, the
    // alarm is unchanged and no span is reported.
    NextAlarmInput in = Dated(2005, 3, 11, 10, 0, 0);
    in.warningAmount = 10;
    in.warningUnit = WarningUnit::None;
    NextAlarmResult r = NextAlarm(in, p, kEveryDay);
    EXPECT_EQ(r.alarm.toIso(), "2005-03-11 10:00:00");
    EXPECT_FALSE(r.warningSpan.has_value());

    in.warningAmount = 0;
    in.warningUnit = WarningUnit::Heures;
    r = NextAlarm(in, p, kEveryDay);
    EXPECT_EQ(r.alarm.toIso(), "2005-03-11 10:00:00");
    EXPECT_FALSE(r.warningSpan.has_value());
}

TEST_F(NextAlarmTest, WarningWithoutAnyAlarmIsDueAtOnce)
{
    NextAlarmInput in = Undated(0, 0);
    in.warningAmount = 10;
    in.warningUnit = WarningUnit::Minutes;
    NextAlarmResult r = NextAlarm(in, p, kEveryDay);
    // With nothing to step from, the alarm is 0 minus the span, a negative moment that lies before
    // any now.
    EXPECT_DOUBLE_EQ(r.alarm.m_dt, -10.0 / 1440);
    EXPECT_LT(r.alarm.m_dt, 0.0);
}

// --- warning seconds, blocks and their restoration ------------------------------

TEST(AdvanceWarning, SecondsComeOutOneSmallerForWholeSpans)
{
    // Whole spans come out one second nearer zero: 600 s gives -599, 1 h gives -3599, 1 day gives
    // -86399 and 30 s gives -29, while zero stays 0. 10000 weeks is 6048000000 s, which needs more
    // than 32 bits.
    struct { double spanDays; long long expected; } cases[] = {
        {10.0 / 1440, -599},
        {1.0 / 24, -3599},
        {1.0, -86399},
        {30.0 / 86400, -29},
        {0.0, 0},
        {70000.0, -6047999999LL}, // 10000 weeks: beyond 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdvanceWarningSeconds(-c.spanDays), c.expected) << c.spanDays;
}

TEST(AdvanceWarning, SentenceAndBlock)
{
    // The first argument picks the language: false gives the French sentence, true the English
    // one.
    EXPECT_EQ(WarningSentence(false, "10", "Minute(s)"),
              "Vous avez demandé à être prévenu(e) 10 Minute(s) avant.");
    EXPECT_EQ(WarningSentence(true, "10", "Minute(s)"), "You asked to be warned 10 Minute(s) before.");
    // A warning block is a line break, the marker bytes, msgPrev, the sentence, the marker again,
    // prev, and the signed seconds.
    EXPECT_EQ(WarningBlock("S", -599), "\r\n\xC2\xB2msgPrevS\xC2\xB2prev-599");
    // A music block is a space, a line break, a space, the marker bytes, musik, and then the path.
    EXPECT_EQ(MusicBlock("/m/a.mp3"), " \r\n \xC2\xB2musik/m/a.mp3");
}

TEST(AdvanceWarning, SavedWarningRingsEarlyThenShowsTheAlarmAgain)
{
    FakePlatform p;
    p.setNow(FridayMorning());
    NextAlarmInput in = Dated(2005, 3, 11, 10, 0, 0);
    in.warningAmount = 10;
    in.warningUnit = WarningUnit::Minutes;
    NextAlarmResult saved = NextAlarm(in, p, kEveryDay);
    ASSERT_TRUE(saved.warningSpan.has_value());

    // The unit label comes from kWarningUnitLabels indexed by the unit, as the note window builds
    // it.
    const std::string sentence = WarningSentence(false, "10", kWarningUnitLabels[WarningUnit::Minutes]);
    // The order is text, then warning block, then music block. Reading undoes it in reverse.
    const std::string stored = "Acheter du pain\r\net du lait" +
                               WarningBlock(sentence, AdvanceWarningSeconds(-*saved.warningSpan)) +
                               MusicBlock("/home/u/réveil.ogg");
    EXPECT_EQ(saved.alarm.toIso(), "2005-03-11 09:50:00");

    // Opening: music first, then the warning.
    auto music = SplitMusicBlock(stored);
    ASSERT_TRUE(music.has_value());
    EXPECT_EQ(music->path, "/home/u/réveil.ogg");
    // Given the saved, earlier alarm, the split gives back the shown moment: 09:50:00 plus 599 s
    // plus 30 s is 10:00:29.
    auto warning = SplitWarningBlock(music->text, saved.alarm);
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->alarm.toIso(), "2005-03-11 10:00:29");
    EXPECT_EQ(warning->text, "Acheter du pain\r\net du lait");
    EXPECT_EQ(warning->sentence, "Vous avez demandé à être prévenu(e) 10 Minute(s) avant.");
    // Once cut, the text carries no block any more.
    EXPECT_FALSE(SplitWarningBlock(warning->text, warning->alarm).has_value());
    EXPECT_FALSE(SplitMusicBlock(warning->text).has_value());
}

TEST(AdvanceWarning, RestorationReadsTheSecondsOfTheBlockAtTheEnd)
{
    const DateTime alarm = DateTime::fromFields(2005, 3, 11, 9, 0, 0);
    // Restoration subtracts the stored seconds and adds 30: 09:00 minus -3599 plus 30 s is
    // 10:00:29, and a positive 10 gives 09:00:20. The sentence may be empty.
    struct { const char* text; const char* expectedAlarm; const char* expectedText; const char* sentence; } cases[] = {
        {"a\r\n\xC2\xB2msgPrevS\xC2\xB2prev-3599", "2005-03-11 10:00:29", "a", "S"},
        {"a\r\n\xC2\xB2msgPrevS\xC2\xB2prev10", "2005-03-11 09:00:20", "a", "S"},
        {"\r\n\xC2\xB2msgPrev\xC2\xB2prev-30", "2005-03-11 09:01:00", "", ""},
        // The text before the block may itself end with a line break.
        {"a\r\n\r\n\xC2\xB2msgPrevS\xC2\xB2prev-599", "2005-03-11 09:10:29", "a\r\n", "S"},
    };
    for (const auto& c : cases) {
        auto s = SplitWarningBlock(c.text, alarm);
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(s->alarm.toIso(), c.expectedAlarm) << c.text;
        EXPECT_EQ(s->text, c.expectedText) << c.text;
        EXPECT_EQ(s->sentence, c.sentence) << c.text;
    }
    // A trailing line break without a block is left alone.
    EXPECT_FALSE(SplitWarningBlock("plain text\r\n", alarm).has_value());
    // The longest number the block may hold, beyond any integer, does not break anything.
    auto huge = SplitWarningBlock("a\r\n\xC2\xB2msgPrevS\xC2\xB2prev-9999999999999999999", alarm);
    ASSERT_TRUE(huge.has_value());
    // The huge value still gives a finite alarm.
    EXPECT_TRUE(std::isfinite(huge->alarm.m_dt));
}

TEST(MusicBlock, SplitCutsTheLeadingSpacesAndLineBreak)
{
    // Only the last music block is taken, together with the space, line break and space in front
    // of it. An earlier block stays in the text, as the third case shows.
    struct { const char* text; const char* expectedText; const char* path; } cases[] = {
        {"note \r\n \xC2\xB2musik/m/a.mp3", "note", "/m/a.mp3"},
        {" \r\n \xC2\xB2musik/m/b c.ogg", "", "/m/b c.ogg"},
        {"x \r\n \xC2\xB2musik/a.ogg \r\n \xC2\xB2musik/m/a.mp3", "x \r\n \xC2\xB2musik/a.ogg", "/m/a.mp3"},
    };
    for (const auto& c : cases) {
        auto s = SplitMusicBlock(c.text);
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(s->text, c.expectedText);
        EXPECT_EQ(s->path, c.path);
    }
    // The bare word without the marker is not a block.
    EXPECT_FALSE(SplitMusicBlock("musik").has_value());
}

// "²" is a key of French keyboards: a marker word typed in a note, in the middle of the text
// or at its end, is never taken for a block (the text stays whole, nothing is started), and
// TypedMarker finds it so that the save refuses it.
TEST(TypedMarkers, StayTextWhereverTheyAreTyped)
{
    const DateTime alarm = DateTime::fromFields(2005, 3, 11, 9, 0, 0);
    // Each case breaks the exact block form: the marker sits mid-text, text follows the number or
    // path, a line break falls inside, the leading line break or space is missing, or there is no
    // path. When both warning markers appear, the case expects msgPrev.
    const struct { const char* text; const char* marker; } cases[] = {
        {"code \xC2\xB2prev du badge\r\nsuite", "\xC2\xB2prev"},
        {"fin \xC2\xB2prev", "\xC2\xB2prev"},
        {"fin \xC2\xB2prev42", "\xC2\xB2prev"},
        {"a\xC2\xB2prev10", "\xC2\xB2prev"},
        {"a\xC2\xB2msgPrevS\xC2\xB2prev-30", "\xC2\xB2msgPrev"},
        {"a\r\n\xC2\xB2msgPrevS\xC2\xB2prev-60xyz", "\xC2\xB2msgPrev"},
        {"a\r\n\xC2\xB2msgPrevS\r\nsuite\xC2\xB2prev-60", "\xC2\xB2msgPrev"},
        {"rock \xC2\xB2musik/usr/bin/xterm\r\nsuite", "\xC2\xB2musik"},
        {"rock \xC2\xB2musik/usr/bin/xterm", "\xC2\xB2musik"},
        {"rock\r\n\xC2\xB2musik/usr/bin/xterm", "\xC2\xB2musik"},
        {"rock \r\n \xC2\xB2musik", "\xC2\xB2musik"},
        {"rock \r\n \xC2\xB2musik/a.ogg\r\nsuite", "\xC2\xB2musik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(SplitMusicBlock(c.text).has_value());
        EXPECT_FALSE(SplitWarningBlock(c.text, alarm).has_value());
        ASSERT_NE(TypedMarker(c.text), nullptr);
        EXPECT_STREQ(TypedMarker(c.text), c.marker);
    }
    // Matching is case-sensitive and needs the marker right before the word. A digit, a space, a
    // capital letter or the bare word does not count.
    EXPECT_EQ(TypedMarker("2 prev, \xC2\xB2 musik, \xC2\xB2Prev, musik"), nullptr);

    // A typed marker before the blocks the program writes: only the blocks are taken off.
    const std::string typed = "code \xC2\xB2prev1 \xC2\xB2musik/bin/sh";
    const std::string stored = typed + WarningBlock("S", -599) + MusicBlock("/m/a.mp3");
    const auto music = SplitMusicBlock(stored);
    ASSERT_TRUE(music.has_value());
    EXPECT_EQ(music->path, "/m/a.mp3");
    const auto warning = SplitWarningBlock(music->text, alarm);
    ASSERT_TRUE(warning.has_value());
    // Only the appended blocks are removed, and the typed text comes back whole.
    EXPECT_EQ(warning->text, typed);
    EXPECT_EQ(warning->sentence, "S");

    for (bool english : {false, true}) {
        // In each language the message contains the marker it refuses and a word telling the user
        // to change the text.
        const std::string message = TypedMarkerMessage(english, "\xC2\xB2prev");
        EXPECT_NE(message.find("\xC2\xB2prev"), std::string::npos) << message;
        EXPECT_NE(message.find(english ? "Change" : "Modifiez"), std::string::npos) << message;
    }
}

TEST(NoteTypes, MonthLengthsFollowTheDivisibleByFourRule)
{
    // February has 29 days in any year divisible by four, 1900 and 2100 included. Months 0 and 13
    // give 0.
    struct { int year, month, days; } cases[] = {
        {2004, 2, 29}, {2005, 2, 28}, {2100, 2, 29}, {1900, 2, 29}, {2005, 1, 31},
        {2005, 4, 30}, {2005, 12, 31}, {2005, 0, 0}, {2005, 13, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthLength(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(NoteTypes, MonthSpansMatchAMonthByMonthWalk)
{
    for (int month = 1; month <= 12; ++month) {
        // The counts reach across several Februaries. 48 months is exactly four years, and 47 and
        // 49 sit on either side of it.
        for (long long n : {0LL, 1LL, 47LL, 48LL, 49LL, 131LL}) {
            long long walked = 0;
            int y = 2003, m = month;
            // The reference walks month by month, adding MonthLength and rolling December over
            // into January of the next year.
            for (long long i = 0; i < n; ++i) {
                walked += MonthLength(y, m);
                if (++m > 12) { m = 1; ++y; }
            }
            EXPECT_EQ(MonthsSpanDays(2003, month, n), walked) << month << " " << n;
        }
    }
    // A negative month count spans 0 days.
    EXPECT_EQ(MonthsSpanDays(2003, 3, -4), 0);
}

} // namespace
