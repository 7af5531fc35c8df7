#!/bin/bash
# The real program under Xvfb with a tray host, read as a screen reader reads it: through an
# accessibility bus (AT-SPI) of its own, in French and in English, the note window, the tray's
# menu and the dialogs of the menu name every control in the language in use (no picture's
# name, no word of the other language), each dialog holds the keyboard when it opens, and
# Escape typed there closes it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
# On the test's X server (xvfb-tray.sh leaves no session bus), a session bus of its own: the
# accessibility bus starts on it when first asked for, and goes with it.
if [ -n "${XVFB_TRAY_HOST_PID:-}" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is missing (dbus-daemon)" >&2; exit 1; }
    exec dbus-run-session -- bash "$0" "$@"
fi
e2e_begin screen_reader "$0" "$@"

py=/usr/bin/python3
"$py" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/install-deps.sh installs it)"
export SABLO_BIN_DIR=$bin SABLO_SOURCE_DIR=${SABLO_SOURCE_DIR:-$here/../..}
# Qt speaks to the accessibility bus even where no screen reader asked for it yet.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The accessibility bus keeps its socket in the test's runtime folder; it is up before Sablo.
dbus-update-activation-environment XDG_RUNTIME_DIR
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || fail "the accessibility bus did not start (at-spi2-core)"
cp "$bin/Fetes.dat" "$bin/Fériés.dat" "$work/"

reader() { "$py" "$here/screen_reader.py" "$@"; }

# read_window NAME LABEL: what a screen reader reads of the window NAME, kept as LABEL.txt.
read_window() {
    reader window "$1" "$lang" "$ARTEFACTS/$lang-$2.txt" || { shot "$lang-$2"; fail "$2 ($lang), read through AT-SPI"; }
    shot "$lang-$2"
}

# escape_closes NAME: Escape, typed wherever the keyboard is, closes the window NAME.
escape_closes() {
    xdotool key Escape
    reader gone "$1" >/dev/null || fail "Escape did not close \"$1\" ($lang)"
}

mkdir -p "$ARTEFACTS"
for lang in fr en; do
    if [ "$lang" = en ]; then
        cp "$bin/en/res.dll" "$work/res.dll"
        export LANG=en_US.UTF-8
        titles=("Search for text in the notes" "Sablo : Euro converter" "Calendar" "Name day of the day"
                "Pause (no more alerts)" "Properties")
    else
        titles=("Recherche de texte dans les notes" "Sablo : Convertisseur Euro" "Calendrier" "Fête du jour"
                "Pause (plus d'alertes)" "Propriétés")
    fi
    "$work/Sablo" 2>"$work/stderr" &
    pid=$!
    icon=$(wait_tray_icon) || fail "the tray icon did not dock ($lang)"

    # A double click: a new note, its controls named, the keyboard in it.
    click_window "$icon" 1 2
    read_window Note note
    escape_closes Note

    # The tray's menu is a popup of the tray icon: not a child of the application in the tree,
    # but announced when it shows, and each item as the arrow keys reach it.
    reader listen 8 "$work/events" &
    listener=$!
    for _ in $(seq 50); do grep -q ready "$work/events" 2>/dev/null && break; sleep 0.1; done
    click_window "$icon" 1
    wait_menu >/dev/null || fail "no menu after a single click ($lang)"
    sleep 0.3
    xdotool key Down; sleep 0.2; xdotool key Down; sleep 0.2; xdotool key Down; sleep 0.3
    shot "$lang-menu"
    xdotool key Escape
    wait "$listener" || fail "the listener on the accessibility bus failed"
    cp "$work/events" "$ARTEFACTS/$lang-menu-events.txt"
    reader menu "$work/events" "$lang" 3 || fail "the tray's menu ($lang), read through AT-SPI"

    # The dialogs of the menu, by their place in it (the same in both languages).
    items=(4 6 7 8 14 13)
    for i in "${!items[@]}"; do
        choose_from_menu "$icon" $(downs $((items[i] + 1)))
        title=${titles[$i]}
        label=menu-item-${items[$i]}
        if [ "${items[$i]}" = 13 ]; then
            # Each page of the property sheet as it shows: the keyboard is on the tabs, and the
            # right arrow goes to the next one.
            pages=$([ "$lang" = fr ] && echo 5 || echo 4)
            previous=""
            for page in $(seq "$pages"); do
                read_window "$title" "$label-page-$page"
                tab=$(grep -o 'page tab "[^"]*" \[focused\]' "$ARTEFACTS/$lang-$label-page-$page.txt") \
                    || fail "no tab holds the keyboard in the property sheet ($lang)"
                [ "$tab" != "$previous" ] || fail "the right arrow did not go to the next page ($lang): $tab"
                previous=$tab
                xdotool key Right
                sleep 0.3
            done
        else
            read_window "$title" "$label"
        fi
        escape_closes "$title"
    done

    quit_through_menu "$icon"
done
echo "PASS: the note window, the tray's menu and six dialogs read through AT-SPI in French and English:" \
     "every control named in the language in use, the keyboard in each dialog as it opens, Escape closing it"
