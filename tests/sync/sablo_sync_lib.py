"""What the sync tests share: a real Radicale on 127.0.0.1 (a free port, htpasswd
users, storage in a temporary folder), the data file's format read and written
byte for byte, sablo-notes, and a second client (python3-caldav) standing for a
phone."""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

PASSWORD = "s3cret-pw"
USERS = ["alice%d" % i for i in range(40)]


def radicale_available():
    try:
        import radicale  # noqa: F401
        import caldav  # noqa: F401
        return True
    except ImportError:
        return False


def self_signed_certificate(folder):
    """A certificate for localhost and 127.0.0.1 that no authority signed: (certificate, key)."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, capture_output=True)
    return cert, key


def _end_with_parent():
    """This process gets SIGTERM when the one that started it ends (kept across exec)."""
    import ctypes
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal.SIGTERM)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Radicale:
    """One Radicale server; stop() and start() again keep its storage and port.
    users: name -> password (default: USERS, all with PASSWORD). The C++ tests start
    theirs through this too: `sablo_sync_lib.py serve FOLDER USER:PASSWORD...`."""

    def __init__(self, folder, users=None, tls=None):
        """tls: (certificate file, key file) to answer https://localhost:PORT/ only."""
        self.folder = folder
        self.port = free_port()
        self.url = ("https://localhost:%d/" if tls else "http://127.0.0.1:%d/") % self.port
        if users is None:
            users = {u: PASSWORD for u in USERS}
        os.makedirs(os.path.join(folder, "collections"), exist_ok=True)
        with open(os.path.join(folder, "users"), "w") as f:
            for name, password in users.items():
                f.write("%s:%s\n" % (name, password))
        with open(os.path.join(folder, "config"), "w") as f:
            if tls:
                f.write("[server]\nssl = True\ncertificate = %s\nkey = %s\n" % tls)
            else:
                f.write("[server]\n")
            f.write("hosts = 127.0.0.1:%d\n"
                    "[auth]\ntype = htpasswd\nhtpasswd_filename = %s\nhtpasswd_encryption = plain\ndelay = 0\n"
                    "[rights]\ntype = owner_only\n"
                    "[storage]\nfilesystem_folder = %s\n"
                    "[web]\ntype = none\n"
                    "[logging]\nlevel = warning\n"
                    % (self.port, os.path.join(folder, "users"), os.path.join(folder, "collections")))
        self.command = ["/usr/bin/python3", "-m", "radicale", "--config", os.path.join(folder, "config")]
        self.process = None

    def start(self):
        with open(os.path.join(self.folder, "radicale.log"), "ab") as log:
            self.process = subprocess.Popen(self.command, stdout=log, stderr=log, preexec_fn=_end_with_parent)
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return
            except OSError:
                if self.process.poll() is not None:
                    raise RuntimeError("radicale ended: see %s/radicale.log" % self.folder)
                time.sleep(0.05)
        raise RuntimeError("radicale did not start")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.process = None

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.kill()
        self.process = None

    def items(self, user, calendar="sablo"):
        """The .ics files the server stores in that calendar."""
        folder = os.path.join(self.folder, "collections", "collection-root", user, calendar)
        if not os.path.isdir(folder):
            return []
        return sorted(n for n in os.listdir(folder) if n.endswith(".ics"))


# --- the data file --------------------------------------------------------------------------

def _length(n):
    if n < 255:
        return bytes([n])
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<I", n)


def _string(b):
    return _length(len(b)) + b


def _text(text):
    """A text as the program writes it: Windows-1252 when it can say every character, else
    the wide form (0xFF, 0xFFFE, then the length in UTF-16 units and the UTF-16LE bytes)."""
    try:
        return _string(text.encode("cp1252"))
    except UnicodeEncodeError:
        wide = text.encode("utf-16-le")
        return b"\xff\xfe\xff" + _length(len(wide) // 2) + wide


def note_record(key, text, alarm=0.0, rect=(200, 150, 706, 597), type_=0, count=0, status=0):
    """The bytes of one record as the data file holds them."""
    k = key.encode("ascii")
    return (_string(k) + _text(text) + struct.pack("<id", status, alarm) + _string(k)
            + struct.pack("<4i", *rect) + struct.pack("<i", count * 100 + type_))


def write_notes(path, records):
    """records: the note_record bytes of each note."""
    n = len(records)
    head = struct.pack("<H", n) if n < 0xFFFF else struct.pack("<HI", 0xFFFF, n)
    with open(path, "wb") as f:
        f.write(head + b"".join(records))


def _read_length(data, i):
    n = data[i]
    i += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", data, i)[0]
        i += 2
        if n == 0xFFFE:
            return None, i  # the wide form: a second length follows
        if n == 0xFFFF:
            n = struct.unpack_from("<I", data, i)[0]
            i += 4
    return n, i


def _read_string(data, i):
    n, i = _read_length(data, i)
    if n is None:
        n, i = _read_length(data, i)
        n *= 2
    return data[i:i + n], i + n


def read_records(path):
    """key -> the exact bytes of its record."""
    with open(path, "rb") as f:
        data = f.read()
    n = struct.unpack_from("<H", data, 0)[0]
    i = 2
    if n == 0xFFFF:
        n = struct.unpack_from("<I", data, 2)[0]
        i = 6
    out = {}
    for _ in range(n):
        start = i
        key, i = _read_string(data, i)
        _, i = _read_string(data, i)
        i += 12
        _, i = _read_string(data, i)
        i += 20
        out[key.decode("ascii")] = data[start:i]
    return out


def empty_data_file(path):
    write_notes(path, [])


# --- sablo-notes ----------------------------------------------------------------------------

class Tool:
    def __init__(self, bin_dir, home):
        self.exe = os.path.join(bin_dir, "sablo-notes")
        self.env = dict(os.environ)
        self.env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "TZ": "Europe/Paris",
                         "LANG": "fr_FR.UTF-8", "LC_ALL": "fr_FR.UTF-8",
                         "SABLO_DAV_PASSWORD": PASSWORD})
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def run(self, *args, password=None, timeout=600):
        env = dict(self.env)
        if password is not None:
            env["SABLO_DAV_PASSWORD"] = password
        return subprocess.run([self.exe] + list(args), env=env, capture_output=True, text=True, timeout=timeout)

    def popen(self, *args):
        return subprocess.Popen([self.exe] + list(args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def sync(self, data, url, user, **kw):
        return self.run("sync", data, "--url", url, "--user", user, **kw)

    def list_json(self, data):
        import json
        r = self.run("list", "--json", data)
        if r.returncode != 0:
            raise AssertionError("list failed: " + r.stderr)
        return json.loads(r.stdout)


# --- the phone --------------------------------------------------------------------------------

class Phone:
    """A calendar client on the same account, as DAVx5 or a phone's calendar would be."""

    def __init__(self, url, user):
        import caldav
        self.client = caldav.DAVClient(url, username=user, password=PASSWORD)
        self.user = user

    def calendar(self):
        for c in self.client.principal().calendars():
            if c.name == "Sablo":
                return c
        raise AssertionError("no calendar named Sablo")

    def events(self):
        return self.calendar().events()

    def summaries(self):
        import icalendar
        out = []
        for e in self.events():
            cal = icalendar.Calendar.from_ical(e.data)
            for ev in cal.walk("VEVENT"):
                out.append(str(ev.get("SUMMARY")))
        return sorted(out)

    def add(self, ical_text):
        return self.calendar().save_event(ical_text)

    def find(self, summary):
        import icalendar
        for e in self.events():
            cal = icalendar.Calendar.from_ical(e.data)
            for ev in cal.walk("VEVENT"):
                if str(ev.get("SUMMARY")) == summary:
                    return e
        return None


# --- a server for the C++ tests ---------------------------------------------------------------

def serve(folder, accounts):
    """Writes the set-up, prints the address, then becomes the server. It ends when killed,
    or when the process that started it ends, however that ends (a test killed at its
    timeout leaves no server behind)."""
    users = dict(a.split(":", 1) for a in accounts)
    server = Radicale(folder, users)
    _end_with_parent()
    print(server.url, flush=True)
    os.execv(server.command[0], server.command)


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[1] != "serve":
        sys.exit("usage: sablo_sync_lib.py serve FOLDER USER:PASSWORD...")
    serve(sys.argv[2], sys.argv[3:])
