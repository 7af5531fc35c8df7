#!/bin/bash
# The real program under Xvfb with a tray host, driven with xdotool: a double click on the
# icon opens one note window and no menu; typing and saving stores the note; a single click
# shows the menu; "&Quitter" ends the process.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin tray_clicks "$0" "$@"

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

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
# The window closes after the file is written; clicks on the icon count again only then.
wait_no_window Note 50 || true

quit_through_menu "$icon"
echo "PASS: double click, note saved, single click menu, quit"
