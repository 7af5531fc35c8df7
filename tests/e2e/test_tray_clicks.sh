#!/bin/bash
# The real program under Xvfb with a tray host, driven with xdotool: a single click on the
# icon shows the menu; a double click opens one note window and no menu; typing and saving
# stores the note; "&Quitter" of the same menu, from the note's context menu, ends the process.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin tray_clicks "$0" "$@"

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

click_window "$icon" 1
menu=$(wait_menu) || fail "no menu after a single click"
shot menu
xdotool key Escape
wait_gone "$menu" || fail "Escape did not close the menu"

click_window "$icon" 1 2
note=$(wait_note 50) || fail "no note window after a double click"
sleep 1   # longer than the double-click time: a menu would be up by now
[ "$(xdotool search --onlyvisible --name '^Note$' | wc -l)" = 1 ] || fail "more than one note window"
if timeout 1 bash -c ". '$here/lib.sh'; wait_menu" >/dev/null 2>&1; then
    fail "a menu opened after the double click"
fi
shot note

# Click into the text, type, save with the disk button.
client_geometry "$note" || fail "the note window went away"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
sleep 0.2
xdotool type --delay 20 "Appeler le garage"
shot typed
xdotool mousemove $((X + 12)) $((Y + 10)) click 1   # the first bitmap button: save
for _ in $(seq 50); do [ -f "$work/Sablo.dat" ] && break; sleep 0.1; done
[ -f "$work/Sablo.dat" ] || fail "saving did not write the data file"
listing=$("$bin/sablo-notes" list "$work/Sablo.dat") || fail "sablo-notes could not read the file"
grep -q $'\tAppeler le garage$' <<<"$listing" || fail "the note is not in the file: $listing"
# The window closes after the file is written. The note rings at the time it was saved: the
# next tick of the alarm watch (every 5 s) opens it again, and the tray no longer answers
# clicks; its context menu is the tray's.
wait_no_window Note 50 || true
note=$(wait_note 100) || fail "the due note did not open"
client_geometry "$note"
xdotool mousemove $((X + WIDTH / 2 + 30)) $((Y + 10)) click 3   # the bare window beside the buttons
wait_menu >/dev/null || fail "no context menu in the note"
sleep 0.2
# shellcheck disable=SC2046
xdotool key $(downs 16)   # "&Quitter", the last item
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "still running after Quitter"; fi
wait "$pid" || fail "exit status $?"
echo "PASS: single click menu, double click note, note saved, quit"
