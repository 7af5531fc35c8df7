#!/bin/bash
# Starts the real program under Xvfb with a tray host: the icon docks, the data file
# is backed up and left untouched, a click shows the menu, "&Quitter" ends the process.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin start_quit "$0" "$@"
# One note due in 2099 (so nothing opens at start): the 78-byte layout with another alarm.
printf '\x01\x00\x0c050312143005\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\xe6\xbe\xf1\x40\x0c050312143005\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x03\x00\x00\x00' > "$work/Sablo.dat"
[ "$(stat -c %s "$work/Sablo.dat")" = 78 ] || fail "fixture is not 78 bytes"
before=$(sha256sum < "$work/Sablo.dat")

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
[ -f "$work/Sablo.bak" ] || fail "no backup copy"
cmp -s "$work/Sablo.dat" "$work/Sablo.bak" || fail "backup differs from the data file"
shot docked

quit_through_menu "$icon"
[ "$(sha256sum < "$work/Sablo.dat")" = "$before" ] || fail "the data file changed"
echo "PASS: start, dock, menu, quit"
