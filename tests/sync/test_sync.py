#!/usr/bin/python3
"""Two-way sync against a real Radicale on 127.0.0.1, with sablo-notes on two data
files (two machines) and python3-caldav standing for a phone.

usage: test_sync.py BIN_DIR    (exit 77: radicale or python3-caldav is missing)"""

import json
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sablo_sync_lib as lib  # noqa: E402

BIN = None
SERVER = None
_users = iter(lib.USERS)

# A note of each type (0 to 12) with the fields that must survive the trip: counts, an
# advance-warning block, a music block, no alarm, an empty text, a text outside Windows-1252
# (stored in the wide form).
ALARM = 46460.375  # 2027-03-14 09:00


def every_type_records():
    recs = []
    for t in range(13):
        count = 3 if t >= 7 else 0
        text = "Type %d: ligne un\r\nligne deux \u00e9\u00e8 \u20ac" % t
        if t == 4:
            text += "\r\n\u00b2msgPrevVous avez demand\u00e9 \u00e0 \u00eatre pr\u00e9venu(e) 10 Minute(s) avant.\u00b2prev-599"
        if t == 5:
            text += " \r\n \u00b2musik/home/anne/Musique/r\u00e9veil.ogg"
        recs.append(lib.note_record("2701%02d093000" % (t + 1), text, ALARM + t + (0.0 if t != 4 else -600 / 86400.0),
                                    rect=(10 + t, 20, 500 + t, 400), type_=t, count=count))
    recs.append(lib.note_record("270120093000", "Sans alarme", 0.0))
    recs.append(lib.note_record("270121093000", "", ALARM + 30))
    recs.append(lib.note_record("270122093000", "Fl\u00e8che \u2192 \u0142\u00f3d\u017a \U0001F600\r\nfin", ALARM + 31))
    return recs


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SyncTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="sablo-sync-")
        self.user = next(_users)
        home = os.path.join(self.dir, "home")
        os.makedirs(home)
        self.tool = lib.Tool(BIN, home)
        self.a = os.path.join(self.dir, "a", "Sablo.dat")
        self.b = os.path.join(self.dir, "b", "Sablo.dat")
        for f in (self.a, self.b):
            os.makedirs(os.path.dirname(f))
            lib.empty_data_file(f)

    def tearDown(self):
        if SERVER.process is None:
            SERVER.start()
        shutil.rmtree(self.dir, ignore_errors=True)

    def sync(self, data, expect=0, url=None, **kw):
        r = self.tool.sync(data, url or SERVER.url, self.user, **kw)
        self.assertEqual(r.returncode, expect, "sync %s: %s %s" % (data, r.stdout, r.stderr))
        return r

    def texts(self, data):
        return sorted(n["text"] for n in self.tool.list_json(data))

    def phone(self):
        return lib.Phone(SERVER.url, self.user)

    def test_note_reaches_second_file_and_phone_and_nothing_changed_costs_one_request(self):
        r = self.tool.run("add", self.a, "--text", "Appeler le garage\navant midi", "--at", "2027-03-13 09:00",
                          "--type", "3")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.sync(self.a)
        # The second machine is given the calendar's own address, as a phone shows it.
        self.sync(self.b, url=str(self.phone().calendar().url))
        self.assertEqual(lib.read_records(self.a), lib.read_records(self.b))
        self.assertEqual(self.phone().summaries(), ["Appeler le garage"])
        quiet = self.sync(self.a)
        self.assertIn("(1 requests)", quiet.stdout)
        self.assertEqual(lib.read_records(self.a), lib.read_records(self.b))

    def test_every_note_type_round_trips_byte_for_byte(self):
        lib.write_notes(self.a, every_type_records())
        self.sync(self.a)
        self.sync(self.b)
        a, b = lib.read_records(self.a), lib.read_records(self.b)
        self.assertEqual(len(a), 16)
        self.assertIn(b"\xff\xfe\xff", a["270122093000"])  # the wide form
        self.assertEqual(a, b)
        # A second round changes nothing on either side.
        self.sync(self.b)
        self.sync(self.a)
        self.assertEqual(lib.read_records(self.a), a)
        self.assertEqual(len(SERVER.items(self.user)), 16)

    def test_phone_daily_event_with_alarm_becomes_daily_note(self):
        self.sync(self.a)  # makes the calendar
        self.phone().add(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-daily-1\r\n"
            "DTSTAMP:20270101T000000Z\r\nDTSTART;TZID=Europe/Paris:20270315T073000\r\n"
            "RRULE:FREQ=DAILY\r\nSUMMARY:Prendre le m\u00e9dicament\r\nLOCATION:Cuisine\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Rappel\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n")
        self.sync(self.a)
        notes = self.tool.list_json(self.a)
        self.assertEqual(len(notes), 1)
        note = notes[0]
        self.assertEqual(note["type"], 3)
        self.assertTrue(note["text"].startswith("Prendre le m\u00e9dicament"), note["text"])
        self.assertIn("\u00b2prev", note["text"])  # the advance warning
        self.assertTrue(note["alarm"].endswith("07:20:00"), note["alarm"])  # rings 10 minutes before
        # Nothing goes back to the server, and the phone's event stays the phone's.
        r = self.sync(self.a)
        self.assertIn("0 sent", r.stdout)
        self.assertEqual(SERVER.items(self.user), ["phone-daily-1.ics"])

    def test_phone_all_day_event_rings_at_the_hour_of_the_settings(self):
        self.sync(self.a)  # makes the calendar
        self.phone().add(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-allday-1\r\n"
            "DTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:20270420\r\nDTEND;VALUE=DATE:20270421\r\n"
            "SUMMARY:Anniversaire de Paul\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        settings = os.path.join(self.tool.env["XDG_CONFIG_HOME"], "sablo", "Sablo.ini")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        # No setting, then 07, then an hour that is none (the default again).
        for data, hour, rings in ((self.a, None, "09:00:00"), (self.b, "7", "07:00:00"), (None, "24", "09:00:00")):
            with self.subTest(hour=hour):
                if data is None:
                    data = os.path.join(self.dir, "c", "Sablo.dat")
                    os.makedirs(os.path.dirname(data))
                    lib.empty_data_file(data)
                if hour is None:
                    if os.path.exists(settings):
                        os.remove(settings)
                else:
                    with open(settings, "wb") as f:
                        f.write(b"[Agenda]\r\nHeureJournee=" + hour.encode() + b"\r\n")
                self.sync(data)
                notes = self.tool.list_json(data)
                self.assertEqual(len(notes), 1)
                self.assertEqual(notes[0]["alarm"], "2027-04-20 " + rings)

    def test_delete_on_either_side_reaches_the_other(self):
        for text in ("Un", "Deux"):
            self.assertEqual(self.tool.run("add", self.a, "--text", text).returncode, 0)
        self.sync(self.a)
        self.sync(self.b)
        # The phone deletes "Un": gone from both files.
        self.phone().find("Un").delete()
        self.sync(self.a)
        self.sync(self.b)
        self.assertEqual(self.texts(self.a), ["Deux"])
        self.assertEqual(self.texts(self.b), ["Deux"])
        # b deletes "Deux": gone from the server and from a.
        key = self.tool.list_json(self.b)[0]["key"]
        self.assertEqual(self.tool.run("delete", self.b, key).returncode, 0)
        self.sync(self.b)
        self.assertEqual(self.phone().summaries(), [])
        self.sync(self.a)
        self.assertEqual(self.texts(self.a), [])

    def test_edit_on_both_sides_keeps_both_texts(self):
        key = "270301100000"
        lib.write_notes(self.a, [lib.note_record(key, "Réunion à 10 h", ALARM)])
        self.sync(self.a)
        self.sync(self.b)
        # b changes the note and syncs; a changes it too without knowing.
        lib.write_notes(self.b, [lib.note_record(key, "Réunion à 11 h (b)", ALARM)])
        self.sync(self.b)
        lib.write_notes(self.a, [lib.note_record(key, "Réunion à 9 h (a)", ALARM)])
        self.sync(self.a)
        texts = self.texts(self.a)
        self.assertEqual(len(texts), 2, texts)
        self.assertIn("Réunion à 11 h (b)", texts)  # the server's version wins in the note
        kept = [t for t in texts if t != "Réunion à 11 h (b)"][0]
        self.assertTrue(kept.endswith("Réunion à 9 h (a)"), kept)
        self.assertIn("Version locale", kept)
        # Both reach b; nothing is doubled.
        self.sync(self.b)
        self.assertEqual(self.texts(self.b), texts)
        self.assertEqual(len(SERVER.items(self.user)), 2)

    def test_same_edit_from_the_phone_and_a_delete_here_keeps_the_edit(self):
        self.assertEqual(self.tool.run("add", self.a, "--text", "Garder").returncode, 0)
        self.sync(self.a)
        key = self.tool.list_json(self.a)[0]["key"]
        event = self.phone().find("Garder")
        event.data = event.data.replace("SUMMARY:Garder", "SUMMARY:Garder (modifi\u00e9)").replace(
            "DESCRIPTION:Garder", "DESCRIPTION:Garder (modifi\u00e9)")
        event.save()
        self.assertEqual(self.tool.run("delete", self.a, key).returncode, 0)
        self.sync(self.a)
        self.assertEqual(self.texts(self.a), ["Garder (modifi\u00e9)"])
        self.assertEqual(self.phone().summaries(), ["Garder (modifi\u00e9)"])

    def test_server_stopped_during_a_sync_then_back_loses_and_doubles_nothing(self):
        n = 400
        lib.write_notes(self.a, [lib.note_record("27%010d" % i, "Note %d" % i, ALARM + i) for i in range(n)])
        p = self.tool.popen("sync", self.a, "--url", SERVER.url, "--user", self.user)
        deadline = time.time() + 120
        while len(SERVER.items(self.user)) < 40 and time.time() < deadline and p.poll() is None:
            time.sleep(0.02)
        SERVER.kill()
        out, err = p.communicate(timeout=120)
        self.assertEqual(p.returncode, 1, out + err)
        self.assertIn("unreachable", err)
        landed = len(SERVER.items(self.user))
        self.assertGreater(landed, 0)
        self.assertLess(landed, n)
        SERVER.start()
        self.sync(self.a)
        self.assertEqual(len(SERVER.items(self.user)), n)
        self.assertEqual(len(self.tool.list_json(self.a)), n)
        self.sync(self.b)
        self.assertEqual(lib.read_records(self.a), lib.read_records(self.b))

    def test_sync_killed_in_the_middle_resumes_without_doubles(self):
        n = 300
        lib.write_notes(self.a, [lib.note_record("28%010d" % i, "Note %d" % i, ALARM + i) for i in range(n)])
        # b receives them while it is killed again and again.
        self.sync(self.a)
        for _ in range(3):
            p = self.tool.popen("sync", self.b, "--url", SERVER.url, "--user", self.user)
            time.sleep(0.4)
            p.kill()
            p.communicate()
        self.sync(self.b)
        self.assertEqual(lib.read_records(self.a), lib.read_records(self.b))
        r = self.sync(self.b)
        self.assertIn("0 sent", r.stdout)
        self.assertEqual(len(SERVER.items(self.user)), n)

    def test_wrong_password_and_addresses_that_are_no_calendar(self):
        self.assertEqual(self.tool.run("add", self.a, "--text", "x").returncode, 0)
        before = read(self.a)
        cases = [
            (dict(password="wrong"), SERVER.url, 1, "authentication"),
            ({}, SERVER.url + self.user + "/nothing-here/", 1, "not a calendar"),
            ({}, "http://calendar.example.org/dav/", 2, "only this machine"),
            ({}, "ftp://127.0.0.1/", 2, "no server address"),
            ({}, "http://127.0.0.1:%d/" % lib.free_port(), 1, "unreachable"),
        ]
        for kw, url, status, reason in cases:
            r = self.tool.run("sync", self.a, "--url", url, "--user", self.user, **kw)
            self.assertEqual(r.returncode, status, "%s: %s" % (url, r.stderr))
            self.assertIn(reason, r.stderr, url)
            self.assertEqual(read(self.a), before, url)
        # An address book of the user is no calendar either.
        import urllib.request, base64
        body = ('<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:CR="urn:ietf:params:xml:ns:carddav">'
                '<D:set><D:prop><D:resourcetype><D:collection/><CR:addressbook/></D:resourcetype>'
                '</D:prop></D:set></D:mkcol>').encode()
        req = urllib.request.Request(SERVER.url + self.user + "/contacts/", data=body, method="MKCOL")
        req.add_header("Authorization", "Basic " + base64.b64encode(
            ("%s:%s" % (self.user, lib.PASSWORD)).encode()).decode())
        urllib.request.urlopen(req).close()
        r = self.tool.run("sync", self.a, "--url", SERVER.url + self.user + "/contacts/", "--user", self.user)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("not a calendar", r.stderr)
        self.assertEqual(read(self.a), before)
        self.assertFalse(SERVER.items(self.user))
        # The address and the user from the settings; the bad input of the command line.
        cfg = os.path.join(self.tool.env["XDG_CONFIG_HOME"], "sablo")
        os.makedirs(cfg, exist_ok=True)
        with open(os.path.join(cfg, "Sablo.ini"), "w") as f:
            f.write("[Agenda]\r\nAdresse=%s\r\nUtilisateur=%s\r\n" % (SERVER.url, self.user))
        r = self.tool.run("sync", self.a)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.phone().summaries(), ["x"])
        self.assertEqual(self.tool.run("sync", os.path.join(self.dir, "missing.dat")).returncode, 2)
        self.assertEqual(self.tool.run("sync", self.a, "--url").returncode, 2)

    def test_a_certificate_no_authority_signed_is_refused(self):
        self.assertEqual(self.tool.run("add", self.a, "--text", "Par TLS").returncode, 0)
        before = read(self.a)
        folder = os.path.join(self.dir, "tls")
        os.makedirs(folder)
        cert, key = lib.self_signed_certificate(folder)
        server = lib.Radicale(os.path.join(folder, "server"), tls=(cert, key))
        server.start()
        try:
            r = self.tool.run("sync", self.a, "--url", server.url, "--user", self.user)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("unreachable", r.stderr)
            self.assertIn("certificate", r.stderr.lower())
            self.assertEqual(read(self.a), before)
            self.assertEqual(server.items(self.user), [])
        finally:
            server.stop()

    def test_rules_sablo_cannot_say_stay_on_the_server(self):
        self.sync(self.a)
        self.phone().add(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-weekly-2\r\n"
            "DTSTAMP:20270101T000000Z\r\nDTSTART;TZID=Europe/Paris:20270301T180000\r\n"
            "RRULE:FREQ=WEEKLY;COUNT=40;BYDAY=MO,WE\r\nEXDATE;TZID=Europe/Paris:20270303T180000\r\n"
            "SUMMARY:Piscine\r\nLOCATION:Centre nautique\r\nCATEGORIES:Sport\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n")
        self.sync(self.a)
        notes = self.tool.list_json(self.a)
        self.assertEqual(len(notes), 1)
        note = notes[0]
        self.assertEqual(note["type"], 0)  # a one-off note at the next occurrence
        # Sablo changes the text; the rule, the exception and the phone's properties stay.
        recs = lib.read_records(self.a)
        rec = recs[note["key"]]
        import struct
        alarm = struct.unpack_from("<d", rec, rec.index(b"Piscine") + len(b"Piscine") + 4)[0]
        lib.write_notes(self.a, [lib.note_record(note["key"], "Piscine (bonnet !)", alarm)])
        self.sync(self.a)
        data = self.phone().find("Piscine (bonnet !)").data
        self.assertIn("RRULE:FREQ=WEEKLY;COUNT=40;BYDAY=MO,WE", data.replace("\r\n ", ""))
        self.assertIn("EXDATE", data)
        self.assertIn("LOCATION:Centre nautique", data)
        self.assertIn("CATEGORIES:Sport", data)
        self.assertEqual(SERVER.items(self.user), ["phone-weekly-2.ics"])


def main():
    global BIN, SERVER
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if not lib.radicale_available():
        print("radicale or python3-caldav is missing: skipped")
        return 77
    BIN = sys.argv.pop(1)
    folder = tempfile.mkdtemp(prefix="sablo-radicale-")
    SERVER = lib.Radicale(folder)
    SERVER.start()
    try:
        result = unittest.main(exit=False, verbosity=2).result
    finally:
        SERVER.stop()
        shutil.rmtree(folder, ignore_errors=True)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
