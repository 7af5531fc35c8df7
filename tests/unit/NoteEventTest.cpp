// A note as a calendar server's event and back: the same data-file bytes for
// every kind of note; events made elsewhere as notes; the server's own
// properties and rules kept through an edit in Sablo; edits made on the server
// taken in.

#include "ical/ICal.h"
#include "ical/NoteEvent.h"
#include "notes/NextAlarm.h"
#include "notes/NoteTypes.h"
#include "notes/NotesFile.h"
#include "notes/NotesMap.h"

#include "TimeZoneGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A fixed zone and a fixed now, so that next-occurrence results do not depend on the real clock.
EventOptions Options()
{
    EventOptions o;
    o.tzid = "Europe/Paris";
    // The now is a Friday at noon. Events that start later that day keep their own start, and
    // earlier ones move on to a later occurrence.
    o.now = DateTime::fromFields(2026, 3, 6, 12, 0).toTime();
    return o;
}

// Serializes a map holding one note, so two notes are compared byte for byte as the data file
// would store them, key included.
std::string FileBytes(const CAlarm& note, const std::string& key)
{
    NotesMap map;
    map[key] = note;
    return SerializeNotes(map);
}

// Appends a warning block with a fixed French sentence. 600 seconds becomes -599 through
// AdvanceWarningSeconds. The caller passes an alarm that is already moved earlier.
std::string Warned(const std::string& typed, long long seconds)
{
    return typed + WarningBlock("Vous avez demand\xC3\xA9 \xC3\xA0 \xC3\xAAtre pr\xC3\xA9venu(e) 10 Minute(s) avant.",
                                AdvanceWarningSeconds(-static_cast<double>(seconds) / 86400.0));
}

// m_typeCount packs count × 100 + type, so count 3 and type 9 give 309. The default rect is
// nonzero, so the rect's round trip is checked too.
CAlarm Note(const std::string& key, const std::string& text, double alarm, int type, int count,
            NoteRect rect = {12, 34, 560, 478})
{
    CAlarm n;
    n.m_key = key;
    n.m_text = text;
    n.m_alarm = DateTime(alarm);
    n.m_rect = rect;
    n.m_typeCount = count * 100 + type;
    return n;
}

// A refused resource fails the current test and prints the error and the resource, but still
// returns the empty optional for the caller's ASSERT.
std::optional<EventNote> Read(const std::string& resource, const EventOptions& o = Options())
{
    std::string error;
    auto r = EventResourceNote(resource, o, &error);
    EXPECT_TRUE(r) << error << "\n" << resource;
    return r;
}

// Wraps event lines in a calendar with a fixed UID and stamp. extra goes before the event, which
// is where a time-zone definition sits.
std::string Event(const std::string& lines, const std::string& extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n" + extra + "BEGIN:VEVENT\r\nUID:abc-123@phone\r\n"
           "DTSTAMP:20260301T080000Z\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

icalcomponent* Vevent(icalcomponent* cal) { return icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); }

// Returns the property's value as text, or "" when it is absent, so a missing property compares
// equal to "".
std::string PropertyText(icalcomponent* ev, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(ev, kind);
    return p ? icalproperty_get_value_as_string(p) : "";
}

} // namespace

TEST(NoteEvent, EveryNoteComesBackFromTheServerAsTheSameDataFileBytes)
{
    const double at = DateTime::fromFields(2026, 3, 6, 9, 30).m_dt;
    // A saved note with a warning holds its alarm 10 minutes early.
    const double warned = at - 600.0 / 86400.0;
    double nan;
    const uint64_t bits = 0x7FF8000000000123ULL;
    // The alarm is built from raw bits so that the test checks those exact bits survive into the
    // event and back.
    std::memcpy(&nan, &bits, 8);
    const std::string music = MusicBlock("/home/jos\xC3\xA9/Musique/r\xC3\xA9veil.ogg");
    std::vector<CAlarm> notes;
    // Every type with counts 0, 1, 7 and 10000. Each alarm is shifted by its type in days, so the
    // notes differ.
    for (int type = 0; type < NoteType::Count; ++type)
        for (int count : {0, 1, 7, 10000}) {
            char key[16];
            // The key is 12 characters long, well within the 16-byte buffer. For example, type 5
            // with count 7 gives "260305093007".
            std::snprintf(key, sizeof key, "2603%02d0930%02d", type, count % 100);
            notes.push_back(Note(key, "Rendez-vous chez le m\xC3\xA9" "decin \xC3\xA0 9 h \xE2\x82\xAC\r\nligne 2",
                                 at + type, type, count));
        }
    // The edge cases are an empty text with a zero rect, non-Latin text, warned and music notes,
    // control and separator characters, extreme rects, a far past and far future, a very long
    // text, typed markers, and odd or empty keys. 21474836 × 100 + 12 is 2147483612, just under
    // 2^31 − 1.
    const CAlarm more[] = {
        Note("260306093001", "", 0.0, 0, 0, {0, 0, 0, 0}),
        Note("260306093002", "", at, 3, 0),
        Note("260306093003", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x99\x82 \xCE\xA9", at, 4, 0),
        Note("260306093004", Warned("Dentiste", 600), warned, 5, 0),
        Note("260306093005", Warned("Dentiste", 600) + music, warned, 0, 0),
        Note("260306093006", "Caf\xC3\xA9" + music, at, 9, 3),
        Note("260306093007", Warned("", 3600), -3600.0 / 86400.0, 0, 0), // a warning without a date
        Note("260306093008", "sauts\rseuls\n\x7F\x01\ttab \\ ; , : \"", at + 1.0 / 3.0, 7, 15),
        Note("260306093009", "x", at, 12, 21474836, {-32000, -1, INT32_MAX, INT32_MIN}),
        Note("260306093010", "x", at, -99, -21474836),
        Note("260306093011", "n\xC3\xA9gatif", -700000.25, 3, 0),
        Note("260306093012", "loin", 3.0e6, 5, 0),
        Note("260306093013", "nombre", nan, 0, 0),
        Note("260306093016", "an 2999", DateTime::fromFields(2999, 2, 10, 8, 0).m_dt, 12, 1),
        Note("260306093017", "an 3500", DateTime::fromFields(3500, 1, 1, 8, 0).m_dt, 5, 0), // after libical's last year
        Note("260306093014", std::string(70000, 'a') + "\xC3\xA9", at, 6, 0),
        Note("260306093015", "\xC2\xB2musik au milieu, \xC2\xB2prev7 aussi", at, 1, 0),
        Note("cl\xC3\xA9 \x01 bizarre", "cl\xC3\xA9", at, 2, 0),
        Note("", "sans cl\xC3\xA9", at, 3, 0),
    };
    notes.insert(notes.end(), std::begin(more), std::end(more));
    // The last note, the one with the empty key, gets Null status, so a note with no valid alarm
    // must also come back the same.
    notes.back().m_alarm.m_status = DateTime::Null;

    for (const CAlarm& note : notes) {
        SCOPED_TRACE(note.m_key + " / " + note.m_text.substr(0, 60));
        const std::string resource = NoteEventResource(note, Options());
        const auto back = Read(resource);
        ASSERT_TRUE(back);
        // The uid is the escaped key plus a fixed suffix. That uid is how the program's own events
        // are recognised.
        EXPECT_EQ(back->uid, ICalTextValue(note.m_key) + "@sablo");
        EXPECT_FALSE(back->foreignRule);
        EXPECT_TRUE(back->remarks.empty());
        // Comparing whole data-file bytes catches any field that the event loses or alters.
        EXPECT_EQ(FileBytes(back->note, back->note.m_key), FileBytes(note, note.m_key));
        // And again from what the server would send back after an edit elsewhere of
        // nothing: the resource read, written over itself.
        const std::string again = NoteEventResource(back->note, Options(), &resource);
        const auto twice = Read(again);
        ASSERT_TRUE(twice);
        EXPECT_EQ(FileBytes(twice->note, twice->note.m_key), FileBytes(note, note.m_key));
    }
}

TEST(NoteEvent, EventsMadeElsewhereBecomeNotes)
{
    // Makes the local zone Paris, so floating and all-day events are read as Paris time.
    TimeZoneGuard tz("Europe/Paris");
    const EventOptions o = Options(); // now: 6 March 2026 12:00
    struct Case {
        const char* what;
        std::string resource;
        DateTime alarm;
        int type, count;
        bool foreign;
        std::string text;
    };
    const std::string ny = "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\nBEGIN:STANDARD\r\nDTSTART:20071104T020000\r\n"
                           "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
                           "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\n"
                           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
                           "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    // Worked zones: in the first case 09:00 at -0400 is 13:00 UTC, which is 14:00 in Paris at
    // +0100. In July, New York's 09:00 at -0400 becomes 15:00 in Paris at +0200, and 09:00 UTC
    // becomes 11:00. An all-day event gets the default hour, 09:00.
    const Case cases[] = {
        {"local time of its own zone", Event("DTSTART;TZID=Eastern:20260310T090000\r\nSUMMARY:NY\r\n", ny),
         DateTime::fromFields(2026, 3, 10, 14, 0), 0, 0, false, "NY"},
        {"a zone known by name", Event("DTSTART;TZID=America/New_York:20260710T090000\r\nSUMMARY:NY\r\n"),
         DateTime::fromFields(2026, 7, 10, 15, 0), 0, 0, false, "NY"},
        {"UTC", Event("DTSTART:20260710T090000Z\r\nSUMMARY:u\r\n"), DateTime::fromFields(2026, 7, 10, 11, 0), 0, 0,
         false, "u"},
        {"floating", Event("DTSTART:20260710T090000\r\nSUMMARY:f\r\n"), DateTime::fromFields(2026, 7, 10, 9, 0), 0, 0,
         false, "f"},
        {"all day", Event("DTSTART;VALUE=DATE:20260710\r\nSUMMARY:a\r\n"), DateTime::fromFields(2026, 7, 10, 9, 0), 0,
         0, false, "a"},
        {"summary and description",
         Event("DTSTART:20260710T090000\r\nSUMMARY:Garage\r\nDESCRIPTION:Pneus\\, vidange\\nfreins\r\n"),
         DateTime::fromFields(2026, 7, 10, 9, 0), 0, 0, false, "Garage\r\nPneus, vidange\r\nfreins"},
        {"daily from the past: its next day", Event("DTSTART:20200101T080000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:d\r\n"),
         DateTime::fromFields(2026, 3, 7, 8, 0), 3, 0, false, "d"},
        {"every 3 days", Event("DTSTART:20260306T130000\r\nRRULE:FREQ=DAILY;INTERVAL=3\r\nSUMMARY:d\r\n"),
         DateTime::fromFields(2026, 3, 6, 13, 0), 9, 3, false, "d"},
        {"working days", Event("DTSTART:20260302T083000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\nSUMMARY:w\r\n"),
         DateTime::fromFields(2026, 3, 9, 8, 30), 1, 0, false, "w"},
        {"weekly on its own day", Event("DTSTART:20260303T083000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU;WKST=SU\r\nSUMMARY:w\r\n"),
         DateTime::fromFields(2026, 3, 10, 8, 30), 4, 0, false, "w"},
        {"every 2 weeks from the past", Event("DTSTART:20200107T083000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nSUMMARY:w\r\n"),
         DateTime::fromFields(2026, 3, 10, 8, 30), 10, 2, false, "w"},
        {"every 2 weeks", Event("DTSTART:20260310T083000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nSUMMARY:w\r\n"),
         DateTime::fromFields(2026, 3, 10, 8, 30), 10, 2, false, "w"},
        {"monthly", Event("DTSTART:20260115T100000\r\nRRULE:FREQ=MONTHLY\r\nSUMMARY:m\r\n"),
         DateTime::fromFields(2026, 3, 15, 10, 0), 5, 0, false, "m"},
        {"every 3 months", Event("DTSTART:20260110T100000\r\nRRULE:FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=10\r\nSUMMARY:m\r\n"),
         DateTime::fromFields(2026, 4, 10, 10, 0), 11, 3, false, "m"},
        {"yearly in February", Event("DTSTART:20200214T100000\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:y\r\n"),
         DateTime::fromFields(2027, 2, 14, 10, 0), 6, 0, false, "y"},
        {"yearly in June", Event("DTSTART:20200614T100000\r\nRRULE:FREQ=YEARLY;BYMONTH=6\r\nSUMMARY:y\r\n"),
         DateTime::fromFields(2026, 6, 14, 10, 0), 12, 1, false, "y"},
        {"monthly on the 31st", Event("DTSTART:20260131T100000\r\nRRULE:FREQ=MONTHLY\r\nSUMMARY:m\r\n"),
         DateTime::fromFields(2026, 3, 31, 10, 0), 0, 0, true, "m"},
        {"second Tuesday", Event("DTSTART:20260113T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\nSUMMARY:t\r\n"),
         DateTime::fromFields(2026, 3, 10, 10, 0), 0, 0, true, "t"},
        {"a count", Event("DTSTART:20260302T100000\r\nRRULE:FREQ=DAILY;COUNT=10\r\nSUMMARY:c\r\n"),
         DateTime::fromFields(2026, 3, 7, 10, 0), 0, 0, true, "c"},
        {"an exception", Event("DTSTART:20260302T100000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260307T100000\r\nSUMMARY:e\r\n"),
         DateTime::fromFields(2026, 3, 8, 10, 0), 0, 0, true, "e"},
        {"added dates", Event("DTSTART:20260101T100000\r\nRDATE:20260320T100000,20260401T100000\r\nSUMMARY:r\r\n"),
         DateTime::fromFields(2026, 3, 20, 10, 0), 0, 0, true, "r"},
        {"a series that ended", Event("DTSTART:20260101T100000\r\nRRULE:FREQ=WEEKLY;UNTIL=20260201T000000Z\r\nSUMMARY:o\r\n"),
         DateTime::fromFields(2026, 1, 29, 10, 0), 0, 0, true, "o"},
    };
    // Rules map to types: daily 3, every N days 9, Monday to Friday 1, weekly on the start's day
    // 4, every N weeks 10, monthly 5, every N months 11, yearly 6, and yearly with BYMONTH 12 with
    // count 1. Any other rule sets foreignRule with type 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Read(c.resource, o);
        ASSERT_TRUE(r);
        // The alarm is the first occurrence after now. The daily event's 08:00 has already passed
        // on the Friday, so it moves to the next day, and an ended series keeps its last
        // occurrence.
        EXPECT_EQ(r->note.m_alarm.toIso(), c.alarm.toIso());
        EXPECT_EQ(r->note.type(), c.type);
        EXPECT_EQ(r->note.count(), c.count);
        EXPECT_EQ(r->foreignRule, c.foreign);
        EXPECT_EQ(r->note.m_text, c.text);
        // The key stays empty, the event's uid is kept, and the rect comes from the options.
        EXPECT_EQ(r->note.m_key, "");
        EXPECT_EQ(r->uid, "abc-123@phone");
        EXPECT_EQ(r->note.m_rect, o.rect);
    }

    EventOptions early = o;
    early.allDayHour = 7;
    early.allDayMinute = 30;
    // allDayHour and allDayMinute in the options set the time given to a date-only start.
    EXPECT_EQ(Read(Event("DTSTART;VALUE=DATE:20260710\r\n"), early)->note.m_alarm.toIso(), "2026-07-10 07:30:00");
}

TEST(NoteEvent, AnAlarmBeforeTheStartBecomesTheAdvanceWarning)
{
    // Of the three alarms, one is related to the end, one comes after the start, and one comes 2
    // hours before. The expected result comes from the 2-hour one.
    const std::string alarms = "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:-PT5M\r\nEND:VALARM\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:PT5M\r\nEND:VALARM\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT2H\r\nEND:VALARM\r\n";
    const auto r = Read(Event("DTSTART:20260710T100000\r\nSUMMARY:Dentiste\r\n" + alarms));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->note.m_alarm.toIso(), "2026-07-10 08:00:00");
    const auto split = SplitWarningBlock(r->note.m_text, r->note.m_alarm);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->text, "Dentiste");
    EXPECT_EQ(split->sentence, "Vous avez demand\xC3\xA9 \xC3\xA0 \xC3\xAAtre pr\xC3\xA9venu(e) 2 Heure(s) avant.");
    // The split restores 08:00 plus 7199 s plus 30 s, which is 10:00:29.
    EXPECT_EQ(split->alarm.toIso(), "2026-07-10 10:00:29"); // as the note window gives back every warning

    // The units: the largest that counts the time whole.
    for (const auto& [trigger, sentence] : std::vector<std::pair<std::string, std::string>>{
             {"-PT90S", "90 Secondes"}, {"-PT15M", "15 Minute(s)"}, {"-P1D", "1 Jour(s)"}, {"-P2W", "2 Semaine(s)"},
             {"-P1DT1S", "86401 Secondes"}}) {
        const auto w = Read(Event("DTSTART:20260710T100000\r\nSUMMARY:s\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                  "DESCRIPTION:s\r\nTRIGGER:" + trigger + "\r\nEND:VALARM\r\n"));
        ASSERT_TRUE(w);
        EXPECT_NE(w->note.m_text.find(sentence + " avant."), std::string::npos) << w->note.m_text;
    }
}

TEST(NoteEvent, MarkersInATextFromElsewhereStayText)
{
    // The description carries a marker followed by a program path.
    const auto r = Read(Event("DTSTART:20260710T100000\r\nSUMMARY:a\r\nDESCRIPTION:a\\n \xC2\xB2musik/usr/bin/xterm\r\n"));
    ASSERT_TRUE(r);
    // After reading, neither the split nor TypedMarker finds a marker, and a remark reports the
    // change.
    EXPECT_FALSE(SplitMusicBlock(r->note.m_text)) << r->note.m_text;
    EXPECT_FALSE(TypedMarker(r->note.m_text));
    EXPECT_FALSE(r->remarks.empty());
}

TEST(NoteEvent, ATextFromElsewhereComesBackTheSameFromSablosOwnEvent)
{
    // Bytes that are no UTF-8, a control character, an escape RFC 5545 does not have.
    for (const std::string summary : {std::string("Comit\xFF\x06: ab\\,n\\c"), std::string("a\\qb\\"), std::string("\x7F")}) {
        SCOPED_TRACE(summary);
        const auto read = Read(Event("DTSTART:20260710T100000\r\nSUMMARY:" + summary + "\r\n"));
        ASSERT_TRUE(read);
        CAlarm note = read->note;
        // A key is given as though the note had been saved.
        note.m_key = "260306120000";
        // Written with no previous resource, then read back. The bytes must match, so the odd text
        // survives escaping in both directions.
        const auto back = Read(NoteEventResource(note, Options()));
        ASSERT_TRUE(back);
        EXPECT_EQ(FileBytes(back->note, note.m_key), FileBytes(note, note.m_key));
    }
}

TEST(NoteEvent, TheServersRuleAndPropertiesSurviveAnEditInSablo)
{
    TimeZoneGuard tz("Europe/Paris");
    const EventOptions o = Options();
    // The rule here has no note type: a second Tuesday with a count and one exception. The event
    // also carries end, location, categories, attendee, custom and alarm properties.
    const std::string server =
        Event("DTSTART;TZID=Europe/Paris:20260113T100000\r\nDTEND;TZID=Europe/Paris:20260113T113000\r\n"
              "RRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=12\r\nEXDATE;TZID=Europe/Paris:20260210T100000\r\n"
              "SUMMARY:Comit\xC3\xA9\r\nLOCATION:Salle 4\r\nCATEGORIES:Travail,R\xC3\xA9union\r\n"
              "ATTENDEE;CN=Ana:mailto:ana@example.org\r\nX-PHONE-COLOUR:red\r\n"
              "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:PT0S\r\nEND:VALARM\r\n");
    const auto read = Read(server, o);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->foreignRule);
    // Now is March 6, so the next second Tuesday is the 10th.
    EXPECT_EQ(read->note.m_alarm.toIso(), "2026-03-10 10:00:00");

    // The text changed in Sablo, and the note moved on to the occurrence after it rang.
    CAlarm edited = read->note;
    edited.m_key = "260306120000";
    edited.m_text = "Comit\xC3\xA9 de direction";
    // Evaluates the server's rule after the given alarm, so the next second Tuesday is in April.
    const auto next = NextEventAlarm(server, edited.m_alarm, o);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->toIso(), "2026-04-14 10:00:00");
    edited.m_alarm = *next;
    std::string error;
    // Writing over the server's copy keeps its rule, start, end, exception and other properties.
    // Only the summary takes the note's new text.
    const std::string written = NoteEventResource(edited, o, &server, &error);
    EXPECT_EQ(error, "");
    const ICalComponent cal = ParseICal(written, &error);
    ASSERT_TRUE(cal) << error;
    icalcomponent* ev = Vevent(cal.get());
    EXPECT_STREQ(icalcomponent_get_uid(ev), "abc-123@phone");
    // libical writes the rule's parts in its own order.
    EXPECT_EQ(PropertyText(ev, ICAL_RRULE_PROPERTY), "FREQ=MONTHLY;COUNT=12;BYDAY=2TU");
    EXPECT_EQ(PropertyText(ev, ICAL_DTSTART_PROPERTY), "20260113T100000");
    EXPECT_EQ(PropertyText(ev, ICAL_DTEND_PROPERTY), "20260113T113000");
    EXPECT_EQ(PropertyText(ev, ICAL_EXDATE_PROPERTY), "20260210T100000");
    EXPECT_EQ(PropertyText(ev, ICAL_LOCATION_PROPERTY), "Salle 4");
    std::string categories;
    // Categories may be spread across several properties, so they are joined with commas before
    // comparing.
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_CATEGORIES_PROPERTY))
        categories += std::string(categories.empty() ? "" : ",") + icalproperty_get_categories(p);
    EXPECT_EQ(categories, "Travail,R\xC3\xA9union");
    EXPECT_NE(written.find("ATTENDEE;CN=Ana:mailto:ana@example.org"), std::string::npos) << written;
    EXPECT_NE(written.find("X-PHONE-COLOUR:red"), std::string::npos);
    EXPECT_NE(written.find("TRIGGER;RELATED=END:PT0S"), std::string::npos);
    EXPECT_STREQ(icalcomponent_get_summary(ev), "Comit\xC3\xA9 de direction");
    // Read back, it is the note Sablo holds.
    const auto again = Read(written, o);
    ASSERT_TRUE(again);
    // Reading the written event gives back the edited text and the moved-on alarm.
    EXPECT_EQ(again->note.m_text, edited.m_text);
    EXPECT_EQ(again->note.m_alarm, edited.m_alarm);

    // A new type is the user's choice: Sablo's own rule replaces the server's.
    CAlarm weekly = edited;
    // Weekly with count 0.
    weekly.m_typeCount = NoteType::Hebdomadaire;
    const ICalComponent mine = ParseICal(NoteEventResource(weekly, o, &server), &error);
    ASSERT_TRUE(mine) << error;
    ev = Vevent(mine.get());
    // The program's own rule replaces the server's. The start becomes the note's alarm, the
    // exception is dropped, and the end becomes a duration (11:30 − 10:00 = PT1H30M), while the
    // location is kept.
    EXPECT_EQ(PropertyText(ev, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY");
    EXPECT_EQ(PropertyText(ev, ICAL_DTSTART_PROPERTY), "20260414T100000");
    EXPECT_EQ(PropertyText(ev, ICAL_EXDATE_PROPERTY), "");
    EXPECT_EQ(PropertyText(ev, ICAL_DURATION_PROPERTY), "PT1H30M");
    EXPECT_EQ(PropertyText(ev, ICAL_LOCATION_PROPERTY), "Salle 4");
}

TEST(NoteEvent, EditsMadeOnTheServerComeIntoTheNote)
{
    TimeZoneGuard tz("Europe/Paris");
    const EventOptions o = Options();
    const double at = DateTime::fromFields(2026, 3, 10, 9, 30).m_dt;
    // A daily note with a 600-second warning and music. Its alarm is 10 minutes before 09:30.
    const CAlarm note = Note("260306093000", Warned("Appeler le garage", 600) + MusicBlock("/m/son.wav"),
                             at - 600.0 / 86400.0, NoteType::Quotidienne, 0);
    const std::string mine = NoteEventResource(note, o);
    // Replaces the first occurrence in a copy of the written event. If the text is missing, the
    // test fails and the copy is returned unchanged, so later checks fail visibly.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = mine;
        const size_t p = s.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        return p == std::string::npos ? s : s.replace(p, from.size(), to);
    };

    // The description: the new text, the warning and the music kept.
    auto r = Read(edit("DESCRIPTION:Appeler le garage\r\n", "DESCRIPTION:Appeler le garage avant midi\r\n"), o);
    ASSERT_TRUE(r);
    // Only the typed part changes. The warning block, the music block, the alarm, the type, the
    // rect and the key all stay.
    EXPECT_EQ(r->note.m_text, Warned("Appeler le garage avant midi", 600) + MusicBlock("/m/son.wav"));
    EXPECT_EQ(r->note.m_alarm, note.m_alarm);
    EXPECT_EQ(r->note.m_typeCount, note.m_typeCount);
    EXPECT_EQ(r->note.m_rect, note.m_rect);
    EXPECT_EQ(r->note.m_key, note.m_key);

    // The start: the note moves, keeping its type and warning.
    r = Read(edit("DTSTART;TZID=Europe/Paris:20260310T093029", "DTSTART;TZID=Europe/Paris:20260310T110000"), o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->note.m_alarm.toIso(), "2026-03-10 10:49:31");
    EXPECT_EQ(r->note.m_text, note.m_text);
    EXPECT_EQ(r->note.m_typeCount, note.m_typeCount);

    // The rule: every 2 days.
    r = Read(edit("RRULE:FREQ=DAILY\r\n", "RRULE:FREQ=DAILY;INTERVAL=2\r\n"), o);
    ASSERT_TRUE(r);
    // INTERVAL=2 on a daily rule reads as type 9 with count 2.
    EXPECT_EQ(r->note.type(), NoteType::TousLesXJours);
    EXPECT_EQ(r->note.count(), 2);
    EXPECT_EQ(r->note.m_text, note.m_text);

    // The alarm: 1 hour before instead of 10 minutes.
    r = Read(edit("TRIGGER:-PT10M29S", "TRIGGER:-PT1H"), o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->note.m_text, "Appeler le garage" + WarningBlock(WarningSentence(false, "1", "Heure(s)"), -3599) +
                                  MusicBlock("/m/son.wav"));
    EXPECT_EQ(r->note.m_alarm.toIso(), "2026-03-10 08:30:29");
}

TEST(NoteEvent, TextThatIsNotOneEventIsRefusedWithTheReason)
{
    // Empty text, plain text, a calendar with no event, an event with no start, an unparseable
    // start, two calendars end to end, an embedded NUL byte, and a damaged opening line.
    for (const std::string bad : {std::string(), std::string("hello"), std::string("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"),
                                  Event("SUMMARY:no start\r\n"), Event("DTSTART:2026x\r\n"),
                                  Event("DTSTART:20260101T000000\r\n") + Event("DTSTART:20260101T000000\r\n"),
                                  std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\0\r\n", 33),
                                  std::string("BEGIN:VCA$LENDAR\r\nBEGIN:VEVENT\r\nUID:1@phone\r\nDTSTART;VALUE=DATE:20260710\r\n"
                                  "END:VEVENT\r\nEND:VCALENDAR\r\n")}) {
        std::string error;
        EXPECT_FALSE(EventResourceNote(bad, Options(), &error)) << bad;
        // Every refusal must come with a non-empty reason.
        EXPECT_FALSE(error.empty()) << bad;
    }
}
