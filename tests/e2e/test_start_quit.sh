#!/bin/bash
# Starts the real program under Xvfb with a tray host: the icon docks, the data file
# is backed up and left untouched, a click shows the menu, "&Quitter" ends the process.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${XVFB_TRAY_HOST_PID:-}" ]; then
    exec "$top/scripts/xvfb-tray.sh" bash "$0" "$@"
fi
export ARTEFACTS=${SABLO_ARTEFACTS:-/tmp/sablo-artefacts}/start_quit
# shellcheck source=lib.sh
. "$here/lib.sh"

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$bin/Sablo" "$work/Sablo"
export XDG_CONFIG_HOME="$work/config" SABLO_X_DRIVE="$work/x" LANG=fr_FR.UTF-8 LC_ALL=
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

click_window "$icon" 1
menu=$(wait_menu) || fail "no menu after a single click"
shot menu
# "&Quitter" is the last item, at the bottom of the menu.
eval "$(xdotool getwindowgeometry --shell "$menu")"
sleep 0.3
xdotool mousemove $((X + 40)) $((Y + HEIGHT - 10)) click 1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "still running after Quitter"; fi
wait "$pid" || fail "exit status $?"
[ "$(sha256sum < "$work/Sablo.dat")" = "$before" ] || fail "the data file changed"
echo "PASS: start, dock, menu, quit"
