#!/bin/bash
# The real program under Xvfb with a tray host, driven with xdotool: a double click on the
# icon opens one note window and no menu; typing and saving stores the note; a single click
# shows the menu; "&Quitter" ends the process.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${XVFB_TRAY_HOST_PID:-}" ]; then
    exec "$top/scripts/xvfb-tray.sh" bash "$0" "$@"
fi
export ARTEFACTS=${SABLO_ARTEFACTS:-/tmp/sablo-artefacts}/tray_clicks
# shellcheck source=lib.sh
. "$here/lib.sh"

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$bin/Sablo" "$work/Sablo"
export XDG_CONFIG_HOME="$work/config" SABLO_X_DRIVE="$work/x" LANG=fr_FR.UTF-8 LC_ALL=

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

click_window "$icon" 1 2
note=""
for _ in $(seq 50); do
    note=$(xdotool search --onlyvisible --name '^Note$' 2>/dev/null | head -n1) && [ -n "$note" ] && break
    sleep 0.1
done
[ -n "$note" ] || fail "no note window after a double click"
sleep 1   # longer than the double-click time: a menu would be up by now
[ "$(xdotool search --onlyvisible --name '^Note$' | wc -l)" = 1 ] || fail "more than one note window"
if timeout 1 bash -c ". '$here/lib.sh'; wait_menu" >/dev/null 2>&1; then
    fail "a menu opened after the double click"
fi
shot note

# Click into the text, type, save with the disk button.
eval "$(xdotool getwindowgeometry --shell "$note")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
sleep 0.2
xdotool type --delay 20 "Appeler le garage"
shot typed
xdotool mousemove $((X + 12)) $((Y + 10)) click 1   # the first bitmap button: save
for _ in $(seq 50); do [ -f "$work/Sablo.dat" ] && break; sleep 0.1; done
[ -f "$work/Sablo.dat" ] || fail "saving did not write the data file"
listing=$("$bin/sablo-notes" list "$work/Sablo.dat") || fail "sablo-notes could not read the file"
grep -q $'\tAppeler le garage$' <<<"$listing" || fail "the note is not in the file: $listing"

click_window "$icon" 1
menu=$(wait_menu) || fail "no menu after a single click"
shot menu
eval "$(xdotool getwindowgeometry --shell "$menu")"
sleep 0.3
xdotool mousemove $((X + 40)) $((Y + HEIGHT - 10)) click 1   # "&Quitter", the last item
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "still running after Quitter"; fi
wait "$pid" || fail "exit status $?"
echo "PASS: double click, note saved, single click menu, quit"
