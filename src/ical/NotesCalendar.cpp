/*
 * Builds one iCalendar text from every note in the map: a VCALENDAR from SabloCalendar, one VEVENT
 * per note made by NoteEvent, and a single local VTIMEZONE. Events are built before the zone is
 * added so that the EventSpan already holds each note's starts and rings.
 */
#include "ical/NotesCalendar.h"

#include "ical/LocalZone.h"
#include "ical/NoteEvent.h"
#include "notes/NotesMap.h"

#include <algorithm>

std::string NotesToICalendar(const NotesMap& notes, const int (&partTimeDays)[7], const std::string& tzid,
                             std::time_t now)
{
    EventOptions options;
    std::copy(std::begin(partTimeDays), std::end(partTimeDays), options.partTimeDays);
    options.tzid = tzid;
    options.now = now;

    ICalComponent cal = SabloCalendar(options);
    EventSpan span;
    std::vector<ICalComponent> events;
    events.reserve(notes.size());
    for (const auto& [key, note] : notes) {
        span.add(note);
        events.push_back(NoteEvent(note, options));
    }
    // When span.any is false (an empty map, for one), the zone covers only the instant now.
    icalcomponent_add_component(cal.get(), LocalTimeZone(tzid, span.any ? span.from : now, span.any ? span.until : now).release());
    for (ICalComponent& ev : events)
        icalcomponent_add_component(cal.get(), ev.release());
    return ICalText(cal.get());
}
