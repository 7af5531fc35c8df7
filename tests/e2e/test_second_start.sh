#!/bin/bash
# One Sablo per user and data file: a second start tells the running one and ends at once;
# one icon stays docked, and the running one does what a right click does ("Aucune note !").
# Another data file is another Sablo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin second_start "$0" "$@"

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
user=$(id -un)
compgen -G "$XDG_RUNTIME_DIR/sablo-$user-*" >/dev/null || fail "no socket named after $user in \$XDG_RUNTIME_DIR"

start=$(date +%s%N)
timeout 10 "$work/Sablo" 2>"$work/stderr2"; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" = 0 ] || fail "the second start ended with status $rc: $(cat "$work/stderr2")"
[ "$ms" -lt 3000 ] || fail "the second start took $ms ms to end"
kill -0 "$pid" 2>/dev/null || fail "the first Sablo ended"

box=$(wait_message_box 50) || fail "the running Sablo showed nothing (a right click shows \"Aucune note !\")"
shot told
sleep 0.5
[ "$(docked_icons)" = 1 ] || fail "$(docked_icons) icons docked"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 30); do xdotool search --onlyvisible --name '^Sablo$' >/dev/null 2>&1 || break; sleep 0.1; done

# A copy beside another data file is a Sablo of its own.
mkdir "$work/other" && cp "$work/Sablo" "$work/other/Sablo"
"$work/other/Sablo" 2>/dev/null &
other=$!
for _ in $(seq 100); do [ "$(docked_icons)" = 2 ] && break; sleep 0.1; done
[ "$(docked_icons)" = 2 ] || fail "the Sablo of another data file did not dock"
kill "$other"; wait "$other" 2>/dev/null || true

quit_through_menu "$icon"
echo "PASS: second start ends in $ms ms; one icon; the running one answered"
