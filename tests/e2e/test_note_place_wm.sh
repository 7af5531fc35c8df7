#!/bin/bash
# Under a window manager, a note keeps its place and size: the saved rectangle is the whole
# window, frame included, and the reopening gives the whole window that rectangle. A note
# opened at (200,150)-(706,597) and saved twice without a change is still stored there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_WM=openbox
e2e_begin note_place_wm "$0" "$@"
under_wm || fail "no window manager"

# One one-off note, due on 13 March 2005 at 09:00 (so still due after each save), at
# (200,150)-(706,597): the 78-byte layout.
printf '\x01\x00\x0c050312143005\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\x0c\xc3\xe2\x40\x0c050312143005\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x00\x00\x00\x00' > "$work/Sablo.dat"
rect() { "$bin/sablo-notes" list "$work/Sablo.dat" | awk -F'\t' '$1 == "050312143005" { print $5 }'; }
[ "$(rect)" = "200,150,706,597" ] || fail "the fixture reads $(rect)"

"$work/Sablo" 2>"$work/stderr" &
pid=$!
for round in 1 2; do
    note=$(wait_note 150) || fail "round $round: the due note did not open"
    sleep 1   # framed by the window manager, placed again
    outer=$(outer_geometry "$note")
    client_geometry "$note"
    shot "round$round"
    [ "$outer" = "200,150,706,597" ] || fail "round $round: the window is at $outer"
    # Save: the disk, first bitmap button, top left of the window's inside.
    xdotool mousemove $((X + 10)) $((Y + 9)) click 1
    wait_no_window Note 50 || true
    xdotool search --onlyvisible --name '^Note$' >/dev/null 2>&1 && fail "round $round: Save did not close the note"
    [ "$(rect)" = "200,150,706,597" ] || fail "round $round: saved as $(rect)"
done
echo "PASS: a note saved twice under openbox keeps (200,150)-(706,597)"
