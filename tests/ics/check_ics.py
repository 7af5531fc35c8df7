#!/usr/bin/python3
"""sablo-notes export --ics: a table of notes added through sablo-notes add, the
output read by a real iCalendar parser, and each rule's second date checked
against the next alarm Sablo computes (sablo-notes add from the first date)."""
import json
import os
import subprocess
import sys
import tempfile
import time

try:
    import icalendar
    from dateutil import rrule
except ImportError:
    print("python3-icalendar is not installed (scripts/install-deps.sh)")
    sys.exit(77)

BIN = os.path.join(sys.argv[1], "sablo-notes")
os.environ["TZ"] = "Europe/Paris"

# at, type, count, whether the export carries a rule
CASES = [
    ("2026-03-06 09:30", 0, 0, False),
    ("2026-03-05 09:30", 1, 0, True),    # Thursday: next is Friday, then Monday
    ("2026-03-06 09:30", 1, 0, True),    # Friday: stored on Monday
    ("2026-03-07 09:30", 1, 0, False),   # Saturday: stored on Sunday, no working-day rule from there
    ("2026-03-02 18:00", 2, 0, True),    # Monday -> Wednesday (part-time days Monday, Wednesday)
    ("2026-03-06 08:00", 3, 0, True),
    ("2026-03-26 08:00", 3, 0, True),    # across the change to summer time
    ("2026-03-06 08:00", 4, 0, True),
    ("2026-01-15 10:00", 5, 0, True),
    ("2026-01-30 10:00", 5, 0, True),    # stored on 2 March: a monthly rule from there
    ("2026-04-29 10:00", 5, 0, False),   # stored on 29 May: Sablo's month steps from the 29th drift
    ("2027-01-10 10:00", 6, 0, True),
    ("2027-06-10 10:00", 6, 0, False),   # a year step after February drifts across 29 February
    ("2026-03-06 23:50", 7, 15, True),
    ("2026-03-06 09:30", 8, 36, True),
    ("2026-03-06 09:30", 9, 10, True),
    ("2026-03-06 09:30", 10, 2, True),
    ("2026-01-20 09:30", 11, 13, True),
    ("2026-03-06 09:30", 12, 3, True),
    ("2026-03-06 09:30", 9, 0, False),   # x = 0: rings once
]


def run(*args, tz="Europe/Paris"):
    r = subprocess.run([BIN, *args], capture_output=True, text=True, env={**os.environ, "TZ": tz})
    if r.returncode != 0:
        sys.exit(f"sablo-notes {' '.join(args)}: status {r.returncode}: {r.stderr}")
    return r.stdout


def alarm_of(path, key):
    for note in json.loads(run("list", "--json", path)):
        if note["key"] == key:
            return note["alarm"]
    sys.exit(f"no note {key}")


failures = []
with tempfile.TemporaryDirectory() as d:
    data = os.path.join(d, "Sablo.dat")
    scratch_dir = os.path.join(d, "scratch")
    os.mkdir(scratch_dir)
    scratch = os.path.join(scratch_dir, "Sablo.dat")
    ini = "[TempsPartiel]\r\nLundi=1\r\nMardi=0\r\nMercredi=1\r\nJeudi=0\r\nVendredi=0\r\nSamedi=0\r\nDimanche=0\r\n"
    for folder in (d, scratch_dir):
        with open(os.path.join(folder, "Sablo.ini"), "w") as f:
            f.write(ini)
    for path in (data, scratch):
        with open(path, "wb") as f:
            f.write(b"\0\0")

    expected = {}
    for i, (at, typ, count, has_rule) in enumerate(CASES):
        text = f"Note {i}; type {typ}, \u00e9t\u00e9\nligne 2"
        key = run("add", data, "--text", text, "--at", at, "--type", str(typ), "--count", str(count)).strip()
        first = alarm_of(data, key)
        # What Sablo stores when that note rings and is saved again from its alarm.
        key2 = run("add", scratch, "--text", "x", "--at", first[:16], "--type", str(typ), "--count", str(count)).strip()
        second = alarm_of(scratch, key2)
        expected[key + "@sablo"] = (i, text, first, second, has_rule)

    ics = run("export", "--ics", data)
    cal = icalendar.Calendar.from_ical(ics)
    tz = [c for c in cal.walk("VTIMEZONE")]
    if len(tz) != 1 or str(tz[0]["TZID"]) != "Europe/Paris":
        failures.append("one VTIMEZONE Europe/Paris expected")
    events = cal.walk("VEVENT")
    if len(events) != len(CASES):
        failures.append(f"{len(events)} events for {len(CASES)} notes")
    for ev in events:
        i, text, first, second, has_rule = expected[str(ev["UID"])]
        where = f"case {i} {CASES[i]}"
        if str(ev["SUMMARY"]) != text.split("\n")[0]:
            failures.append(f"{where}: summary {ev['SUMMARY']!r}")
        if str(ev["DESCRIPTION"]) != text.replace("\n", "\r\n") and str(ev["DESCRIPTION"]) != text:
            failures.append(f"{where}: description {ev['DESCRIPTION']!r}")
        start = ev.decoded("DTSTART")
        if start.tzinfo is None or start.strftime("%Y-%m-%d %H:%M:%S") != first:
            failures.append(f"{where}: start {start} for alarm {first}")
        if ev["DTSTART"].params.get("TZID") != "Europe/Paris":
            failures.append(f"{where}: no TZID")
        rule = ev.get("RRULE")
        if bool(rule) != has_rule:
            failures.append(f"{where}: rule {rule.to_ical() if rule else None}, expected one: {has_rule}")
            continue
        if rule:
            # A rule's UNTIL is in UTC, so the rule runs from the aware start; its
            # dates are wall-clock times of the zone.
            dates = rrule.rrulestr(rule.to_ical().decode(), dtstart=start)
            nxt = dates.after(start)
            if nxt is None or nxt.strftime("%Y-%m-%d %H:%M:%S") != second:
                failures.append(f"{where}: rule {rule.to_ical().decode()} gives {nxt} after {first}, Sablo {second}")


# The VTIMEZONE itself (not the zone the reader knows by name) gives the offsets
# of each year exported: New York's rules of 1995 are not today's, Sydney's
# summer is in January, Moscow moved its standard time twice.
ZONE_DATES = ["1995-03-20 10:00", "1995-04-10 10:00", "1995-10-30 10:00", "2006-03-20 10:00",
              "2010-07-01 10:00", "2012-01-15 10:00", "2015-01-15 10:00", "2026-03-20 10:00", "2026-11-02 10:00"]
zone_checks = 0
for zone in ("America/New_York", "Australia/Sydney", "Europe/Moscow"):
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "Sablo.dat")
        with open(data, "wb") as f:
            f.write(b"\0\0")
        keys = {}
        for at in ZONE_DATES:
            keys[run("add", data, "--text", at, "--at", at, tz=zone).strip() + "@sablo"] = at
        cal = icalendar.Calendar.from_ical(run("export", "--ics", data, tz=zone))
        vtz = cal.walk("VTIMEZONE")[0].to_tz()
        os.environ["TZ"] = zone
        time.tzset()
        for ev in cal.walk("VEVENT"):
            at = keys[str(ev["UID"])]
            wall = ev["DTSTART"].dt.replace(tzinfo=None)
            got = vtz.localize(wall).timestamp() if hasattr(vtz, "localize") else wall.replace(tzinfo=vtz).timestamp()
            expected = time.mktime(time.strptime(at, "%Y-%m-%d %H:%M"))
            zone_checks += 1
            if got != expected:
                failures.append(f"{zone} {at}: the VTIMEZONE reads {wall} {got - expected:+.0f} s off")
        os.environ["TZ"] = "Europe/Paris"
        time.tzset()

for f in failures:
    print("FAIL", f)
print(f"{len(CASES)} notes exported, {zone_checks} dates read with the exported zones, {len(failures)} failures")
sys.exit(1 if failures else 0)
