#pragma once
// A note as an iCalendar event (RFC 5545), and an event as a note: the export
// writes one event per note, a calendar server holds one resource (a VCALENDAR
// with one VEVENT) per note.
//
// What a note becomes:
//   UID          <key>@sablo
//   SUMMARY      the first line of the text, without its advance-warning and
//                music blocks ("Sablo" when that line is empty)
//   DESCRIPTION  the whole text without the blocks
//   DTSTART      the alarm as the note window shows it (the warning given back),
//                local time with TZID; a note without an alarm (or one outside
//                the years 1 to 3000, which libical writes) is an all-day event
//                on its creation day
//   RRULE        the note's type and x, where the dates Sablo gives the note
//                follow a calendar rule, until the first date where they leave it
//                (Sablo counts every fourth year a leap year, 2100 too)
//   VALARM       the advance warning: ACTION:DISPLAY, TRIGGER the time from when
//                Sablo rings to the start (both read as RFC 5545 reads local times)
// and, so that nothing is lost, the note's own fields exactly:
//   X-SABLO-TEXT;X-SABLO-ENCODING=BASE64        the text's bytes, blocks included
//                            (none for an empty text; an empty DESCRIPTION is left out too)
//   X-SABLO-ALARM            the alarm value (days since 30 December 1899, the
//                            shortest decimal that reads back to the same double;
//                            "bits:" and 16 hex digits for a value that is no number)
//   X-SABLO-ALARM-STATUS     the alarm's status word, when it is not 0
//   X-SABLO-TYPE             type x  (m_typeCount is x * 100 + type)
//   X-SABLO-RECT             left top right bottom of the note window
//   (numbers separated by spaces: an X- value is TEXT, where ';' and ',' need
//   escaping, and vobject-based servers keep only the first item of a list; the
//   "type;x" and "l,t,r,b" of earlier exports are read too)
//   X-SABLO-KEY;X-SABLO-ENCODING=BASE64         the key, when UID cannot hold it
//   (ENCODING=BASE64;VALUE=BINARY, which earlier exports wrote, is read too; it is
//   not written: servers built on vobject, Radicale among them, refuse such events)
//
// Reading an event back, each of the note's fields is taken from its X-SABLO-
// copy while the standard properties still say what Sablo would write for that
// copy, and from the standard properties where someone changed them elsewhere
// (the text, the start or the rule, the warning); so a note that goes to a
// server and comes back unchanged is the same record, byte for byte, in the
// data file. An event made elsewhere becomes a note: DTSTART is the alarm
// (TZID, UTC, floating; an all-day event rings at a chosen hour); a rule Sablo
// can say becomes the type and x; any other rule (COUNT, UNTIL, a BYxxx part
// no type has, RDATE, EXDATE ...) leaves a one-off note at its next
// occurrence, the rule itself staying on the server; the first VALARM that
// rings before the start becomes the advance warning (its sentence in the
// language of the resources). The marker words of Sablo's blocks in a text from
// elsewhere get a word joiner after their superscript two, so they stay text.

#include "core/NoteRect.h"
#include "ical/ICal.h"
#include "notes/CAlarm.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct EventOptions {
    int partTimeDays[7] = {1, 1, 1, 1, 1, 1, 1}; // index 0 = Monday: the days of type 2
    std::string tzid = "UTC";                    // the local zone's name (LocalTimeZoneName())
    std::time_t now = 0;                         // DTSTAMP; a rule's next occurrence is the first from now
    int allDayHour = 9, allDayMinute = 0;        // when an all-day event rings
    NoteRect rect{200, 150, 706, 597};           // the window of a note made elsewhere
};

// The hour an all-day event rings, from the settings' [Agenda] HeureJournee: 0 to 23, else 9.
inline int AllDayHour(int setting)
{
    return setting >= 0 && setting <= 23 ? setting : 9;
}

// An empty VCALENDAR as Sablo writes them.
ICalComponent SabloCalendar(const EventOptions& options);

// The instants a VTIMEZONE must cover for some notes: their starts and rings.
struct EventSpan {
    std::time_t from = 0, until = 0;
    bool any = false;
    void add(std::time_t t);
    void add(const CAlarm& note);
};

// The VEVENT of a note (its TZID names options.tzid; the VTIMEZONE is the
// caller's, see LocalZone.h).
ICalComponent NoteEvent(const CAlarm& note, const EventOptions& options);

// The calendar resource of a note: a VCALENDAR holding the local VTIMEZONE and
// the note's VEVENT. With previousResource (the server's text of this event as
// last read), the note is merged into it: the properties of what the note did
// not change since (its text, its start, its rule, its warning) stay as the
// server had them, and everything the note cannot hold (LOCATION, CATEGORIES,
// ATTENDEE, other alarms, properties of other programs, the UID) stays too.
// A foreign rule is written back unchanged while the note keeps the type it
// was read with and its alarm is one of the rule's occurrences. A previous
// resource that cannot be read is left aside (the note's own resource is
// made) and *error says why.
std::string NoteEventResource(const CAlarm& note, const EventOptions& options,
                              const std::string* previousResource = nullptr, std::string* error = nullptr);

struct EventNote {
    CAlarm note;               // m_key empty when the UID is not <key>@sablo
    std::string uid;
    bool foreignRule = false;  // a rule no type says: the note is at its next occurrence
    std::vector<std::string> remarks; // what was read differently from what it says (English)
};

// The note of a calendar resource, or nullopt with the reason in *error (no
// VEVENT, no DTSTART, text libical cannot read in full).
std::optional<EventNote> EventResourceNote(const std::string& resource, const EventOptions& options,
                                           std::string* error = nullptr);

// For a note read with a foreign rule, once it has rung at 'after' (its alarm):
// the alarm of the rule's next occurrence (the warning taken off, as for the
// first one), or nullopt when the rule has no occurrence left.
std::optional<DateTime> NextEventAlarm(const std::string& resource, DateTime after, const EventOptions& options);
