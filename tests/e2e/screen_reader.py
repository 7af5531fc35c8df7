#!/usr/bin/python3
"""What a screen reader reads of the running Sablo, through the accessibility bus (AT-SPI).

  screen_reader.py window NAME LANG OUT   the window of that accessible name: its tree goes to
                                          OUT; fails on a control without a name, a picture
                                          button named after its pictures, a name of the other
                                          language, or a window that does not hold the focus
  screen_reader.py gone NAME              waits until no window of that name shows (10 s at most)
  screen_reader.py listen SECONDS OUT     what is announced meanwhile (menus shown, the item or
                                          control that takes the focus), one line per event
  screen_reader.py menu EVENTS LANG N     the announced popup menu: every item named in LANG,
                                          and the first N items announced as the keys walked them

LANG is fr (the built-in resources, $SABLO_SOURCE_DIR/src/res/Sablo.rcs) or en ($BIN/en/res.dll,
BIN from $SABLO_BIN_DIR). Exit status 1 with the faults on standard error."""
import json
import os
import re
import sys
import time

import pyatspi
from gi.repository import GLib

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


def find_window(name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        app = application()
        if app is not None:
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is not None and w.getRoleName() in WINDOWS and w.name == name and showing(w):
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


def cmd_window(name, lang, out):
    window = find_window(name)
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


def cmd_gone(name):
    end = time.time() + 10
    while find_window(name, 0.2) is not None:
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


if __name__ == "__main__":
    commands = {"window": cmd_window, "gone": cmd_gone, "listen": cmd_listen, "menu": cmd_menu}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
