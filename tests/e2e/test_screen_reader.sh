#!/bin/bash
# The real program under Xvfb, read as a screen reader reads it: through an accessibility bus
# (AT-SPI) of its own, in French and in English, on the three kinds of desktop.
# - No tray: the message that says so and the window that stands for the icon, each holding the
#   keyboard in turn; Tab goes down the window's commands as drawn, Enter makes a note, Escape
#   puts the window away.
# - An XEmbed tray that starts then: the note window, the tray's menu as it is announced and the
#   dialogs of the menu name every control in the language in use (no picture's name, no word of
#   the other language), each dialog holds the keyboard when it opens, and Escape closes it.
# - A StatusNotifierItem host: the menu Sablo exports over D-Bus, in the language in use, and the
#   same menu as the host shows it and a screen reader announces it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
# No tray at first, on a private session bus: the accessibility bus starts on it when first
# asked for, and goes with it. The trays start later, one after the other.
E2E_TRAY=none
e2e_begin screen_reader "$0" "$@"

py=/usr/bin/python3
"$py" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/install-deps.sh installs it)"
export SABLO_BIN_DIR=$bin SABLO_SOURCE_DIR=${SABLO_SOURCE_DIR:-$here/../..}
# Qt speaks to the accessibility bus even where no screen reader asked for it yet.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The accessibility bus keeps its socket in the test's runtime folder; it is up before Sablo.
dbus-update-activation-environment XDG_RUNTIME_DIR DISPLAY
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || fail "the accessibility bus did not start (at-spi2-core)"
cp "$bin/Fetes.dat" "$bin/Fériés.dat" "$work/"

reader() { "$py" "$here/screen_reader.py" "$@"; }

# read_window NAME LABEL [ROLE]: what a screen reader reads of the window NAME, kept as LABEL.txt.
read_window() {
    reader window "$1" "$lang" "$ARTEFACTS/$lang-$2.txt" ${3:+"$3"} || { shot "$lang-$2"; fail "$2 ($lang), read through AT-SPI"; }
    shot "$lang-$2"
}

# escape_closes NAME: Escape, typed wherever the keyboard is, closes the window NAME.
escape_closes() {
    xdotool key Escape
    reader gone "$1" >/dev/null || fail "Escape did not close \"$1\" ($lang)"
}

# set_language LANG: the resources and the locale of the next Sablo started.
set_language() {
    lang=$1
    if [ "$lang" = en ]; then
        cp "$bin/en/res.dll" "$work/res.dll"
        export LANG=en_US.UTF-8
    else
        rm -f "$work/res.dll"
        export LANG=fr_FR.UTF-8
    fi
}

mkdir -p "$ARTEFACTS"
for lang in fr en; do
    set_language "$lang"
    if [ "$lang" = en ]; then
        titles=("Search for text in the notes" "Sablo : Euro converter" "Calendar" "Name day of the day"
                "Pause (no more alerts)" "Properties")
    else
        titles=("Recherche de texte dans les notes" "Sablo : Convertisseur Euro" "Calendrier" "Fête du jour"
                "Pause (plus d'alertes)" "Propriétés")
    fi
    "$work/Sablo" 2>"$work/stderr" &
    pid=$!

    # No tray: the message holds the keyboard, then the window under it.
    read_window Sablo no-tray-message alert
    xdotool key Return
    reader gone Sablo alert >/dev/null || fail "Enter did not close the message ($lang)"
    read_window Sablo no-tray-window dialog
    reader tabs Sablo 16 || fail "Tab in the window of the commands ($lang)"
    # Enter makes a note: its controls named, the keyboard in it.
    xdotool key Return
    read_window Note note
    escape_closes Note
    window=$(wait_window Sablo 50) || fail "the window of the commands went with the note ($lang)"
    client_geometry "$window"
    xdotool mousemove $((X + 2)) $((Y + 2))
    xdotool windowactivate --sync "$window" key Escape 2>/dev/null || xdotool key Escape
    reader gone Sablo dialog >/dev/null || fail "Escape did not put the window of the commands away ($lang)"

    # An XEmbed tray starts: the icon docks there.
    start_trayer
    icon=$(wait_tray_icon) || fail "the tray icon did not dock ($lang)"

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
    kill "$e2e_trayer_pid"; wait "$e2e_trayer_pid" 2>/dev/null || true; e2e_trayer_pid=""
done

# A StatusNotifierItem host, whose own menu a screen reader reads.
SNI_HOST_ACCESSIBLE=1 start_sni_tray || fail "the StatusNotifierItem tray did not start"
for lang in fr en; do
    set_language "$lang"
    "$work/Sablo" 2>"$work/stderr" &
    pid=$!
    item=$(wait_sni_item "$pid" 100) || fail "the item did not register with the watcher ($lang)"
    sni_host_icon || fail "the host's bar is not on screen"
    xdotool mousemove "$X" "$Y" click 3
    reader sni "$item" "$lang" gtk-sni-tray-standalone || { shot "$lang-sni-menu"; fail "the menu over D-Bus ($lang)"; }
    shot "$lang-sni-menu"
    xdotool key Escape
    sni_menu_click "$item" "_Qui" || fail "no \"_Quitter\" or \"_Quit\" in the menu ($lang)"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "still running after Quitter ($lang)"
    wait "$pid" || fail "exit status $? ($lang)"
done
echo "PASS: read through AT-SPI in French and English: with no tray the message and the window of" \
     "the commands (Tab as drawn, Enter, Escape); the note window, the XEmbed tray's menu as announced and" \
     "six dialogs (every control named in the language in use, the keyboard in each as it opens, Escape" \
     "closing it); the StatusNotifierItem menu over D-Bus and as its host announces it"
