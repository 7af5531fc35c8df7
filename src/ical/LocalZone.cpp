#include "ical/LocalZone.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::time_t kDay = 86400;

struct Offset {
    long seconds = 0;
    bool dst = false;
    std::string name;
};

Offset offsetAt(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone ? tm.tm_zone : ""};
}

long secondsAt(std::time_t t) { return offsetAt(t).seconds; }

// One change of the local offset: at 'at' (UTC) from 'before' to 'after'.
struct Change {
    std::time_t at;
    Offset before, after;
    // The local time the clock showed just before, as UTC fields.
    std::tm wall() const
    {
        const std::time_t w = at + before.seconds;
        std::tm tm{};
        gmtime_r(&w, &tm);
        return tm;
    }
};

// Every change of the offset in (from, to]. Looked for a week at a time, then
// to the second: zones change at most a few times a year.
std::vector<Change> changesBetween(std::time_t from, std::time_t to)
{
    std::vector<Change> out;
    std::time_t t = from;
    long off = secondsAt(t);
    while (t < to) {
        const std::time_t next = std::min(t + 7 * kDay, to);
        if (secondsAt(next) == off) {
            t = next;
            continue;
        }
        std::time_t lo = t, hi = next;
        while (hi - lo > 1) {
            const std::time_t mid = lo + (hi - lo) / 2;
            (secondsAt(mid) == off ? lo : hi) = mid;
        }
        out.push_back({hi, offsetAt(lo), offsetAt(hi)});
        t = hi;
        off = out.back().after.seconds;
    }
    return out;
}

std::time_t startOfYear(int year)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    return timegm(&tm) - 14 * 3600; // the earliest any zone's year starts
}

int yearOf(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month0)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && isLeap(year) ? 29 : days[month0];
}

// A yearly change as a rule: month, weekday, which one of the month (1..5, or
// -1 for the last), the wall time, the offsets.
struct YearlyRule {
    int month0 = 0, weekday = 0, which = 0, seconds = 0;
    long before = 0, after = 0;
};

bool sameButWhich(const YearlyRule& a, const YearlyRule& b)
{
    return a.month0 == b.month0 && a.weekday == b.weekday && a.seconds == b.seconds && a.before == b.before &&
        a.after == b.after;
}

// The rules that give the changes of ten years in a row, or nothing.
std::optional<std::vector<YearlyRule>> yearlyRules(int firstYear)
{
    constexpr int kYears = 10;
    std::vector<std::vector<Change>> years;
    for (int y = firstYear; y < firstYear + kYears; ++y)
        years.push_back(changesBetween(startOfYear(y), startOfYear(y + 1)));
    const size_t n = years[0].size();
    if (n == 0)
        return std::nullopt;
    std::vector<YearlyRule> rules;
    for (size_t i = 0; i < n; ++i) {
        bool nth = true, last = true;
        YearlyRule first;
        for (int k = 0; k < kYears; ++k) {
            if (years[k].size() != n || years[k][i].wall().tm_year + 1900 != firstYear + k)
                return std::nullopt;
            const Change& c = years[k][i];
            const std::tm w = c.wall();
            YearlyRule r{w.tm_mon, w.tm_wday, (w.tm_mday - 1) / 7 + 1, w.tm_hour * 3600 + w.tm_min * 60 + w.tm_sec,
                         c.before.seconds, c.after.seconds};
            if (k == 0)
                first = r;
            else if (!sameButWhich(first, r))
                return std::nullopt;
            nth = nth && r.which == first.which;
            last = last && w.tm_mday + 7 > daysIn(firstYear + k, w.tm_mon);
        }
        if (!nth && !last)
            return std::nullopt;
        first.which = nth ? first.which : -1;
        rules.push_back(first);
    }
    return rules;
}

// The rules found for a year, kept per zone (TZ) and year: looking for them
// walks ten years, and every resource a calendar server gets needs them.
std::optional<std::vector<YearlyRule>> cachedYearlyRules(int year)
{
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::optional<std::vector<YearlyRule>>> cache;
    const char* tz = std::getenv("TZ");
    const std::pair<std::string, int> key(tz ? tz : "", year);
    const std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, yearlyRules(year)).first;
    return it->second;
}

icalcomponent* observance(const Change& c)
{
    icalcomponent* o = c.after.dst ? icalcomponent_new_xdaylight() : icalcomponent_new_xstandard();
    const std::tm w = c.wall();
    icalcomponent_add_property(o, icalproperty_new_dtstart(ICalLocalTime({w.tm_year + 1900, w.tm_mon + 1, w.tm_mday, w.tm_hour, w.tm_min, w.tm_sec, w.tm_wday + 1})));
    icalcomponent_add_property(o, icalproperty_new_tzoffsetfrom(static_cast<int>(c.before.seconds)));
    icalcomponent_add_property(o, icalproperty_new_tzoffsetto(static_cast<int>(c.after.seconds)));
    if (!c.after.name.empty())
        icalcomponent_add_property(o, icalproperty_new_tzname(c.after.name.c_str()));
    return o;
}

} // namespace

LocalInstant ResolveLocalTime(const CalendarFields& local)
{
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    const std::time_t g = timegm(&tm); // the local time read as UTC
    // The offsets in force around it; each one that gives back this local time
    // is a reading of it.
    std::set<long> offsets;
    for (std::time_t d : {-kDay, std::time_t(0), kDay})
        offsets.insert(secondsAt(g + d));
    for (long o : std::set<long>(offsets))
        offsets.insert(secondsAt(g - o));
    std::optional<std::time_t> first;
    for (long o : offsets) {
        const std::time_t t = g - o;
        if (secondsAt(t) == o && (!first || t < *first))
            first = t;
    }
    if (first)
        return {*first, *first};
    // Skipped: the offset grew from lo to hi at some instant between g - hi and g - lo.
    const long lo = *offsets.begin(), hi = *offsets.rbegin();
    std::time_t a = g - hi, b = g - lo;
    while (b - a > 1) {
        const std::time_t mid = a + (b - a) / 2;
        (secondsAt(mid) + mid >= g ? b : a) = mid;
    }
    return {g - lo, b};
}

std::string LocalTimeZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        const size_t zi = name.find("zoneinfo/");
        if (zi != std::string::npos)
            name = name.substr(zi + 9);
        if (!name.empty())
            return name;
    }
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

ICalComponent LocalTimeZone(const std::string& tzid, std::time_t from, std::time_t until)
{
    ICalInit();
    ICalComponent zone(icalcomponent_new_vtimezone());
    icalcomponent_add_property(zone.get(), icalproperty_new_tzid(tzid.c_str()));

    const std::time_t begin = from - kDay;
    // The rule's first year is one libical still writes ten years on.
    const int ruleYear = std::min(std::max(yearOf(from), yearOf(std::time(nullptr))) + 1, kICalLastYear - 100);
    const std::optional<std::vector<YearlyRule>> rules = cachedYearlyRules(ruleYear);
    const int lastYear = rules ? ruleYear : std::min(std::max(yearOf(until), ruleYear) + 1, 2200);

    // What the clock showed at the start, then every change.
    const Offset start = offsetAt(begin);
    icalcomponent_add_component(zone.get(), observance({begin + 1, start, start}));
    for (const Change& c : changesBetween(begin, startOfYear(lastYear)))
        icalcomponent_add_component(zone.get(), observance(c));

    if (rules) {
        const std::vector<Change> first = changesBetween(startOfYear(ruleYear), startOfYear(ruleYear + 1));
        for (size_t i = 0; i < first.size(); ++i) {
            const YearlyRule& r = (*rules)[i];
            icalrecurrencetype rule;
            icalrecurrencetype_clear(&rule);
            rule.freq = ICAL_YEARLY_RECURRENCE;
            rule.by_month[0] = static_cast<short>(r.month0 + 1);
            rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
            rule.by_day[0] = ICalDay(r.weekday + 1, r.which);
            rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            icalcomponent* o = observance(first[i]);
            icalcomponent_add_property(o, icalproperty_new_rrule(rule));
            icalcomponent_add_component(zone.get(), o);
        }
    }
    return zone;
}
