#!/bin/bash
# While a note window runs modally, the tray icon still hears the mouse: a note put behind
# the others with its Pin button comes back on top when the mouse moves over the icon.
# Under a window manager, which keeps the "above" state of each window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_WM=openbox
e2e_begin tray_hover "$0" "$@"
under_wm || fail "no window manager"

above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_ABOVE'; }

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "no docked tray icon"
sleep 0.5
click_window "$icon" 1 2
note=$(wait_note 50) || fail "no note window after a double click"
sleep 1
for _ in $(seq 20); do above "$note" && break; sleep 0.1; done
above "$note" || fail "a new note is not on top"
shot opened

# Pin: control 4, at (10,25) 14x12 dialog units in a window of 250x201 units.
client_geometry "$note"
xdotool mousemove $((X + 17 * WIDTH / 250)) $((Y + 31 * HEIGHT / 201)) click 1
for _ in $(seq 20); do above "$note" || break; sleep 0.1; done
above "$note" && fail "the Pin button did not put the note behind"
shot released

eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.1
xdotool mousemove $((X + WIDTH / 2 + 1)) $((Y + HEIGHT / 2))
for _ in $(seq 30); do above "$note" && break; sleep 0.1; done
above "$note" || fail "moving the mouse over the icon did not bring the note back on top"
shot back
echo "PASS: the tray icon brings a hidden note back while the note window runs"
