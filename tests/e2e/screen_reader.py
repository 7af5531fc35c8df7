#!/usr/bin/python3
"""What a screen reader reads of the running Sablo, through the accessibility bus (AT-SPI).

  screen_reader.py window NAME LANG OUT [ROLE]
                                          the window of that accessible name (and role: dialog,
                                          alert...): its tree goes to OUT; fails on a control
                                          without a name, a picture button named after its
                                          pictures, a name of the other language, or a window
                                          that does not hold the focus
  screen_reader.py gone NAME [ROLE]       waits until no window of that name shows (10 s at most)
  screen_reader.py tabs NAME N            presses Tab N times in the window NAME: the controls
                                          announced must be those that take the focus, in the
                                          order they are drawn (top to bottom, left to right),
                                          from the one holding the focus, round the window
  screen_reader.py sni ITEM LANG HOST     the menu a StatusNotifierItem ITEM exports over D-Bus:
                                          every label in LANG, its mnemonic marked "_", no "&";
                                          and the same menu shown by the host (the application
                                          HOST on the accessibility bus), each item announced
                                          with those words
  screen_reader.py listen SECONDS OUT     what is announced meanwhile (menus shown, the item or
                                          control that takes the focus), one line per event
  screen_reader.py menu EVENTS LANG N     the announced popup menu: every item named in LANG,
                                          and the first N items announced as the keys walked them

LANG is fr (the built-in resources, $SABLO_SOURCE_DIR/src/res/Sablo.rcs) or en ($BIN/en/res.dll,
BIN from $SABLO_BIN_DIR). Exit status 1 with the faults on standard error."""
import json
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

# The roles of what a user acts on; panels, fillers, labels and scroll bars are read as parts.
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "text", "entry", "password text",
    "spin button", "combo box", "list", "list box", "table", "tree table", "tree", "page tab",
    "page tab list", "menu item", "check menu item", "radio menu item", "slider", "date editor",
    "calendar", "push button menu",
}
WINDOWS = {"dialog", "frame", "window", "alert", "file chooser"}


def unquote(text):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def words_of(caption):
    """A caption as a screen reader may be given it: as written, without its mnemonic's "&",
    and without the key after a tab."""
    bare = re.sub(r"&(.)", r"\1", caption)
    return {caption, bare, bare.split("\t")[0].strip()}


def resources(path):
    """Every text of a resource script, and the captions of its bitmap buttons (picture names)."""
    words, pictures = set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            m = re.match(r'control\s+-?\d+\s+bitmapbutton\s+"((?:[^"\\]|\\.)*)"', line)
            if m:
                pictures.add(unquote(m.group(1)))
                continue
            for text in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                words |= words_of(unquote(text))
    words.discard("")
    return words, pictures


def vocabularies(lang):
    french = os.path.join(os.environ["SABLO_SOURCE_DIR"], "src/res/Sablo.rcs")
    english = os.path.join(os.environ["SABLO_BIN_DIR"], "en/res.dll")
    fr_words, fr_pictures = resources(french)
    en_words, en_pictures = resources(english)
    own, other = (fr_words, en_words) if lang == "fr" else (en_words, fr_words)
    return own, other, fr_pictures | en_pictures


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Sablo":
            return app
    return None


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def find_window(name, seconds=10, role=None):
    end = time.time() + seconds
    while time.time() < end:
        app = application()
        if app is not None:
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is not None and w.getRoleName() in ({role} if role else WINDOWS) and w.name == name \
                        and showing(w):
                    return w
        time.sleep(0.2)
    return None


class Walk:
    def __init__(self, lang):
        self.own, self.other, self.pictures = vocabularies(lang)
        self.faults, self.lines, self.controls, self.focused = [], [], 0, None

    def check_name(self, where, acc):
        name = acc.name or ""
        if acc.getRoleName() in CONTROLS and not name.strip():
            self.faults.append(f"{where}: no name")
        # A picture button's caption names its pictures ("Save", "Musik"); the same word as a
        # word of the language ("Aide" on a French button) is fine.
        if acc.getRoleName() in ("push button", "toggle button", "check box") and name in self.pictures \
                and name not in self.own:
            self.faults.append(f"{where}: named after its pictures, \"{name}\"")
        for text in (name, acc.description or ""):
            if text in self.other and text not in self.own:
                self.faults.append(f"{where}: \"{text}\" is of the other language")

    def visit(self, acc, path, depth=0):
        if acc is None or not showing(acc):
            return
        role = acc.getRoleName()
        where = f"{path} > {role} \"{acc.name}\""
        state = acc.getState()
        self.lines.append("  " * depth + f"{role} \"{acc.name}\"" +
                          (f" ({acc.description})" if acc.description else "") +
                          (" [focused]" if state.contains(pyatspi.STATE_FOCUSED) else ""))
        if state.contains(pyatspi.STATE_FOCUSED):
            self.focused = where
        if role in CONTROLS:
            self.controls += 1
        self.check_name(where, acc)
        for i in range(acc.childCount):
            self.visit(acc.getChildAtIndex(i), where, depth + 1)


def cmd_window(name, lang, out, role=None):
    window = find_window(name, role=role)
    if window is None:
        app = application()
        seen = [f"{w.getRoleName()} \"{w.name}\"" for w in app] if app is not None else ["no application Sablo"]
        sys.exit(f"no window named \"{name}\" on the accessibility bus; there are: {', '.join(seen)}")
    # The focus takes a moment to come in once the window is mapped.
    for _ in range(25):
        walk = Walk(lang)
        walk.visit(window, "")
        if walk.focused:
            break
        time.sleep(0.2)
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(walk.lines) + "\n")
    if walk.controls == 0:
        walk.faults.append("no control at all")
    if not walk.focused:
        walk.faults.append("nothing in the window has the focus")
    if walk.faults:
        sys.exit("\n".join(walk.faults))
    print(f"{name}: {walk.controls} controls named in {lang}, the focus on{walk.focused}")


def cmd_gone(name, role=None):
    end = time.time() + 10
    while find_window(name, 0.2, role) is not None:
        if time.time() > end:
            sys.exit(f"the window \"{name}\" is still there")
    print(f"{name}: closed")


def cmd_listen(seconds, out):
    f = open(out, "w", encoding="utf-8", buffering=1)

    def write(kind, value):
        f.write(json.dumps([kind, value], ensure_ascii=False) + "\n")

    def event(e):
        try:
            src = e.source
            if e.type.startswith("object:state-changed:showing") and src.getRoleName() == "popup menu" and e.detail1:
                items = [src.getChildAtIndex(i) for i in range(src.childCount)]
                write("menu", [[i.getRoleName(), i.name] for i in items if i is not None and i.getRoleName() != "separator"])
            elif e.type.startswith("focus") or (e.type.startswith("object:state-changed:focused") and e.detail1):
                write("focus", [src.getRoleName(), src.name])
        except Exception as ex:   # an object gone meanwhile
            write("gone", str(ex))

    for kind in ("object:state-changed:showing", "object:state-changed:focused", "focus:"):
        pyatspi.Registry.registerEventListener(event, kind)
    GLib.timeout_add(int(float(seconds) * 1000), pyatspi.Registry.stop)
    write("ready", "")
    pyatspi.Registry.start()


def cmd_menu(events, lang, walked):
    own, other, _ = vocabularies(lang)
    lines = [json.loads(line) for line in open(events, encoding="utf-8")]
    menus = [value for kind, value in lines if kind == "menu"]
    if not menus:
        sys.exit("no popup menu was announced")
    items = menus[0]
    faults = []
    for role, name in items:
        if not name.strip():
            faults.append(f"a {role} without a name")
        elif name in other and name not in own:
            faults.append(f"\"{name}\" is of the other language")
    announced = []
    for kind, value in lines:
        if kind == "focus" and value[0] == "menu item" and (not announced or announced[-1] != value[1]):
            announced.append(value[1])
    expected = [name for _, name in items[:int(walked)]]
    if announced[:len(expected)] != expected:
        faults.append(f"the keys announced {announced}, not {expected}")
    if faults:
        sys.exit("\n".join(faults))
    print(f"menu: {len(items)} items named in {lang}; announced {announced}")


def tab_stops(window):
    """What the Tab key must reach in a window: the controls on screen that take the focus, in
    the order they are drawn (rows top to bottom, each row left to right)."""
    stops = []

    def visit(acc):
        if acc is None or not showing(acc):
            return
        state = acc.getState()
        if acc.getRoleName() in CONTROLS and state.contains(pyatspi.STATE_FOCUSABLE) \
                and state.contains(pyatspi.STATE_ENABLED):
            x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            stops.append((y, x, h, acc))
            return
        for i in range(acc.childCount):
            visit(acc.getChildAtIndex(i))

    visit(window)
    stops.sort(key=lambda s: (s[0], s[1]))
    # Rows: a control whose top lies above the bottom of the row's first one is on that row.
    rows, bottom = [], None
    for y, x, h, acc in stops:
        if bottom is None or y >= bottom:
            rows.append([])
            bottom = y + h
        rows[-1].append((x, acc))
    return [acc for row in rows for _, acc in sorted(row, key=lambda c: c[0])]


def cmd_tabs(name, presses):
    window = find_window(name)
    if window is None:
        sys.exit(f"no window named \"{name}\" on the accessibility bus")
    stops = tab_stops(window)
    focused = [i for i, acc in enumerate(stops) if acc.getState().contains(pyatspi.STATE_FOCUSED)]
    if not focused:
        sys.exit(f"nothing that takes the focus in \"{name}\" holds it")
    names = [acc.name for acc in stops]
    expected = [names[(focused[0] + k) % len(names)] for k in range(1, int(presses) + 1)]
    heard = []

    def event(e):
        try:
            if e.detail1 and e.source.getRoleName() in CONTROLS and (not heard or heard[-1] != e.source.name):
                heard.append(e.source.name)
        except Exception as ex:   # an object gone meanwhile
            heard.append(f"({ex})")

    pressed = [0]

    def press():
        if pressed[0] == int(presses):
            GLib.timeout_add(800, pyatspi.Registry.stop)
            return False
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        pressed[0] += 1
        return True

    pyatspi.Registry.registerEventListener(event, "object:state-changed:focused")
    GLib.timeout_add(300, press)
    pyatspi.Registry.start()
    if heard != expected:
        sys.exit(f"Tab announced {heard}, not the controls as drawn: {expected}")
    print(f"{name}: Tab went through {len(heard)} controls in the order they are drawn")


def without_mnemonic(label):
    """A D-Bus menu label as a host shows it: "_" marks the mnemonic, "__" is one "_"."""
    return re.sub(r"_(.)", r"\1", label)


def cmd_sni(item, lang, host):
    own, other, _ = vocabularies(lang)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, interface, method, args):
        return bus.call_sync(item, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 3000, None).unpack()

    path = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")))[0]
    _, layout = call(path, "com.canonical.dbusmenu", "GetLayout", GLib.Variant("(iias)", (0, -1, [])))
    labels = []

    def visit(node):
        _, props, children = node
        if props.get("type") != "separator" and props.get("visible", True) and "label" in props:
            labels.append(props["label"])
        for child in children:
            visit(child)

    for child in layout[2]:
        visit(child)
    faults = []
    if not labels:
        faults.append("the exported menu has no item")
    for label in labels:
        words = without_mnemonic(label)
        text = words.split("\t")[0].strip()
        if "&" in label:
            faults.append(f"\"{label}\" keeps an \"&\"")
        if text in other and text not in own:
            faults.append(f"\"{label}\" is of the other language")
        elif text not in own:
            faults.append(f"\"{label}\" is no text of the {lang} resources")
    # The host draws the menu: what a screen reader says of it is what the host tells.
    shown = []
    end = time.time() + 10
    while time.time() < end and not shown:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != host:
                continue
            for window in app:
                for i in range(window.childCount if window is not None and showing(window) else 0):
                    menu = window.getChildAtIndex(i)
                    if menu is not None and menu.getRoleName() == "menu" and showing(menu):
                        shown = [c.name for c in menu if c is not None and c.getRoleName() != "separator"]
        time.sleep(0.2)
    expected = [without_mnemonic(label) for label in labels]
    if shown != expected:
        faults.append(f"the host ({host}) announces {shown}, not {expected}")
    if faults:
        sys.exit("\n".join(faults))
    print(f"menu over D-Bus: {len(labels)} items in {lang}, announced by {host} as {shown}")


if __name__ == "__main__":
    commands = {"window": cmd_window, "gone": cmd_gone, "listen": cmd_listen, "menu": cmd_menu,
                "tabs": cmd_tabs, "sni": cmd_sni}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
