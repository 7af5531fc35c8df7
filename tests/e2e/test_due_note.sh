#!/bin/bash
# A note that fell due while the program was not running opens at start; left with Escape,
# it is still due and the alarm watch opens it again within a few seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin due_note "$0" "$@"

# One daily note, due on 13 March 2005 at 09:00: the 78-byte layout.
printf '\x01\x00\x0c050312143005\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\x0c\xc3\xe2\x40\x0c050312143005\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x03\x00\x00\x00' > "$work/Sablo.dat"

"$work/Sablo" 2>"$work/stderr" &
pid=$!
note=$(wait_note 100) || fail "the overdue note did not open at start"
place=$(outer_geometry "$note")
[ "$place" = "200,150,706,597" ] || fail "the note is not at its saved place: $place"
client_geometry "$note"
shot overdue
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
sleep 0.2
xdotool key Escape
wait_no_window Note 50 || true
xdotool search --onlyvisible --name '^Note$' >/dev/null 2>&1 && fail "Escape did not close the note"
wait_note 120 >/dev/null || fail "the still-due note did not open again"
shot again
"$bin/sablo-notes" list "$work/Sablo.dat" | grep -q $'^050312143005\t2005-03-13 09:00:00\t3\t' \
    || fail "the data file changed"
echo "PASS: overdue note at start, opened again by the alarm watch"
