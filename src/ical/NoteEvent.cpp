/*
 * Converts Sablo notes (CAlarm) to iCalendar VEVENT resources and back. NoteEvent writes a note as
 * an event: DTSTART in the local zone, an RRULE when the note type maps to one, SUMMARY and
 * DESCRIPTION from the typed text, and a VALARM for an advance warning. X-SABLO- properties hold
 * the note exactly. readEvent reads an event back. It rebuilds the event that the saved X-SABLO-
 * note would give and compares it with the server's, part by part (text, start, rule, warning),
 * keeping the saved value for each part left unchanged. NoteEventResource uses that reading to
 * merge a changed note into the server's previous resource rather than replacing it.
 */
#include "ical/NoteEvent.h"

#include "ical/LocalZone.h"
#include "notes/NextAlarm.h"
#include "notes/NoteTypes.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// The UID is the note's key followed by this suffix; keyOfUid strips it off again.
constexpr char kUidSuffix[] = "@sablo";
constexpr char kXText[] = "X-SABLO-TEXT";
constexpr char kXAlarm[] = "X-SABLO-ALARM";
constexpr char kXAlarmStatus[] = "X-SABLO-ALARM-STATUS";
constexpr char kXType[] = "X-SABLO-TYPE";
constexpr char kXRect[] = "X-SABLO-RECT";
constexpr char kXKey[] = "X-SABLO-KEY";
constexpr char kPlaceholderSummary[] = "Sablo";
// Resource ids passed to FindDialog and findControl by warningUnitLabel.
constexpr int kNoteDialog = 137, kWarningUnitCombo = 1052;
// ruleFor refuses any interval outside 1..kMaxInterval.
constexpr long long kMaxInterval = 10000; // the note window's bound on x

// ---------------------------------------------------------------- the note's parts

// A note's text cut into what was typed and the blocks Sablo added, and the
// alarm as the note window shows it.
struct NoteParts {
    std::string body, warning, music; // body + warning + music == m_text
    DateTime shown;                   // the alarm with the warning given back
    std::optional<double> warningDays; // shown - m_alarm, when a warning moved the alarm
};

NoteParts partsOf(const CAlarm& note)
{
    NoteParts p;
    // The music block is split off first because it ends the text. What remains is then split
    // again for the warning block.
    std::string text = note.m_text;
    if (auto m = SplitMusicBlock(text))
        text = m->text;
    // SplitMusicBlock keeps a prefix of the text, so the music part is whatever follows it, and it
    // is empty when there is none.
    p.music = note.m_text.substr(text.size());
    p.shown = note.m_alarm;
    std::string body = text;
    if (auto w = SplitWarningBlock(text, note.m_alarm)) {
        body = w->text;
        // A zero alarm keeps shown at zero and gives no warningDays, even when the text holds a
        // warning block.
        if (!note.m_alarm.isZero()) {
            p.shown = w->alarm;
            // DateTime values count days, so a one-hour warning gives 1/24.
            p.warningDays = w->alarm.m_dt - note.m_alarm.m_dt;
        }
    }
    p.warning = text.substr(body.size());
    p.body = std::move(body);
    return p;
}

// A moment a DTSTART can say: years 1 to libical's last.
bool sayable(DateTime t)
{
    // The magnitude check keeps SplitDateTime away from infinities and huge values. The year check
    // that follows sets the exact bounds.
    if (t.isZero() || !std::isfinite(t.m_dt) || std::fabs(t.m_dt) > 3.0e6)
        return false;
    const CalendarFields f = SplitDateTime(t.m_dt);
    return f.year >= 1 && f.year <= kICalLastYear;
}

icaltimetype dateOf(int year, int month, int day)
{
    // A null date has is_date set, so startProperty writes it as a DATE without a TZID.
    icaltimetype t = icaltime_null_date();
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The creation day of a key "YYMMDDhhmmss" (years 00-69 are 20xx), or 30
// December 1899 (Sablo's day 0) for a key that tells none.
icaltimetype creationDay(const std::string& key)
{
    int v[3];
    for (int i = 0; i < 3; ++i) {
        // Each of the three fields must be exactly two digits at the start of the key. A key
        // shorter than six characters, or "24x5..." for example, gives day 0. The key
        // "240229103000" gives 29 February 2024.
        if (key.size() < 6 || std::from_chars(key.data() + 2 * i, key.data() + 2 * i + 2, v[i]).ptr != key.data() + 2 * i + 2)
            return dateOf(1899, 12, 30);
    }
    // "69..." gives 2069 and "70..." gives 1970. A date that does not exist, such as "230229...",
    // falls back to day 0 below.
    const int year = v[0] < 70 ? 2000 + v[0] : 1900 + v[0];
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > daysInMonth(year, v[1]))
        return dateOf(1899, 12, 30);
    return dateOf(year, v[1], v[2]);
}

std::string alarmText(double value)
{
    char b[40];
    // NaN and the infinities have no decimal form that reads back. Their bit pattern is written
    // instead, as 16 hex digits after "bits:", and alarmValue turns it back into the same double.
    if (!std::isfinite(value)) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        std::snprintf(b, sizeof b, "bits:%016llx", static_cast<unsigned long long>(bits));
        return b;
    }
    // to_chars with no precision gives the shortest text that reads back to the same double, so
    // the alarm round-trips exactly.
    const auto r = std::to_chars(b, b + sizeof b, value);
    return std::string(b, r.ptr);
}

std::optional<double> alarmValue(const std::string& s)
{
    if (s.rfind("bits:", 0) == 0) {
        uint64_t bits = 0;
        const char* end = s.data() + s.size();
        const auto r = std::from_chars(s.data() + 5, end, bits, 16);
        // A valid entry is 21 characters: the 5-character prefix plus 16 hex digits.
        if (r.ec != std::errc() || r.ptr != end || s.size() != 21)
            return std::nullopt;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Whole numbers separated by one character; nullopt unless there are exactly n.
// Numbers separated by spaces, as Sablo writes them now, or by the separator of earlier
// exports (';' or ','), also escaped as a TEXT value escapes it ("\\;").
std::optional<std::vector<long long>> numbers(const std::string& text, char separator, size_t n)
{
    // Separators become spaces, and a backslash just before a separator is dropped. So "3\;1",
    // "3;1" and "3 1" all read as "3 1".
    std::string s;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\\' && i + 1 < text.size() && text[i + 1] == separator))
            s += text[i] == separator ? ' ' : text[i];
    // After the rewrite, numbers are separated by spaces.
    separator = ' ';
    std::vector<long long> out;
    const char* p = s.data();
    const char* end = p + s.size();
    while (true) {
        long long v = 0;
        // from_chars accepts no leading space or '+', so " 3", "3  1" and "+3" all fail.
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc())
            return std::nullopt;
        out.push_back(v);
        p = r.ptr;
        if (p == end)
            break;
        if (*p != separator)
            return std::nullopt;
        ++p;
    }
    if (out.size() != n)
        return std::nullopt;
    return out;
}

// ---------------------------------------------------------------- rules

void setDays(icalrecurrencetype& r, std::initializer_list<int> weekdays) // 1 = Sunday
{
    int i = 0;
    for (int d : weekdays)
        r.by_day[i++] = ICalDay(d, 0);
    r.by_day[i] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The rule of a note type at an alarm, where the dates Sablo gives the note
// follow one (see NoteEvent.h); no UNTIL yet.
std::optional<icalrecurrencetype> ruleFor(int type, long long count, const CalendarFields& f, const int (&partTime)[7])
{
    icalrecurrencetype r;
    icalrecurrencetype_clear(&r);
    // dayOfWeek counts from 1 = Sunday, while monday0 counts from 0 = Monday: Monday (2) gives 0
    // and Sunday (1) gives 6. partTime uses the Monday-first order.
    const int monday0 = (f.dayOfWeek + 5) % 7;
    auto every = [&r](icalrecurrencetype_frequency freq, long long x) -> std::optional<icalrecurrencetype> {
        if (x < 1 || x > kMaxInterval)
            return std::nullopt;
        r.freq = freq;
        r.interval = static_cast<short>(x);
        return r;
    };
    switch (type) {
    case NoteType::QuotidienneOuvres:
        // monday0 5 and 6 are Saturday and Sunday. A start on one of them is not among the rule's
        // days, so no rule is written.
        if (monday0 >= 5)
            return std::nullopt;
        r.freq = ICAL_WEEKLY_RECURRENCE;
        setDays(r, {2, 3, 4, 5, 6});
        return r;
    case NoteType::QuotidienneTempsPartiel: {
        if (!partTime[monday0])
            return std::nullopt;
        r.freq = ICAL_WEEKLY_RECURRENCE;
        int i = 0;
        for (int d = 0; d < 7; ++d)
            if (partTime[d])
                r.by_day[i++] = ICalDay((d + 1) % 7 + 1, 0);
        r.by_day[i] = ICAL_RECURRENCE_ARRAY_MAX;
        return r;
    }
    case NoteType::Quotidienne: return every(ICAL_DAILY_RECURRENCE, 1);
    case NoteType::Hebdomadaire: return every(ICAL_WEEKLY_RECURRENCE, 1);
    // Only days 1 to 28 exist in every month; a later day gets no rule.
    case NoteType::Mensuelle: return f.day <= 28 ? every(ICAL_MONTHLY_RECURRENCE, 1) : std::nullopt;
    case NoteType::Annuelle: return f.month <= 2 && f.day <= 28 ? every(ICAL_YEARLY_RECURRENCE, 1) : std::nullopt;
    case NoteType::ToutesLesXMinutes: return every(ICAL_MINUTELY_RECURRENCE, count);
    case NoteType::ToutesLesXHeures: return every(ICAL_HOURLY_RECURRENCE, count);
    case NoteType::TousLesXJours: return every(ICAL_DAILY_RECURRENCE, count);
    case NoteType::ToutesLesXSemaines: return every(ICAL_WEEKLY_RECURRENCE, count);
    case NoteType::TousLesXMois: return f.day <= 28 ? every(ICAL_MONTHLY_RECURRENCE, count) : std::nullopt;
    case NoteType::ToutesLesXAnnees: return f.day <= 28 ? every(ICAL_YEARLY_RECURRENCE, count) : std::nullopt;
    default: return std::nullopt;
    }
}

// Months in one step of the month and year types, 0 for the others.
long long stepMonths(int type, long long count)
{
    switch (type) {
    case NoteType::Mensuelle: return 1;
    case NoteType::Annuelle: return 12;
    case NoteType::TousLesXMois: return count;
    case NoteType::ToutesLesXAnnees: return 12 * count;
    default: return 0;
    }
}

// Sablo gives every February of a year divisible by 4 29 days; the calendar
// not in 2100, 2200, 2300, 2500... A step over such a February lands a day
// late, and so does every date after it. The UNTIL of a month or year rule:
// a day after the last date both share (UTC, as RFC 5545 wants it beside a
// TZID; a day later so that no reader's rounding of far offsets drops that
// date, the next one being weeks away), or nullopt when that is after the
// last year libical writes.
std::optional<icaltimetype> untilBeforeDrift(long long months, const CalendarFields& f)
{
    // Months are counted from year 0, so March 2024 is 2024 * 12 + 2.
    const long long first = f.year * 12LL + (f.month - 1);
    // The drift February is the first century year from the start's own February onward that is
    // not divisible by 400. A start in March 2024 rounds 2025 up to 2100. A start in January 2000
    // gives 2000, which is divisible by 400 and so moves on to 2100.
    long long year = f.month <= 2 ? f.year : f.year + 1;
    year = (year + 99) / 100 * 100;
    if (year % 400 == 0)
        year += 100;
    const long long drift = year * 12 + 1; // that February
    // last is the last step date at or before that February. Monthly from March 2024, it is
    // February 2100 itself. Yearly (12 months) from March 2024: (25201 - 24290) / 12 = 75 steps,
    // which gives March 2099.
    const long long last = first + (drift - first) / months * months;
    if (last / 12 >= kICalLastYear)
        return std::nullopt;
    CalendarFields at = f;
    at.year = static_cast<int>(last / 12);
    at.month = static_cast<int>(last % 12) + 1;
    // The last shared date is resolved as a local time at the start's time of day, and a day is
    // added in UTC seconds.
    const std::time_t t = ResolveLocalTime(at).start + 86400;
    return icaltime_from_timet_with_zone(t, 0, icaltimezone_get_utc_timezone());
}

// ---------------------------------------------------------------- writing

icalproperty* startProperty(icaltimetype t, const std::string& tzid)
{
    icalproperty* p = icalproperty_new_dtstart(t);
    // A DATE value carries no TZID; only a date-time gets the zone.
    if (!t.is_date)
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid.c_str()));
    return p;
}

std::string firstLine(const std::string& value)
{
    // With no line break, npos keeps the whole value.
    return value.substr(0, value.find('\n'));
}

std::string summaryOf(const std::string& description)
{
    const std::string s = firstLine(description);
    // A SUMMARY is always written, so an empty first line gets the placeholder.
    return s.empty() ? kPlaceholderSummary : s;
}

// True when the key goes into the UID unchanged.
bool keyFitsUid(const std::string& key)
{
    // ICalTextValue drops control characters and turns CR into LF, so a key holding either one
    // fails the first test. A key holding LF fails the second.
    return ICalTextValue(key) == key && key.find('\n') == std::string::npos;
}

std::string keyOfUid(const std::string& uid)
{
    const size_t n = std::strlen(kUidSuffix);
    // A UID without the suffix gives an empty key.
    if (uid.size() < n || uid.compare(uid.size() - n, n, kUidSuffix) != 0)
        return {};
    return uid.substr(0, uid.size() - n);
}

icaldurationtype durationOf(long long seconds)
{
    icaldurationtype d = icaldurationtype_null_duration();
    d.is_neg = seconds < 0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative long long does not
    // overflow. For example, 90061 seconds gives 1 day, 1 hour, 1 minute and 1 second.
    const unsigned long long a = seconds < 0 ? 0ULL - static_cast<unsigned long long>(seconds) : static_cast<unsigned long long>(seconds);
    d.days = static_cast<unsigned int>(a / 86400);
    d.hours = static_cast<unsigned int>(a / 3600 % 24);
    d.minutes = static_cast<unsigned int>(a / 60 % 60);
    d.seconds = static_cast<unsigned int>(a % 60);
    return d;
}

long long secondsOf(const icaldurationtype& d)
{
    // Weeks are folded into days before the total is taken in long long.
    const long long s = ((static_cast<long long>(d.weeks) * 7 + d.days) * 24 + d.hours) * 3600LL + d.minutes * 60LL + d.seconds;
    return d.is_neg ? -s : s;
}

icalcomponent* warningAlarm(const std::string& summary, long long secondsBefore)
{
    icalcomponent* a = icalcomponent_new_valarm();
    icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(a, icalproperty_new_description(summary.c_str()));
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    // A negative duration with no RELATED parameter makes the alarm ring that long before the
    // start.
    trigger.duration = durationOf(-secondsBefore);
    icalcomponent_add_property(a, icalproperty_new_trigger(trigger));
    return a;
}

} // namespace

ICalComponent NoteEvent(const CAlarm& note, const EventOptions& options)
{
    ICalInit();
    const NoteParts parts = partsOf(note);
    ICalComponent ev(icalcomponent_new_vevent());
    icalcomponent* e = ev.get();

    // A key that the UID cannot hold unchanged is cleaned for the UID. The original goes into
    // X-SABLO-KEY below.
    const std::string uidKey = keyFitsUid(note.m_key) ? note.m_key : ICalTextValue(note.m_key);
    icalcomponent_add_property(e, icalproperty_new_uid((uidKey + kUidSuffix).c_str()));
    // DTSTAMP is options.now, written as UTC.
    icalcomponent_add_property(e, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(options.now, 0,
                                                                                          icaltimezone_get_utc_timezone())));
    // Both the shown time and the stored alarm must be sayable. Otherwise the event is all-day on
    // the key's creation date and has no rule.
    const bool timed = sayable(parts.shown) && sayable(note.m_alarm);
    if (!timed) {
        icalcomponent_add_property(e, startProperty(creationDay(note.m_key), options.tzid));
    } else {
        // shown is the alarm with the warning given back, so DTSTART is the moment the note is
        // for, and the VALARM carries the warning.
        const CalendarFields f = SplitDateTime(parts.shown.m_dt);
        icalcomponent_add_property(e, startProperty(ICalLocalTime(f), options.tzid));
        if (auto rule = ruleFor(note.type(), note.count(), f, options.partTimeDays)) {
            // Only the month and year types get an UNTIL. When the drift date falls after
            // libical's last year, the rule is left without an end.
            if (const long long months = stepMonths(note.type(), note.count()))
                if (auto until = untilBeforeDrift(months, f))
                    rule->until = *until;
            icalcomponent_add_property(e, icalproperty_new_rrule(*rule));
        }
    }
    // Only the typed body is used. The warning and music blocks stay out of SUMMARY and
    // DESCRIPTION, and survive in X-SABLO-TEXT.
    const std::string description = ICalTextValue(parts.body);
    const std::string summary = summaryOf(description);
    icalcomponent_add_property(e, icalproperty_new_summary(summary.c_str()));
    // An empty value is left out: libical (and others) take "DESCRIPTION:" for a fault.
    if (!description.empty())
        icalcomponent_add_property(e, icalproperty_new_description(description.c_str()));

    // The whole text, blocks included, is written as base64 so that any bytes survive. An empty
    // text writes no property, and savedNote reads that absence as an empty text.
    if (!note.m_text.empty())
        AddBinaryXProperty(e, kXText, note.m_text);
    // alarmText keeps the exact double, so savedNote recovers the alarm bit for bit.
    AddXProperty(e, kXAlarm, alarmText(note.m_alarm.m_dt));
    // Status 0 is not written; savedNote sets the status only when the property is there.
    if (note.m_alarm.m_status != 0)
        AddXProperty(e, kXAlarmStatus, std::to_string(note.m_alarm.m_status));
    // Numbers separated by spaces: X- values are TEXT, where ';' and ',' would have to be
    // escaped, and servers built on vobject (Radicale) keep only the first of a list.
    AddXProperty(e, kXType, std::to_string(note.type()) + " " + std::to_string(note.count()));
    // savedNote reads these four numbers back with numbers(..., 4).
    const NoteRect& r = note.m_rect;
    AddXProperty(e, kXRect, std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                                std::to_string(r.bottom));
    // X-SABLO-KEY appears only when the UID could not hold the key unchanged.
    if (uidKey != note.m_key)
        AddBinaryXProperty(e, kXKey, note.m_key);

    // When shown is 10:00 and the alarm is 09:00 on a day with no clock change, before is 3600,
    // and the trigger is one hour before the start.
    if (timed && parts.warningDays) {
        // From when Sablo rings to the start, as the reader will take the start.
        const long long before = static_cast<long long>(ResolveLocalTime(SplitDateTime(parts.shown.m_dt)).start) -
            static_cast<long long>(ResolveLocalTime(SplitDateTime(note.m_alarm.m_dt)).ring);
        icalcomponent_add_component(e, warningAlarm(summary, before));
    }
    return ev;
}

// ---------------------------------------------------------------- reading

namespace {

// The VEVENT of a resource: the one without RECURRENCE-ID (the others change
// single occurrences, which stay on the server as they are).
icalcomponent* masterEvent(icalcomponent* cal)
{
    // A bare VEVENT is its own master.
    if (icalcomponent_isa(cal) == ICAL_VEVENT_COMPONENT)
        return cal;
    icalcomponent* any = nullptr;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        if (!FirstProperty(ev, ICAL_RECURRENCEID_PROPERTY))
            return ev;
        // When every VEVENT has a RECURRENCE-ID, the first one is used.
        any = any ? any : ev;
    }
    return any;
}

std::string textOf(icalcomponent* ev, icalproperty_kind kind)
{
    icalproperty* p = FirstProperty(ev, kind);
    if (!p)
        return {};
    const icalvalue* v = icalproperty_get_value(p);
    // A TEXT value is taken unescaped; any other value type is taken as libical writes it.
    const char* s = v && icalvalue_isa(v) == ICAL_TEXT_VALUE ? icalvalue_get_text(v) : icalproperty_get_value_as_string(p);
    return s ? s : "";
}

const char* tzidOf(icalproperty* p)
{
    icalparameter* tz = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    return tz ? icalparameter_get_tzid(tz) : nullptr;
}

// How the times of an event are read: local fields of Sablo's zone, or through
// a zone to an instant and back to local time.
struct EventClock {
    const EventOptions& options;
    icalcomponent* calendar;
    std::vector<std::string>* remarks;

    DateTime alarmOf(icaltimetype t, const char* tzid) const
    {
        // An all-day date rings at the configured hour and minute of that day.
        if (t.is_date)
            return DateTime::fromFields(t.year, t.month, t.day, options.allDayHour, options.allDayMinute);
        // A UTC time is an instant, and fromTime turns it into local time.
        if (icaltime_is_utc(t))
            return DateTime::fromTime(icaltime_as_timet(t));
        // No TZID, or Sablo's own, means a floating or local time, so the fields are taken as they
        // stand.
        if (!tzid || options.tzid == tzid)
            return DateTime::fromFields(t.year, t.month, t.day, t.hour, t.minute, t.second);
        // A VTIMEZONE inside the calendar is preferred over libical's built-in zone of the same
        // name.
        icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(tzid);
        if (!zone) {
            if (remarks)
                remarks->push_back(std::string("time zone ") + tzid + " unknown: its times are read as local times");
            return DateTime::fromFields(t.year, t.month, t.day, t.hour, t.minute, t.second);
        }
        return DateTime::fromTime(icaltime_as_timet_with_zone(t, zone));
    }
};

bool hasSeries(icalcomponent* ev)
{
    return FirstProperty(ev, ICAL_RRULE_PROPERTY) || FirstProperty(ev, ICAL_RDATE_PROPERTY);
}

// False for a rule no date can meet (the 8th Tuesday of a month, the 40th
// day of one): libical would look for its dates for ever.
bool possible(const icalrecurrencetype& r)
{
    // Zero is allowed only for hour, minute and second. For the other parts, 0 is refused, and a
    // negative value counts from the end.
    auto within = [](const short* a, int size, int lo, int hi, bool zero) {
        for (int i = 0; i < size && a[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            if (a[i] < lo || a[i] > hi || (!zero && a[i] == 0))
                return false;
        return true;
    };
    const bool monthly = r.freq == ICAL_MONTHLY_RECURRENCE ||
        (r.freq == ICAL_YEARLY_RECURRENCE && r.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX);
    // BYDAY positions count within a month for monthly rules, and for yearly rules narrowed by
    // BYMONTH; otherwise they count within the year. So "6TU" is refused in a monthly rule but
    // accepted in a plain yearly one.
    const int weeks = monthly ? 5 : 53;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int which = icalrecurrencetype_day_position(r.by_day[i]);
        const int day = icalrecurrencetype_day_day_of_week(r.by_day[i]);
        if (which < -weeks || which > weeks || day < 1 || day > 7)
            return false;
    }
    // A day of the month that none of the months has (30 February, 31 April).
    if (r.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX && r.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX) {
        static constexpr int longest[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool any = false;
        // BYMONTH=2;BYMONTHDAY=30 has no pair that exists and is refused.
        // BYMONTH=2,3;BYMONTHDAY=30 passes through March.
        for (int m = 0; m < ICAL_BY_MONTH_SIZE && r.by_month[m] != ICAL_RECURRENCE_ARRAY_MAX; ++m)
            for (int d = 0; d < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[d] != ICAL_RECURRENCE_ARRAY_MAX; ++d)
                any = any || (r.by_month[m] >= 1 && r.by_month[m] <= 12 &&
                              std::abs(r.by_month_day[d]) <= longest[r.by_month[m]]);
        if (!any)
            return false;
    }
    return within(r.by_month_day, ICAL_BY_MONTHDAY_SIZE, -31, 31, false) &&
        within(r.by_year_day, ICAL_BY_YEARDAY_SIZE, -366, 366, false) &&
        within(r.by_week_no, ICAL_BY_WEEKNO_SIZE, -53, 53, false) &&
        within(r.by_month, ICAL_BY_MONTH_SIZE, 1, 12, false) && within(r.by_hour, ICAL_BY_HOUR_SIZE, 0, 23, true) &&
        within(r.by_minute, ICAL_BY_MINUTE_SIZE, 0, 59, true) && within(r.by_second, ICAL_BY_SECOND_SIZE, 0, 60, true) &&
        within(r.by_set_pos, ICAL_BY_SETPOS_SIZE, -366, 366, false);
}

// Every occurrence of the event from its start, in local alarm values, until
// visit returns false. The rule's dates, the RDATEs among them, the EXDATEs
// left out; at most 200,000, so a rule of every second from 1970 ends.
template <class Visit>
void forEachOccurrence(icalcomponent* ev, const EventClock& clock, DateTime from, Visit&& visit)
{
    icalproperty* startProp = FirstProperty(ev, ICAL_DTSTART_PROPERTY);
    const icaltimetype start = icalproperty_get_dtstart(startProp);
    const char* tzid = tzidOf(startProp);
    std::set<double> excluded, extra;
    // An EXDATE or RDATE without its own TZID is read in the zone of DTSTART. All dates are then
    // compared as alarm values.
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
        excluded.insert(clock.alarmOf(icalproperty_get_exdate(p), tzidOf(p) ? tzidOf(p) : tzid).m_dt);
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
        // An RDATE given as a period counts by its start.
        const icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
        if (!icaltime_is_null_time(t))
            extra.insert(clock.alarmOf(t, tzidOf(p) ? tzidOf(p) : tzid).m_dt);
    }
    extra.insert(clock.alarmOf(start, tzid).m_dt); // DTSTART is the first occurrence
    // pending skips the extra dates before 'from'; the rest are merged in time order with the
    // rule's dates.
    auto pending = extra.lower_bound(from.m_dt);
    // emit first gives the extra dates up to 'at', then 'at' itself. An extra date equal to a rule
    // date is given only once. A false return stops the walk.
    auto emit = [&](double at) {
        // The RDATEs (and DTSTART) up to this one first.
        while (pending != extra.end() && *pending <= at) {
            const double d = *pending++;
            if (d != at && !excluded.count(d) && !visit(DateTime(d)))
                return false;
        }
        // An excluded rule date is passed over without a visit, and the walk goes on.
        return excluded.count(at) || visit(DateTime(at));
    };
    icalproperty* ruleProp = FirstProperty(ev, ICAL_RRULE_PROPERTY);
    if (ruleProp) {
        const icalrecurrencetype rule = icalproperty_get_rrule(ruleProp);
        // A rule with no frequency, or one that possible refuses, is not walked, but the extra
        // dates are still visited below.
        if (rule.freq != ICAL_NO_RECURRENCE && possible(rule)) {
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            // Without a COUNT, the walk may begin near 'from' (two days before it,
            // whatever the zones) instead of at the start, years earlier.
            if (it && rule.count == 0 && from.m_dt > -1e6 && from.m_dt < 3e6) {
                // Only the date fields move, to two days before 'from'; the time of day stays that
                // of the start.
                const CalendarFields f = SplitDateTime(from.m_dt - 2.0);
                icaltimetype near = start;
                near.year = f.year;
                near.month = f.month;
                near.day = f.day;
                // The jump happens only when it moves forward. If libical refuses it, the iterator
                // is made afresh and walks from the start.
                if (icaltime_compare(near, start) > 0 && !icalrecur_iterator_set_start(it, near)) {
                    icalrecur_iterator_free(it);
                    it = icalrecur_iterator_new(rule, start);
                }
            }
            if (it) {
                // last starts below any value, so the first date always passes the forward check.
                double last = -1e300;
                for (int n = 0; n < 200000; ++n) {
                    const icaltimetype t = icalrecur_iterator_next(it);
                    if (icaltime_is_null_time(t))
                        break;
                    const double at = clock.alarmOf(t, tzid).m_dt;
                    if (at <= last) // a rule that does not go forward
                        break;
                    last = at;
                    // Dates before 'from' are skipped but still count toward the 200,000.
                    if (at < from.m_dt)
                        continue;
                    if (!emit(at)) {
                        icalrecur_iterator_free(it);
                        return;
                    }
                }
                icalrecur_iterator_free(it);
            }
        }
    }
    // Extra dates after the rule's last one, or every extra date when there is no rule, are
    // visited here in order.
    for (; pending != extra.end(); ++pending)
        if (!excluded.count(*pending) && !visit(DateTime(*pending)))
            return;
}

// The first occurrence at or after 'from', else the last one (a series that
// ended), else nullopt.
std::optional<DateTime> occurrenceFrom(icalcomponent* ev, const EventClock& clock, DateTime from)
{
    std::optional<DateTime> found;
    // The walk starts at the beginning. Each visit before 'from' keeps going, so found ends at the
    // first occurrence at or after 'from', or else the last one.
    forEachOccurrence(ev, clock, DateTime(-1e300), [&](DateTime at) {
        found = at;
        return at.m_dt < from.m_dt;
    });
    return found;
}

bool isOccurrence(icalcomponent* ev, const EventClock& clock, DateTime shown)
{
    // A warning gives the alarm back 29 seconds after the start it was set for.
    constexpr double slack = 30.0 / 86400.0;
    bool found = false;
    // The walk starts a day before shown and stops at the first occurrence later than shown plus
    // the slack.
    forEachOccurrence(ev, clock, DateTime(shown.m_dt - 1.0), [&](DateTime at) {
        if (at.m_dt > shown.m_dt + slack)
            return false;
        found = found || std::fabs(at.m_dt - shown.m_dt) <= slack;
        return !found;
    });
    return found;
}

// A rule with what it repeats by itself left out: BYDAY of the start's weekday
// alone for a weekly rule, BYMONTHDAY of its day for a monthly one, BYMONTH (and
// BYMONTHDAY) of its date for a yearly one; INTERVAL 0 read as 1; WKST.
icalrecurrencetype plain(icalrecurrencetype r, const CalendarFields& f)
{
    // only is true when the list holds exactly v.
    auto only = [](const short* a, int v) { return a[0] == v && a[1] == ICAL_RECURRENCE_ARRAY_MAX; };
    if (r.interval == 0)
        r.interval = 1;
    // Both rules get WKST Monday, so a difference in WKST alone never tells them apart.
    r.week_start = ICAL_MONDAY_WEEKDAY;
    // With a Tuesday start, FREQ=WEEKLY;BYDAY=TU becomes FREQ=WEEKLY, the same rule Hebdomadaire
    // writes.
    if (r.freq == ICAL_WEEKLY_RECURRENCE && only(r.by_day, ICalDay(f.dayOfWeek, 0)))
        r.by_day[0] = ICAL_RECURRENCE_ARRAY_MAX;
    if (r.freq == ICAL_MONTHLY_RECURRENCE && only(r.by_month_day, f.day))
        r.by_month_day[0] = ICAL_RECURRENCE_ARRAY_MAX;
    if (r.freq == ICAL_YEARLY_RECURRENCE && only(r.by_month, f.month) &&
        (r.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX || only(r.by_month_day, f.day))) {
        r.by_month[0] = ICAL_RECURRENCE_ARRAY_MAX;
        r.by_month_day[0] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return r;
}

bool sameRecurrence(icalrecurrencetype a, icalrecurrencetype b, const CalendarFields& f)
{
    a = plain(a, f);
    b = plain(b, f);
    // UNTIL is left out of the comparison.
    a.until = b.until = icaltime_null_time();
    char* x = icalrecurrencetype_as_string_r(&a);
    char* y = icalrecurrencetype_as_string_r(&b);
    // BYDAY in any order: compare as sets.
    std::set<short> da, db;
    // BYDAY is gathered into sets before it is cleared in both, and the rest is compared as text.
    for (int i = 0; i < ICAL_BY_DAY_SIZE && a.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        da.insert(a.by_day[i]);
    for (int i = 0; i < ICAL_BY_DAY_SIZE && b.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        db.insert(b.by_day[i]);
    a.by_day[0] = b.by_day[0] = ICAL_RECURRENCE_ARRAY_MAX;
    char* x2 = icalrecurrencetype_as_string_r(&a);
    char* y2 = icalrecurrencetype_as_string_r(&b);
    const bool same = da == db && std::strcmp(x2, y2) == 0;
    icalmemory_free_buffer(x);
    icalmemory_free_buffer(y);
    icalmemory_free_buffer(x2);
    icalmemory_free_buffer(y2);
    return same;
}

struct TypeCount {
    int type = 0;
    long long count = 0;
};

// The type and x whose dates from 'at' are the event's, or nullopt.
std::optional<TypeCount> typeOfRule(icalcomponent* ev, DateTime at, const EventOptions& options)
{
    int rules = 0;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RRULE_PROPERTY))
        ++rules;
    // Only a single RRULE, with no RDATE, EXDATE or EXRULE, can be a note type. The rule must also
    // have no COUNT or UNTIL and a non-negative interval.
    if (rules != 1 || FirstProperty(ev, ICAL_RDATE_PROPERTY) || FirstProperty(ev, ICAL_EXDATE_PROPERTY) ||
        FirstProperty(ev, ICAL_EXRULE_PROPERTY))
        return std::nullopt;
    const icalrecurrencetype r = icalproperty_get_rrule(FirstProperty(ev, ICAL_RRULE_PROPERTY));
    if (r.count != 0 || !icaltime_is_null_time(r.until) || r.interval < 0)
        return std::nullopt;
    const long long x = r.interval == 0 ? 1 : r.interval;
    std::vector<TypeCount> candidates;
    switch (r.freq) {
    case ICAL_MINUTELY_RECURRENCE: candidates = {{NoteType::ToutesLesXMinutes, x}}; break;
    case ICAL_HOURLY_RECURRENCE: candidates = {{NoteType::ToutesLesXHeures, x}}; break;
    // Each frequency's candidates are tried in order. A daily rule with interval 1 therefore reads
    // as Quotidienne before TousLesXJours with x 1.
    case ICAL_DAILY_RECURRENCE: candidates = {{NoteType::Quotidienne, 0}, {NoteType::TousLesXJours, x}}; break;
    case ICAL_WEEKLY_RECURRENCE:
        candidates = {{NoteType::QuotidienneOuvres, 0}, {NoteType::QuotidienneTempsPartiel, 0},
                      {NoteType::Hebdomadaire, 0}, {NoteType::ToutesLesXSemaines, x}};
        break;
    case ICAL_MONTHLY_RECURRENCE: candidates = {{NoteType::Mensuelle, 0}, {NoteType::TousLesXMois, x}}; break;
    case ICAL_YEARLY_RECURRENCE:
        candidates = {{NoteType::Annuelle, 0}, {NoteType::ToutesLesXAnnees, x}};
        break;
    default: return std::nullopt;
    }
    const CalendarFields f = SplitDateTime(at.m_dt);
    for (const TypeCount& c : candidates) {
        // Each candidate's rule is written by ruleFor at the same date and compared, so reading
        // accepts a type only when writing it would give this rule.
        const auto written = ruleFor(c.type, c.count, f, options.partTimeDays);
        if (written && sameRecurrence(r, *written, f))
            return c;
    }
    return std::nullopt;
}

// The first VALARM that rings before the start: seconds before it.
std::optional<long long> warningOf(icalcomponent* ev)
{
    for (icalcomponent* a = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(ev, ICAL_VALARM_COMPONENT)) {
        icalproperty* p = FirstProperty(a, ICAL_TRIGGER_PROPERTY);
        if (!p)
            continue;
        icalparameter* related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
        // A trigger relative to the end, or one at an absolute time, is skipped.
        if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
            continue;
        const icaltriggertype t = icalproperty_get_trigger(p);
        if (!icaltime_is_null_time(t.time))
            continue;
        const long long s = secondsOf(t.duration);
        // Only negative offsets are warnings. A trigger at or after the start is skipped, and the
        // search goes on.
        if (s < 0)
            return -s;
    }
    return std::nullopt;
}

std::string warningUnitLabel(int unit)
{
    if (const DialogTemplate* d = FindDialog(kNoteDialog))
        if (const ControlTemplate* c = d->findControl(kWarningUnitCombo))
            if (unit >= 0 && static_cast<size_t>(unit) < c->entries.size())
                return c->entries[static_cast<size_t>(unit)];
    return kWarningUnitLabels[static_cast<size_t>(unit)];
}

// The warning block the note window writes for a warning of that many seconds,
// in the largest unit that counts it whole.
std::string warningBlockFor(long long seconds)
{
    int unit = WarningUnit::Secondes;
    // Secondes is the fallback, so any whole number of seconds finds a unit.
    for (int u = WarningUnit::Semaines; u > WarningUnit::Secondes; --u)
        if (seconds % WarningUnitSeconds(u) == 0) {
            unit = u;
            break;
        }
    const std::string sentence = WarningSentence(IsEnglishResources(),
                                                 std::to_string(seconds / WarningUnitSeconds(unit)),
                                                 warningUnitLabel(unit));
    return WarningBlock(sentence, AdvanceWarningSeconds(-static_cast<double>(seconds) / 86400.0));
}

// Line breaks as a note has them: CR LF.
std::string lineEnds(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone CR, a lone LF and CR LF each become CR LF.
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text of an event made elsewhere: SUMMARY, then DESCRIPTION unless it
// begins with it.
std::string foreignText(icalcomponent* ev)
{
    const std::string summary = textOf(ev, ICAL_SUMMARY_PROPERTY);
    const std::string description = textOf(ev, ICAL_DESCRIPTION_PROPERTY);
    if (description.empty())
        return lineEnds(summary);
    // Summary "Call" with description "Call\nat noon" gives the description alone. With
    // description "Callback", it gives "Call\nCallback".
    if (summary.empty() || (description.rfind(summary, 0) == 0 &&
                            (description.size() == summary.size() || description[summary.size()] == '\n' ||
                             description[summary.size()] == '\r')))
        return lineEnds(description);
    return lineEnds(summary + "\n" + description);
}

// The markers belong to the blocks Sablo adds: in a text written elsewhere, a
// word joiner after the superscript two keeps them from acting (a music block
// would start a program) and shows the same.
std::string harmless(std::string text, std::vector<std::string>& remarks)
{
    if (!TypedMarker(text))
        return text;
    remarks.push_back("the text holds a word Sablo keeps for its music and warning blocks; it is kept as text");
    static const std::string two = "\xC2\xB2", joined = "\xC2\xB2\xE2\x81\xA0";
    std::string safe;
    size_t from = 0;
    // Each marker gets the joiner right after it, and the text between markers is copied as it
    // stands.
    for (size_t at; (at = text.find(two, from)) != std::string::npos; from = at + two.size())
        safe += text.substr(from, at - from) + joined;
    return safe + text.substr(from);
}

// The note that the X-SABLO- properties hold, when they are all there and whole.
std::optional<CAlarm> savedNote(icalcomponent* ev, const std::string& uid)
{
    const auto alarm = XPropertyValue(ev, kXAlarm);
    const auto type = XPropertyValue(ev, kXType);
    const auto rect = XPropertyValue(ev, kXRect);
    // A missing X-SABLO-TEXT means an empty text, as NoteEvent writes none for one. A present but
    // undecodable one fails the whole reading.
    const auto text = FirstXProperty(ev, kXText) ? XPropertyValue(ev, kXText) : std::optional<std::string>(""); // none: empty
    if (!text || !alarm || !type || !rect)
        return std::nullopt;
    const auto value = alarmValue(*alarm);
    // ';' and ',' are the separators that older exports used for these two properties.
    const auto tc = numbers(*type, ';', 2);
    const auto r = numbers(*rect, ',', 4);
    if (!value || !tc || !r)
        return std::nullopt;
    // The packed value is count * 100 + type: "5 15" (type 5, count 15) gives 1505.
    const long long typeCount = (*tc)[1] * 100 + (*tc)[0];
    // The type must lie in -99..99 for the packing to read back.
    if (typeCount < INT32_MIN || typeCount > INT32_MAX || (*tc)[0] <= -100 || (*tc)[0] >= 100)
        return std::nullopt;
    for (long long v : *r)
        if (v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
    CAlarm note;
    note.m_text = *text;
    note.m_alarm = DateTime(*value);
    if (const auto status = XPropertyValue(ev, kXAlarmStatus)) {
        const auto s = numbers(*status, ';', 1);
        if (!s || (*s)[0] < INT32_MIN || (*s)[0] > INT32_MAX)
            return std::nullopt;
        note.m_alarm.m_status = static_cast<int32_t>((*s)[0]);
    }
    note.m_typeCount = static_cast<int32_t>(typeCount);
    note.m_rect = {static_cast<int32_t>((*r)[0]), static_cast<int32_t>((*r)[1]), static_cast<int32_t>((*r)[2]),
                   static_cast<int32_t>((*r)[3])};
    // Without X-SABLO-KEY, the key comes back from the UID.
    if (const auto key = XPropertyValue(ev, kXKey))
        note.m_key = *key;
    else
        note.m_key = keyOfUid(uid);
    return note;
}

bool sameStart(icalcomponent* a, icalcomponent* b)
{
    icalproperty* pa = FirstProperty(a, ICAL_DTSTART_PROPERTY);
    icalproperty* pb = FirstProperty(b, ICAL_DTSTART_PROPERTY);
    if (!pa || !pb)
        return false;
    const icaltimetype ta = icalproperty_get_dtstart(pa), tb = icalproperty_get_dtstart(pb);
    const char* za = tzidOf(pa);
    const char* zb = tzidOf(pb);
    // Two starts match only when value, date-ness, UTC-ness and TZID all agree.
    return icaltime_compare(ta, tb) == 0 && ta.is_date == tb.is_date && icaltime_is_utc(ta) == icaltime_is_utc(tb) &&
        std::string(za ? za : "") == std::string(zb ? zb : "");
}

std::string ruleText(icalcomponent* ev)
{
    std::string out;
    for (icalproperty_kind k : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY})
        for (icalproperty* p = icalcomponent_get_first_property(ev, k); p; p = icalcomponent_get_next_property(ev, k)) {
            const char* s = icalproperty_get_value_as_string(p);
            // Each line starts with the property kind number, so that the same text under RRULE
            // and EXDATE does not compare equal.
            out += std::to_string(k) + ":" + (s ? s : "") + "\n";
        }
    return out;
}

// The event Sablo writes for a note, as a reader gets it: through its text, so
// that the values compared went through libical's escaping both ways.
ICalComponent writtenEvent(const CAlarm& note, const EventOptions& options)
{
    const ICalComponent ev = NoteEvent(note, options);
    // The rebuilt event goes through text and back, so its values compare with the server's after
    // the same escaping. If that parse fails, a clone is used.
    ICalComponent read = ParseICal(ICalText(ev.get()), nullptr);
    return read ? std::move(read) : ICalComponent(icalcomponent_new_clone(ev.get()));
}

struct Reading {
    EventNote out;
    NoteParts parts;              // of the note read
    bool textKept = false, startKept = false, ruleKept = false, warningKept = false;
};

std::optional<Reading> readEvent(icalcomponent* cal, const EventOptions& options, std::string* error)
{
    const icalcomponent_kind kind = icalcomponent_isa(cal);
    // Any other top-level kind gives the "not a VCALENDAR" error.
    icalcomponent* ev = kind == ICAL_VCALENDAR_COMPONENT || kind == ICAL_VEVENT_COMPONENT ? masterEvent(cal) : nullptr;
    if (!ev) {
        if (error)
            *error = kind == ICAL_VCALENDAR_COMPONENT ? "no VEVENT" : "not a VCALENDAR";
        return std::nullopt;
    }
    icalproperty* startProp = FirstProperty(ev, ICAL_DTSTART_PROPERTY);
    if (!startProp || icaltime_is_null_time(icalproperty_get_dtstart(startProp))) {
        if (error)
            *error = "the event has no DTSTART";
        return std::nullopt;
    }
    Reading r;
    EventNote& out = r.out;
    const char* uid = icalcomponent_get_uid(ev);
    out.uid = uid ? uid : "";
    // Remarks from reading times, such as an unknown zone, go into the result.
    const EventClock clock{options, cal, &out.remarks};

    const std::optional<CAlarm> saved = savedNote(ev, out.uid);
    NoteParts savedParts;
    if (saved) {
        savedParts = partsOf(*saved);
        // expected is the event the saved note would give now. Each part counts as kept when the
        // server's event still matches it.
        const ICalComponent expected = writtenEvent(*saved, options);
        r.textKept = textOf(ev, ICAL_SUMMARY_PROPERTY) == textOf(expected.get(), ICAL_SUMMARY_PROPERTY) &&
            textOf(ev, ICAL_DESCRIPTION_PROPERTY) == textOf(expected.get(), ICAL_DESCRIPTION_PROPERTY);
        r.startKept = sameStart(ev, expected.get());
        r.ruleKept = ruleText(ev) == ruleText(expected.get());
        r.warningKept = warningOf(ev) == warningOf(expected.get());
    }
    out.note.m_key = saved ? saved->m_key : keyOfUid(out.uid);
    out.note.m_rect = saved ? saved->m_rect : options.rect;

    // When it rings, and how it repeats. A start moved elsewhere, or a series
    // Sablo does not write, gives the occurrence from now on, unless the note is
    // still at one of its occurrences.
    DateTime shown;
    // With start and rule unchanged, the saved alarm's time stands as it is.
    if (r.startKept && r.ruleKept) {
        shown = savedParts.shown;
    } else if (saved && hasSeries(ev) && !savedParts.shown.isZero() && isOccurrence(ev, clock, savedParts.shown)) {
        // The series changed, but the saved time is still one of its occurrences, so it stands.
        shown = savedParts.shown;
    } else {
        // Otherwise the start is DTSTART, or for a series the first occurrence from now on, or
        // else its last.
        shown = clock.alarmOf(icalproperty_get_dtstart(startProp), tzidOf(startProp));
        if (hasSeries(ev))
            if (auto next = occurrenceFrom(ev, clock, DateTime::fromTime(options.now)))
                shown = *next;
    }
    if (r.ruleKept) {
        // ruleKept is set only when a note was saved, so saved holds a value here.
        out.note.m_typeCount = saved->m_typeCount;
    } else if (auto tc = typeOfRule(ev, shown, options)) {
        // Packed as count * 100 + type, as savedNote packs it.
        out.note.m_typeCount = static_cast<int32_t>(tc->count * 100 + tc->type);
    } else {
        out.note.m_typeCount = NoteType::Ponctuelle;
        // foreignRule marks a series that no note type repeats.
        out.foreignRule = hasSeries(ev);
    }

    // The text and its blocks. Of Sablo's own text, only what changed elsewhere
    // (the description, or the summary, its first line) is taken.
    std::string body;
    if (r.textKept) {
        body = savedParts.body;
    } else if (saved) {
        const ICalComponent expected = writtenEvent(*saved, options);
        const bool summaryKept = textOf(ev, ICAL_SUMMARY_PROPERTY) == textOf(expected.get(), ICAL_SUMMARY_PROPERTY);
        const bool descriptionKept =
            textOf(ev, ICAL_DESCRIPTION_PROPERTY) == textOf(expected.get(), ICAL_DESCRIPTION_PROPERTY);
        if (summaryKept) {
            // Only the description changed, so it becomes the whole body.
            body = lineEnds(textOf(ev, ICAL_DESCRIPTION_PROPERTY));
        } else if (descriptionKept) {
            // Only the summary changed, so it replaces the first line. The rest of the saved body,
            // from its first line break, follows it.
            const size_t eol = savedParts.body.find_first_of("\r\n");
            body = lineEnds(textOf(ev, ICAL_SUMMARY_PROPERTY)) +
                (eol == std::string::npos ? std::string() : savedParts.body.substr(eol));
        } else {
            body = foreignText(ev);
        }
        // Only changed text is made harmless; a kept body is Sablo's own.
        body = harmless(std::move(body), out.remarks);
    } else {
        body = harmless(foreignText(ev), out.remarks);
    }
    std::string warning;
    std::optional<double> warningDays;
    if (r.warningKept) {
        warning = savedParts.warning;
        warningDays = savedParts.warningDays;
    } else if (auto seconds = warningOf(ev)) {
        // The block is rebuilt from the server's VALARM in the note window's wording.
        warning = warningBlockFor(*seconds);
        warningDays = static_cast<double>(*seconds) / 86400.0;
    }
    // When text and warning are both kept, the saved text stands exactly. Otherwise the text is
    // rebuilt, always with the saved music block, which is empty without a saved note.
    out.note.m_text = r.textKept && r.warningKept ? saved->m_text : body + warning + savedParts.music;
    // A shown time of 1 March 10:00 with a one-hour warning gives warningDays of 1/24, and an
    // alarm of 09:00.
    if (saved && r.warningKept && shown == savedParts.shown)
        out.note.m_alarm = saved->m_alarm;
    else if (shown.isZero())
        out.note.m_alarm = shown;
    else
        out.note.m_alarm = DateTime(shown.m_dt - warningDays.value_or(0.0), DateTime::Valid);
    // The parts of the note read, which merge compares with the note being written.
    r.parts = partsOf(out.note);
    return r;
}

} // namespace

std::optional<EventNote> EventResourceNote(const std::string& resource, const EventOptions& options, std::string* error)
{
    const ICalComponent cal = ParseICal(resource, error);
    if (!cal)
        return std::nullopt;
    auto r = readEvent(cal.get(), options, error);
    if (!r)
        return std::nullopt;
    return std::move(r->out);
}

std::optional<DateTime> NextEventAlarm(const std::string& resource, DateTime after, const EventOptions& options)
{
    const ICalComponent cal = ParseICal(resource, nullptr);
    if (!cal)
        return std::nullopt;
    icalcomponent* ev = masterEvent(cal.get());
    if (!ev || !FirstProperty(ev, ICAL_DTSTART_PROPERTY))
        return std::nullopt;
    const EventClock clock{options, cal.get(), nullptr};
    // The first warning found applies to every occurrence; an event without one gives 0.
    const double warningDays = static_cast<double>(warningOf(ev).value_or(0)) / 86400.0;
    std::optional<DateTime> next;
    forEachOccurrence(ev, clock, after, [&](DateTime at) {
        // After 09:30, an occurrence at 10:00 with a one-hour warning has its alarm at 09:00, so
        // it is skipped.
        if (at.m_dt - warningDays <= after.m_dt)
            return true;
        next = DateTime(at.m_dt - warningDays, DateTime::Valid);
        return false;
    });
    return next;
}

// ---------------------------------------------------------------- resources

void EventSpan::add(std::time_t t)
{
    // The first time added sets both ends.
    from = any ? std::min(from, t) : t;
    until = any ? std::max(until, t) : t;
    any = true;
}

void EventSpan::add(const CAlarm& note)
{
    const NoteParts p = partsOf(note);
    // An untimed note adds nothing, so an empty span keeps any false.
    if (!sayable(p.shown) || !sayable(note.m_alarm))
        return;
    // The span holds both the start and the moment Sablo rings, so the zone covers each of them.
    add(ResolveLocalTime(SplitDateTime(p.shown.m_dt)).start);
    add(ResolveLocalTime(SplitDateTime(note.m_alarm.m_dt)).ring);
}

ICalComponent SabloCalendar(const EventOptions&)
{
    ICalInit();
    ICalComponent cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Sablo//Sablo 2.0//FR"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    return cal;
}

namespace {

void addZone(icalcomponent* cal, const EventOptions& options, const EventSpan& span)
{
    // A zero options.now means the current time.
    const std::time_t now = options.now ? options.now : std::time(nullptr);
    // With no timed note, the zone covers only the present.
    icalcomponent_add_component(cal, LocalTimeZone(options.tzid, span.any ? span.from : now,
                                                   span.any ? span.until : now).release());
}

bool isSablo(icalproperty* p)
{
    if (icalproperty_isa(p) != ICAL_X_PROPERTY)
        return false;
    const char* name = icalproperty_get_x_name(p);
    // 8 is the length of "X-SABLO-".
    return name && strncasecmp(name, "X-SABLO-", 8) == 0;
}

// Moves (copies) the properties of a kind from one event to another, replacing those there.
void replaceProperties(icalcomponent* to, icalcomponent* from, icalproperty_kind kind)
{
    RemoveProperties(to, kind);
    // Clones are added, so 'from' keeps its own properties.
    for (icalproperty* p = icalcomponent_get_first_property(from, kind); p; p = icalcomponent_get_next_property(from, kind))
        icalcomponent_add_property(to, icalproperty_new_clone(p));
}

// The VALARM that reading takes for the warning, or nullptr.
icalcomponent* warningComponent(icalcomponent* ev)
{
    for (icalcomponent* a = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(ev, ICAL_VALARM_COMPONENT)) {
        ICalComponent alone(icalcomponent_new_vevent());
        icalcomponent_add_component(alone.get(), icalcomponent_new_clone(a));
        // warningOf takes an event, so each VALARM is tested alone in a throwaway one. The VALARM
        // found is the one that reading took.
        if (warningOf(alone.get()))
            return a;
    }
    return nullptr;
}

// Puts the note's changes into the server's event: see NoteEventResource.
void merge(icalcomponent* cal, icalcomponent* ev, const Reading& was, const CAlarm& note, icalcomponent* fresh,
           const EventOptions& options)
{
    const NoteParts now = partsOf(note);
    // Sablo's own copy of the note, always.
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;) {
        // The next property is taken before the current one is freed.
        icalproperty* next = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY);
        if (isSablo(p)) {
            icalcomponent_remove_property(ev, p);
            icalproperty_free(p);
        }
        p = next;
    }
    for (icalproperty* p = icalcomponent_get_first_property(fresh, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(fresh, ICAL_X_PROPERTY))
        icalcomponent_add_property(ev, icalproperty_new_clone(p));
    replaceProperties(ev, fresh, ICAL_DTSTAMP_PROPERTY);
    RemoveProperties(ev, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(ev, icalproperty_new_lastmodified(icaltime_from_timet_with_zone(
                                       options.now, 0, icaltimezone_get_utc_timezone())));

    // The text is replaced only when the body changed since the reading, so an edit made elsewhere
    // to the words is kept.
    if (now.body != was.parts.body) {
        replaceProperties(ev, fresh, ICAL_SUMMARY_PROPERTY);
        replaceProperties(ev, fresh, ICAL_DESCRIPTION_PROPERTY);
    }

    const EventClock clock{options, cal, nullptr};
    const bool typeChanged = note.m_typeCount != was.out.note.m_typeCount;
    // A series whose type is unchanged, and whose new time is still one of its occurrences, is not
    // treated as moved.
    const bool moved = now.shown != was.parts.shown &&
        !(hasSeries(ev) && !typeChanged && isOccurrence(ev, clock, now.shown));
    if (typeChanged || moved) {
        const icalproperty* oldStart = FirstProperty(ev, ICAL_DTSTART_PROPERTY);
        const bool oldIsDate = oldStart && icalproperty_get_dtstart(oldStart).is_date;
        // The length is taken before DTSTART changes. It is kept as a DURATION only when the start
        // stays a date or stays a date-time.
        const icaldurationtype length = icalcomponent_get_duration(ev);
        replaceProperties(ev, fresh, ICAL_DTSTART_PROPERTY);
        if (FirstProperty(ev, ICAL_DTEND_PROPERTY)) {
            RemoveProperties(ev, ICAL_DTEND_PROPERTY);
            if (icalproperty_get_dtstart(FirstProperty(ev, ICAL_DTSTART_PROPERTY)).is_date == oldIsDate &&
                !icaldurationtype_is_bad_duration(length))
                icalcomponent_add_property(ev, icalproperty_new_duration(length));
        }
        // The zone of the new start is Sablo's: its VTIMEZONE covers the new date.
        if (icalcomponent* old = icalcomponent_get_first_component(cal, ICAL_VTIMEZONE_COMPONENT)) {
            // Only the VTIMEZONE under Sablo's TZID is removed; zones of other TZIDs stay.
            for (icalcomponent* z = old; z;) {
                icalcomponent* next = icalcomponent_get_next_component(cal, ICAL_VTIMEZONE_COMPONENT);
                icalproperty* tzid = FirstProperty(z, ICAL_TZID_PROPERTY);
                const char* id = tzid ? icalproperty_get_tzid(tzid) : nullptr;
                if (id && options.tzid == id) {
                    icalcomponent_remove_component(cal, z);
                    icalcomponent_free(z);
                }
                z = next;
            }
        }
        // An all-day start needs no zone.
        if (!icalproperty_get_dtstart(FirstProperty(ev, ICAL_DTSTART_PROPERTY)).is_date) {
            EventSpan span;
            span.add(note);
            addZone(cal, options, span);
        }
    }
    if (typeChanged) {
        // A new type replaces the whole series with Sablo's rule, so extra and excluded dates go
        // with it.
        for (icalproperty_kind k : {ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY})
            RemoveProperties(ev, k);
        replaceProperties(ev, fresh, ICAL_RRULE_PROPERTY);
    }

    if (now.warning != was.parts.warning || now.warningDays != was.parts.warningDays) {
        if (icalcomponent* old = warningComponent(ev)) {
            icalcomponent_remove_component(ev, old);
            icalcomponent_free(old);
        }
        // When the fresh event has no VALARM, the warning is simply removed.
        if (icalcomponent* a = icalcomponent_get_first_component(fresh, ICAL_VALARM_COMPONENT))
            icalcomponent_add_component(ev, icalcomponent_new_clone(a));
    }
}

} // namespace

std::string NoteEventResource(const CAlarm& note, const EventOptions& options, const std::string* previousResource,
                              std::string* error)
{
    // The fresh event is either the source for the merge or the whole resource.
    ICalComponent fresh = NoteEvent(note, options);
    if (previousResource) {
        std::string why;
        ICalComponent previous = ParseICal(*previousResource, &why);
        std::optional<Reading> was;
        if (previous)
            was = readEvent(previous.get(), options, &why);
        if (was) {
            icalcomponent* cal = previous.get();
            // A bare VEVENT is wrapped in Sablo's VCALENDAR, and release hands ownership of it to
            // the wrapper.
            if (icalcomponent_isa(cal) == ICAL_VEVENT_COMPONENT) {
                ICalComponent wrapped = SabloCalendar(options);
                icalcomponent_add_component(wrapped.get(), previous.release());
                previous = std::move(wrapped);
                cal = previous.get();
            }
            // masterEvent finds the same event that readEvent read.
            merge(cal, masterEvent(cal), *was, note, fresh.get(), options);
            return ICalText(cal);
        }
        // An unreadable previous resource is reported through error, but the note's own event is
        // still returned.
        if (error)
            *error = "the server's event cannot be read (" + why + "): the note's own event is written";
    }
    ICalComponent cal = SabloCalendar(options);
    EventSpan span;
    span.add(note);
    // A zone is added only when the start is a date-time.
    if (!icalproperty_get_dtstart(FirstProperty(fresh.get(), ICAL_DTSTART_PROPERTY)).is_date)
        addZone(cal.get(), options, span);
    icalcomponent_add_component(cal.get(), fresh.release());
    return ICalText(cal.get());
}
