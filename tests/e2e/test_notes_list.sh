#!/bin/bash
# A right click on the tray icon: with no note, "Aucune note !" and no list; with a note,
# the notes list, which keeps its place in Sablo.ini when it closes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin notes_list "$0" "$@"

# 1. No data file: the message, and no list.
"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
click_window "$icon" 3
box=$(wait_window Sablo 50) || fail "no message after a right click without notes"
shot no_note
wait_window 'Liste des Notes' 5 >/dev/null && fail "a list opened without notes"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_no_window Sablo 50 || true
xdotool search --onlyvisible --name '^Sablo$' >/dev/null 2>&1 && fail "the message did not close"
quit_through_menu "$icon"

# 2. One note due on 15 June 2035 at 09:00 (not due yet): the list shows it.
printf '\x01\x00\x0c350101080000\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\x6c\x28\xe8\x40\x0c350101080000\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x00\x00\x00\x00' > "$work/Sablo.dat"
"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock again"
click_window "$icon" 3
list=$(wait_window 'Liste des Notes' 50) || fail "no list after a right click with a note"
sleep 0.5
shot list
wait_window Sablo 3 >/dev/null && fail "a message came with the list"
xdotool windowactivate --sync "$list" key Escape 2>/dev/null || xdotool key Escape
wait_no_window 'Liste des Notes' 50 || fail "Escape did not close the list"
grep -q '^\[ListeNotes\]' "$work/config/sablo/Sablo.ini" || fail "the list's place was not kept"
for key in top bottom left right; do
    grep -q "^$key=-\?[0-9]\+" "$work/config/sablo/Sablo.ini" || fail "no $key in Sablo.ini"
done
quit_through_menu "$icon"
echo "PASS: no note gives the message, a note gives the list, its place kept"
