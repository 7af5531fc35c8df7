#pragma once
// The notes as an iCalendar file (RFC 5545), for other calendar programs.
//
// One VEVENT per note: the text (without its advance-warning and music blocks)
// as SUMMARY (first line) and DESCRIPTION (all of it), the alarm as DTSTART in
// local time with the local time zone's VTIMEZONE, a RRULE for the note's type,
// and a VALARM when the note rings early (advance warning). UID is the key.
//
// The rule of a type is written only where the dates it gives are those the
// note will take in Sablo, one ring after another:
//   1 working days      FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR   (alarm on a weekday)
//   2 part-time days    FREQ=WEEKLY;BYDAY=<the days set>     (alarm on one of them)
//   3 daily             FREQ=DAILY
//   4 weekly            FREQ=WEEKLY
//   5 monthly           FREQ=MONTHLY                        (alarm on the 1st to 28th)
//   6 yearly            FREQ=YEARLY                         (alarm from 1 January to 28 February)
//   7..12 every x       FREQ=MINUTELY, HOURLY, DAILY, WEEKLY, MONTHLY (1st to 28th),
//                       YEARLY (1st to 28th) with INTERVAL=x (x of 1 or more)
// Sablo counts a month as the days of the alarm's month and a year as 365 or
// 366 days by the alarm's year, so from the 29th onwards (and for a yearly note
// after February) its dates drift away from any calendar rule; such a note, and
// a note of type 0 or with x = 0, is a single event at its next alarm. Every
// event carries X-SABLO-TYPE (type and x as "type;x") so nothing is lost.
// A note without an alarm is an all-day event on its creation day.

#include <string>

class NotesMap;

// partTimeDays: index 0 = Monday. tzid: the IANA name of the local zone
// (LocalTimeZoneName()), used for TZID; the VTIMEZONE rules are those of the
// process's local time (TZ).
std::string NotesToICalendar(const NotesMap& notes, const int (&partTimeDays)[7], const std::string& tzid);

// The IANA name of the local time zone: $TZ, /etc/timezone, the /etc/localtime
// link; "UTC" when none is known.
std::string LocalTimeZoneName();
