#pragma once
// The notes as one iCalendar file (RFC 5545), for other calendar programs:
// one VEVENT per note as NoteEvent.h makes it (and as a calendar server gets
// it), with one VTIMEZONE of the local zone covering every date exported.

#include <ctime>
#include <string>

class NotesMap;

// partTimeDays: index 0 = Monday. tzid: the name of the local zone
// (LocalTimeZoneName()), whose offsets are those of the process's local time
// (TZ). now: DTSTAMP.
std::string NotesToICalendar(const NotesMap& notes, const int (&partTimeDays)[7], const std::string& tzid,
                             std::time_t now = std::time(nullptr));
