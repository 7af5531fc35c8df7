// The iCalendar export read back by libical: what other calendars will make
// of it must be what Sablo does. The advance warning rings when Sablo rings
// (also on the days the clock changes), the time zone gives the offsets the
// C library gives over the years exported, a rule gives no date Sablo would
// not ring at, and no text value holds a control character.

#include "ical/ICal.h"
#include "ical/NotesCalendar.h"
#include "notes/NextAlarm.h"
#include "notes/NotesMap.h"

#include "TimeZoneGuard.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

const int kAllDays[7] = {1, 1, 1, 1, 1, 1, 1};

struct Warned {
    std::string text;
    DateTime alarm;
};

// A note as the note window saves it with a warning of 'seconds' before 'real'.
Warned WarnedNote(const std::string& typed, DateTime real, long long seconds)
{
    const double span = static_cast<double>(seconds) / 86400.0;
    Warned w;
    w.text = typed + WarningBlock("Vous avez demand\xC3\xA9 \xC3\xA0 \xC3\xAAtre pr\xC3\xA9venu(e).",
                                  AdvanceWarningSeconds(-span));
    w.alarm = DateTime(real.m_dt - span, DateTime::Valid);
    return w;
}

CAlarm& AddNote(NotesMap& notes, const std::string& key, const std::string& text, DateTime alarm, int type = 0,
                int count = 0)
{
    CAlarm& n = notes[key];
    n.m_key = key;
    n.m_text = text;
    n.m_alarm = alarm;
    n.m_rect = {200, 150, 706, 597};
    n.m_typeCount = count * 100 + type;
    return n;
}

ICalComponent Parse(const std::string& ics)
{
    std::string error;
    ICalComponent cal = ParseICal(ics, &error);
    EXPECT_TRUE(cal) << error;
    return cal;
}

icalcomponent* EventOf(icalcomponent* cal, const std::string& key)
{
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_uid(ev) == key + "@sablo")
            return ev;
    }
    ADD_FAILURE() << "no event " << key;
    return nullptr;
}

// The export's own VTIMEZONE (not a zone libical knows by name), to read its starts with.
struct ExportedZone {
    icaltimezone* zone = icaltimezone_new();
    explicit ExportedZone(icalcomponent* cal)
    {
        icalcomponent* vtz = icalcomponent_get_first_component(cal, ICAL_VTIMEZONE_COMPONENT);
        EXPECT_TRUE(vtz);
        if (vtz)
            icaltimezone_set_component(zone, icalcomponent_new_clone(vtz));
    }
    ~ExportedZone() { icaltimezone_free(zone, 1); }
    // The instant the event's DTSTART stands for.
    std::time_t start(icalcomponent* ev) const
    {
        return icaltime_as_timet_with_zone(icalproperty_get_dtstart(icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY)),
                                           zone);
    }
};

std::time_t StartInstant(icalcomponent* cal, icalcomponent* ev) { return ExportedZone(cal).start(ev); }

// Seconds of the event's VALARM trigger (negative: before the start); nullopt without one.
std::optional<int> TriggerSeconds(icalcomponent* ev)
{
    icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
    if (!alarm)
        return std::nullopt;
    const icaltriggertype trigger = icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
    return icaldurationtype_as_int(trigger.duration);
}

std::time_t LocalInstant(int y, int mo, int d, int h, int mi, int s, int isdst = -1)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = isdst;
    return std::mktime(&tm);
}

} // namespace

TEST(NotesCalendar, WarningRingsWhenSabloRingsAlsoOnTheDaysTheClockChanges)
{
    TimeZoneGuard tz("Europe/Paris");
    struct Case {
        const char* what;
        DateTime real;
        long long warning;
        std::time_t ring; // when Sablo rings: its clock first shows the stored alarm
        std::time_t start; // RFC 5545's reading of the start
        bool repeated = false; // libical reads a repeated time as the second one: not checked there
    };
    const Case cases[] = {
        {"an ordinary day", DateTime::fromFields(2026, 3, 6, 10, 0), 600, LocalInstant(2026, 3, 6, 9, 50, 0),
         LocalInstant(2026, 3, 6, 10, 0, 29)},
        // 25 October 2026: 02:00 to 02:59 twice. The start 02:30:29 is the first one
        // (summer time), and so is the ring at 01:30.
        {"autumn, start in the repeated hour", DateTime::fromFields(2026, 10, 25, 2, 30), 3600,
         LocalInstant(2026, 10, 25, 1, 30, 0), LocalInstant(2026, 10, 25, 2, 30, 29, 1), true},
        {"autumn, ring in the repeated hour", DateTime::fromFields(2026, 10, 25, 3, 15), 3600,
         LocalInstant(2026, 10, 25, 2, 15, 0, 1), LocalInstant(2026, 10, 25, 3, 15, 29)},
        // 29 March 2026: no 02:00 to 02:59. A ring at 02:30 happens when the clock
        // jumps to 03:00.
        {"spring, ring in the gap", DateTime::fromFields(2026, 3, 29, 3, 0), 1800,
         LocalInstant(2026, 3, 29, 3, 0, 0), LocalInstant(2026, 3, 29, 3, 0, 29)},
        {"spring, warning over the gap", DateTime::fromFields(2026, 3, 29, 4, 0), 3 * 3600,
         LocalInstant(2026, 3, 29, 1, 0, 0), LocalInstant(2026, 3, 29, 4, 0, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotesMap notes;
        const Warned w = WarnedNote("Dentiste", c.real, c.warning);
        AddNote(notes, "260306093000", w.text, w.alarm);
        const ICalComponent cal = Parse(NotesToICalendar(notes, kAllDays, "Europe/Paris"));
        icalcomponent* ev = EventOf(cal.get(), "260306093000");
        ASSERT_TRUE(ev);
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        EXPECT_EQ(DateTime::fromFields(start.year, start.month, start.day, start.hour, start.minute, start.second),
                  DateTime::fromFields(c.real.year(), c.real.month(), c.real.day(), c.real.hour(), c.real.minute(), 29));
        if (!c.repeated)
            EXPECT_EQ(StartInstant(cal.get(), ev), c.start);
        const auto trigger = TriggerSeconds(ev);
        ASSERT_TRUE(trigger) << "no VALARM";
        EXPECT_EQ(*trigger, c.ring - c.start);
    }
}

TEST(NotesCalendar, TimeZoneGivesTheOffsetsOfEveryYearExported)
{
    // Offsets that changed over the years: New York's rules of 1995 are not today's,
    // Moscow moved its standard time, Sao Paulo dropped summer time, Sydney's summer
    // is in January, Kolkata never changes now.
    for (const char* zone : {"America/New_York", "Europe/Paris", "Europe/Moscow", "America/Sao_Paulo",
                             "Australia/Sydney", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        TimeZoneGuard tz(zone);
        NotesMap notes;
        int n = 0;
        for (int year = 1970; year <= 2030; ++year)
            for (int month = 1; month <= 12; ++month)
                for (int day : {1, 15}) {
                    char key[16];
                    std::snprintf(key, sizeof key, "k%06d", n++);
                    AddNote(notes, key, "x", DateTime::fromFields(year, month, day, 12, 0));
                }
        const ICalComponent cal = Parse(NotesToICalendar(notes, kAllDays, zone));
        const ExportedZone exported(cal.get());
        int wrong = 0, events = 0;
        for (icalcomponent* ev = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); ev;
             ev = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT), ++events) {
            const std::string uid = icalcomponent_get_uid(ev);
            const CAlarm* note = notes.find(uid.substr(0, uid.find('@')));
            ASSERT_TRUE(note) << uid;
            const std::time_t expected = note->m_alarm.toTime();
            if (exported.start(ev) != expected && ++wrong <= 3)
                ADD_FAILURE() << note->m_alarm.toIso() << " is read " << exported.start(ev) - expected << " s off";
        }
        EXPECT_EQ(events, n);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(NotesCalendar, RulesGiveNoDateSabloWouldNotRingAt)
{
    // Sablo counts every fourth year a leap year, 2100 too: its month and year steps
    // across February 2100 are one day longer than the calendar's.
    struct Case {
        DateTime first;
        int type, count;
        int lastYear, lastMonth; // the last date the calendar and Sablo share
    };
    const Case cases[] = {
        {DateTime::fromFields(2099, 11, 15, 10, 0), 5, 0, 2100, 2},
        {DateTime::fromFields(2026, 1, 15, 10, 0), 5, 0, 2100, 2},
        {DateTime::fromFields(2098, 6, 20, 8, 30), 11, 5, 2100, 2},    // Feb 2100 + 5 months crosses it
        {DateTime::fromFields(2098, 5, 20, 8, 30), 11, 5, 2100, 1},    // Jan 2100 + 5 months crosses it
        {DateTime::fromFields(2099, 1, 28, 9, 0), 11, 13, 2100, 2},
        {DateTime::fromFields(2097, 2, 10, 7, 0), 6, 0, 2100, 2},
        {DateTime::fromFields(2097, 7, 4, 18, 0), 12, 2, 2099, 7},    // July 2099 + 2 years crosses Feb 2100
        {DateTime::fromFields(2095, 1, 3, 18, 0), 12, 1, 2100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toIso() + " type " + std::to_string(c.type) + " x " + std::to_string(c.count));
        NotesMap notes;
        AddNote(notes, "260306093000", "x", c.first, c.type, c.count);
        const ICalComponent cal = Parse(NotesToICalendar(notes, kAllDays, "Europe/Paris"));
        icalcomponent* ev = EventOf(cal.get(), "260306093000");
        ASSERT_TRUE(ev);
        icalproperty* rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        ASSERT_TRUE(rrule);

        // Sablo's dates: each one the alarm saved from the one before.
        std::vector<std::string> sablo;
        for (DateTime at = c.first; at.year() <= 2102;) {
            sablo.push_back(at.toIso());
            NextAlarmInput in;
            in.date = at;
            in.hour = at.hour();
            in.minute = at.minute();
            in.type = c.type;
            in.count = c.count;
            at = NextAlarm(in, 0, kAllDays).alarm;
        }
        icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), icalcomponent_get_dtstart(ev));
        ASSERT_TRUE(it);
        size_t i = 0;
        std::string last;
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && t.year <= 2102;
             t = icalrecur_iterator_next(it), ++i) {
            char got[32];
            std::snprintf(got, sizeof got, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                          t.second);
            ASSERT_LT(i, sablo.size());
            ASSERT_EQ(got, sablo[i]) << "occurrence " << i;
            last = got;
        }
        icalrecur_iterator_free(it);
        // The rule goes on as far as Sablo's dates follow it.
        char until[8];
        std::snprintf(until, sizeof until, "%04d-%02d", c.lastYear, c.lastMonth);
        EXPECT_EQ(last.substr(0, 7), until);
    }
}

TEST(NotesCalendar, TextValuesHoldNoControlCharacter)
{
    NotesMap notes;
    AddNote(notes, "260306093000", std::string("Appel\x7F\x01 garage\tou\x1B\r\nlundi\rmardi\x7F"),
            DateTime::fromFields(2026, 3, 6, 10, 0));
    const std::string ics = NotesToICalendar(notes, kAllDays, "Europe/Paris");
    for (size_t i = 0; i < ics.size(); ++i) {
        const auto c = static_cast<unsigned char>(ics[i]);
        const bool lineEnd = (c == '\r' && i + 1 < ics.size() && ics[i + 1] == '\n') || (c == '\n' && i > 0 && ics[i - 1] == '\r');
        EXPECT_TRUE(lineEnd || c == '\t' || (c >= 0x20 && c != 0x7F)) << "byte " << int(c) << " at " << i;
    }
    const ICalComponent cal = Parse(ics);
    icalcomponent* ev = EventOf(cal.get(), "260306093000");
    ASSERT_TRUE(ev);
    EXPECT_STREQ(icalcomponent_get_summary(ev), "Appel garage\tou");
    EXPECT_STREQ(icalcomponent_get_description(ev), "Appel garage\tou\nlundi\nmardi");
}

TEST(NotesCalendar, WarningAndMusicStayOutOfTheTextAndLongLinesAreFolded)
{
    NotesMap notes;
    const Warned w = WarnedNote(std::string("Dentiste \xC3\xA9") + std::string(120, 'x'),
                                DateTime::fromFields(2026, 3, 6, 10, 0), 600);
    AddNote(notes, "260306093000", w.text + MusicBlock("/home/u/son.wav"), w.alarm);
    const std::string ics = NotesToICalendar(notes, kAllDays, "Europe/Paris");

    std::istringstream lines(ics);
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size(), 76u) << line; // 75 octets and the CR
        // A fold never cuts a character: no line starts with a continuation byte.
        EXPECT_NE(static_cast<unsigned char>(line[line[0] == ' ' ? 1 : 0]) & 0xC0, 0x80) << line;
    }
    EXPECT_NE(ics.find("DTSTART;TZID=Europe/Paris:20260306T100029\r\n"), std::string::npos) << ics;

    const ICalComponent cal = Parse(ics);
    icalcomponent* ev = EventOf(cal.get(), "260306093000");
    ASSERT_TRUE(ev);
    EXPECT_EQ(icalcomponent_get_summary(ev), std::string("Dentiste \xC3\xA9") + std::string(120, 'x'));
    EXPECT_EQ(icalcomponent_get_description(ev), std::string("Dentiste \xC3\xA9") + std::string(120, 'x'));
    icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
    ASSERT_TRUE(alarm);
    EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)), ICAL_ACTION_DISPLAY);
    EXPECT_EQ(TriggerSeconds(ev), -629);
}
