/*
 * Writes the notes map as an iCalendar text: one VTIMEZONE built from the local zone's offset
 * changes in the current year, then one VEVENT per note. Each note's text first loses its music
 * block and then its warning block. The warning block gives back the real alarm, and its distance
 * from the stored warning alarm becomes a VALARM trigger. A repeat rule is written only where the
 * note's step matches an iCalendar rule, and every output line goes through line(), which folds
 * it.
 */
#include "notes/NotesCalendar.h"

#include "core/DateTime.h"
#include "notes/NextAlarm.h"
#include "notes/NoteTypes.h"
#include "notes/NotesMap.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

// Index 0 is Monday, the same order as partTimeDays.
const char* const kDays[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Appends one content line, folded at 75 octets without cutting a UTF-8 sequence.
void line(std::string& out, const std::string& text)
{
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        // Continuation lines begin with a space, so they carry 74 octets of text to stay at 75 in
        // all.
        size_t room = first ? 75 : 74;
        size_t end = std::min(text.size(), start + room);
        // Backs off to a lead byte, so a multi-byte character moves whole to the next line;
        // example: a 160-octet ASCII text gives pieces of 75, 74 and 11 octets.
        while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        if (!first)
            out += ' ';
        out.append(text, start, end - start);
        out += "\r\n";
        start = end;
        first = false;
    }
    // An empty text still ends its line, instead of adding nothing.
    if (text.empty())
        out += "\r\n";
}

std::string escapeText(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // CRLF counts as one line break, so it gives one \n, not two.
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\n' || c == '\r') {
            out += "\\n";
        } else if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            // control bytes are not allowed in a TEXT value
        } else {
            out += c;
        }
    }
    return out;
}

std::string twoDigits(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string localStamp(const CalendarFields& f)
{
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
    return b;
}

std::string offsetText(long seconds)
{
    // Example: 7200 gives "+0200" and -16200 gives "-0430"; seconds within the minute are dropped.
    const char sign = seconds < 0 ? '-' : '+';
    const long a = seconds < 0 ? -seconds : seconds;
    return sign + twoDigits(int(a / 3600)) + twoDigits(int(a / 60 % 60));
}

// STANDARD / DAYLIGHT components from the transitions of the local zone in the
// current year (a yearly rule on the n-th or last weekday of the month).
void timeZone(std::string& out, const std::string& tzid)
{
    line(out, "BEGIN:VTIMEZONE");
    line(out, "TZID:" + tzid);
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::tm jan{};
    jan.tm_year = t.tm_year;
    jan.tm_mday = 1;
    // tm_isdst = -1 lets mktime choose the offset in force at local midnight on 1 January of the
    // current year.
    jan.tm_isdst = -1;
    std::time_t at = std::mktime(&jan);
    std::tm prev{};
    localtime_r(&at, &prev);
    bool any = false;
    // One step per hour over 366 days, comparing each hour's UTC offset with the previous one;
    // each change found becomes one component.
    for (int h = 1; h <= 366 * 24; ++h) {
        const std::time_t next = at + 3600;
        std::tm cur{};
        localtime_r(&next, &cur);
        if (cur.tm_gmtoff != prev.tm_gmtoff) {
            // Find the exact second of the change (zones change on whole minutes).
            std::time_t lo = at, hi = next;
            // Binary search: lo keeps the old offset and hi the new one until they are one second
            // apart, so hi is the first second of the new offset.
            while (hi - lo > 1) {
                const std::time_t mid = lo + (hi - lo) / 2;
                std::tm m{};
                localtime_r(&mid, &m);
                (m.tm_gmtoff == prev.tm_gmtoff ? lo : hi) = mid;
            }
            const std::time_t wall = hi + prev.tm_gmtoff; // local time before the change, as UTC fields
            std::tm w{};
            gmtime_r(&wall, &w);
            // Days 1-7 are week 1, days 8-14 week 2, and so on; last is true when no later day of
            // the same weekday fits, e.g. day 25 of a 31-day month.
            const int week = (w.tm_mday - 1) / 7 + 1;
            const bool last = w.tm_mday + 7 > MonthLength(w.tm_year + 1900, w.tm_mon + 1);
            // A change into daylight time gives DAYLIGHT; any other change gives STANDARD.
            const char* kind = cur.tm_isdst > 0 ? "DAYLIGHT" : "STANDARD";
            line(out, std::string("BEGIN:") + kind);
            char b[32];
            // DTSTART must be a date the rule gives: the rule's day in 1970.
            std::tm first{};
            first.tm_year = 70;
            first.tm_mon = w.tm_mon;
            first.tm_mday = 1;
            std::time_t f0 = timegm(&first);
            std::tm fm{};
            gmtime_r(&f0, &fm);
            // The first day of that month in 1970 with the change's weekday, e.g. day 4 when the
            // change is on a Sunday and the 1st is a Thursday; then moved to the last such day or
            // to the same week number.
            int day = 1 + (w.tm_wday - fm.tm_wday + 7) % 7;
            if (last) {
                while (day + 7 <= MonthLength(1970, w.tm_mon + 1))
                    day += 7;
            } else {
                day += 7 * (week - 1);
            }
            std::snprintf(b, sizeof b, "1970%02d%02dT%02d%02d%02d", w.tm_mon + 1, day, w.tm_hour, w.tm_min, w.tm_sec);
            line(out, std::string("DTSTART:") + b);
            // (tm_wday + 6) % 7 turns tm_wday, where Sunday is 0, into the Monday-first index of
            // kDays.
            line(out, "RRULE:FREQ=YEARLY;BYMONTH=" + std::to_string(w.tm_mon + 1) + ";BYDAY=" +
                     (last ? std::string("-1") : std::to_string(week)) + kDays[(w.tm_wday + 6) % 7]);
            line(out, "TZOFFSETFROM:" + offsetText(prev.tm_gmtoff));
            line(out, "TZOFFSETTO:" + offsetText(cur.tm_gmtoff));
            if (cur.tm_zone)
                line(out, std::string("TZNAME:") + cur.tm_zone);
            line(out, std::string("END:") + kind);
            any = true;
        }
        prev = cur;
        at = next;
    }
    // No change all year: a single STANDARD component with the same offset on both sides.
    if (!any) {
        line(out, "BEGIN:STANDARD");
        line(out, "DTSTART:19700101T000000");
        line(out, "TZOFFSETFROM:" + offsetText(prev.tm_gmtoff));
        line(out, "TZOFFSETTO:" + offsetText(prev.tm_gmtoff));
        line(out, "END:STANDARD");
    }
    line(out, "END:VTIMEZONE");
}

// The rule of the note's type at this alarm, or "" when Sablo's dates follow none.
std::string ruleFor(int type, int count, const CalendarFields& f, const int (&partTimeDays)[7])
{
    const std::string x = ";INTERVAL=" + std::to_string(count);
    const int weekday = (f.dayOfWeek + 5) % 7; // 0 = Monday
    switch (type) {
    case NoteType::QuotidienneOuvres:
        // A working-days alarm on Saturday or Sunday (weekday 5 or 6) gets no rule.
        return weekday < 5 ? "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR" : "";
    case NoteType::QuotidienneTempsPartiel: {
        // Only when the alarm's own weekday is a part-time day; BYDAY then lists every part-time
        // day, Monday first.
        if (!partTimeDays[weekday])
            return "";
        std::string days;
        for (int d = 0; d < 7; ++d)
            if (partTimeDays[d])
                days += (days.empty() ? "" : ",") + std::string(kDays[d]);
        return "FREQ=WEEKLY;BYDAY=" + days;
    }
    case NoteType::Quotidienne: return "FREQ=DAILY";
    case NoteType::Hebdomadaire: return "FREQ=WEEKLY";
    // Days 29-31 give no monthly rule.
    case NoteType::Mensuelle: return f.day <= 28 ? "FREQ=MONTHLY" : "";
    // A yearly rule only for alarms in January or February on days up to 28.
    case NoteType::Annuelle: return f.month <= 2 && f.day <= 28 ? "FREQ=YEARLY" : "";
    // A count of 0 or less gives no rule for any of the x steps.
    case NoteType::ToutesLesXMinutes: return count > 0 ? "FREQ=MINUTELY" + x : "";
    case NoteType::ToutesLesXHeures: return count > 0 ? "FREQ=HOURLY" + x : "";
    case NoteType::TousLesXJours: return count > 0 ? "FREQ=DAILY" + x : "";
    case NoteType::ToutesLesXSemaines: return count > 0 ? "FREQ=WEEKLY" + x : "";
    case NoteType::TousLesXMois: return count > 0 && f.day <= 28 ? "FREQ=MONTHLY" + x : "";
    case NoteType::ToutesLesXAnnees: return count > 0 && f.day <= 28 ? "FREQ=YEARLY" + x : "";
    default: return "";
    }
}

std::string keyDate(const std::string& key)
{
    // YYMMDDhhmmss: years 00-69 are 20xx, 70-99 19xx.
    if (key.size() < 6)
        return "";
    for (int i = 0; i < 6; ++i)
        if (key[i] < '0' || key[i] > '9')
            return "";
    const int yy = std::atoi(key.substr(0, 2).c_str());
    // Only the first six digits are used; the time part of the key is ignored.
    return (yy < 70 ? "20" : "19") + key.substr(0, 6);
}

} // namespace

std::string LocalTimeZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // A leading ':' is dropped, and everything up to "zoneinfo/" is removed, so
        // ":/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        const size_t zi = name.find("zoneinfo/");
        if (zi != std::string::npos)
            name = name.substr(zi + 9);
        if (!name.empty())
            return name;
    }
    // Next tried: the first line of /etc/timezone, then the target of the /etc/localtime link;
    // "UTC" when none of them gives a name.
    std::ifstream f("/etc/timezone");
    std::string name;
    if (f && std::getline(f, name) && !name.empty())
        return name;
    char buf[512];
    const ssize_t n = ::readlink("/etc/localtime", buf, sizeof buf - 1);
    if (n > 0) {
        const std::string link(buf, size_t(n));
        const size_t zi = link.find("zoneinfo/");
        if (zi != std::string::npos)
            return link.substr(zi + 9);
    }
    return "UTC";
}

std::string NotesToICalendar(const NotesMap& notes, const int (&partTimeDays)[7], const std::string& tzid)
{
    std::string out;
    line(out, "BEGIN:VCALENDAR");
    line(out, "VERSION:2.0");
    line(out, "PRODID:-//Sablo//sablo-notes//FR");
    line(out, "CALSCALE:GREGORIAN");
    timeZone(out, tzid);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm u{};
    gmtime_r(&now, &u);
    // One DTSTAMP in UTC, taken once and shared by every event.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &u);

    for (const auto& [key, note] : notes) {
        std::string text = note.m_text;
        // The music block is split off before the warning block, since it ends the text after the
        // warning block.
        if (auto music = SplitMusicBlock(text))
            text = music->text;
        DateTime alarm = note.m_alarm;
        std::optional<long long> warning;
        if (auto split = SplitWarningBlock(text, note.m_alarm)) {
            text = split->text;
            // A zero stored alarm stays zero: no real alarm and no VALARM are derived from it.
            if (!note.m_alarm.isZero()) {
                warning = split->alarm.toTime() - note.m_alarm.toTime();
                alarm = split->alarm;
            }
        }
        // The summary is the text up to its first line break; an empty first line gives "Sablo".
        const size_t eol = text.find_first_of("\r\n");
        std::string summary = text.substr(0, eol);
        if (summary.empty())
            summary = "Sablo";

        line(out, "BEGIN:VEVENT");
        line(out, "UID:" + escapeText(key) + "@sablo");
        line(out, std::string("DTSTAMP:") + stamp);
        if (alarm.isZero()) {
            const std::string day = keyDate(key);
            // An all-day event on the key's creation date, or on today's UTC date when the key
            // does not begin with six digits.
            line(out, "DTSTART;VALUE=DATE:" + (day.empty() ? std::string(stamp).substr(0, 8) : day));
        } else {
            const CalendarFields f = SplitDateTime(alarm.m_dt);
            // Local wall time under the zone's TZID, not UTC.
            line(out, "DTSTART;TZID=" + tzid + ":" + localStamp(f));
            const std::string rule = ruleFor(note.type(), note.count(), f, partTimeDays);
            if (!rule.empty())
                line(out, "RRULE:" + rule);
        }
        line(out, "SUMMARY:" + escapeText(summary));
        line(out, "DESCRIPTION:" + escapeText(text));
        // The separator is written as an escaped semicolon, since a raw one is not allowed in a
        // TEXT value.
        line(out, "X-SABLO-TYPE:" + std::to_string(note.type()) + "\\;" + std::to_string(note.count()));
        if (warning && *warning > 0) {
            line(out, "BEGIN:VALARM");
            line(out, "ACTION:DISPLAY");
            line(out, "DESCRIPTION:" + escapeText(summary));
            // Only a positive gap gives a VALARM; e.g. a gap of 600 gives "-PT600S", 600 seconds
            // before DTSTART.
            line(out, "TRIGGER:-PT" + std::to_string(*warning) + "S");
            line(out, "END:VALARM");
        }
        line(out, "END:VEVENT");
    }
    line(out, "END:VCALENDAR");
    return out;
}
