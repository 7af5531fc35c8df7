#!/bin/bash
# A stop from outside (SIGTERM at a logout, systemctl stop, kill; SIGHUP) ends Sablo as
# "Quitter" does: status 0 at once, the icon leaves the tray, the data file is left whole and the
# next start runs at once (SIGINT, which a script's background job ignores, is left to the
# window tests). The text of a note being typed is kept in a file of its own, which
# the next start names.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin stop_signal "$0" "$@"
# One note due in 2099 (so nothing opens at start): the 78-byte layout with another alarm.
printf '\x01\x00\x0c050312143005\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\xe6\xbe\xf1\x40\x0c050312143005\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x03\x00\x00\x00' > "$work/Sablo.dat"
before=$(sha256sum < "$work/Sablo.dat")

# stop_and_wait SIGNAL: sends it to $pid, which must end with status 0 within 3 s.
stop_and_wait() {
    local start rc=0 ms
    start=$(date +%s%N)
    kill -"$1" "$pid"
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "still running 3 s after SIG$1"
    wait "$pid" || rc=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$rc" = 0 ] || fail "SIG$1: exit status $rc"
    pid=""
    for _ in $(seq 20); do [ "$(docked_icons)" = 0 ] && break; sleep 0.1; done
    [ "$(docked_icons)" = 0 ] || fail "SIG$1: the icon is still in the tray"
    echo "SIG$1: ended in $ms ms"
}

for sig in TERM HUP; do
    "$work/Sablo" 2>"$work/stderr" &
    pid=$!
    wait_tray_icon >/dev/null || fail "the tray icon did not dock (before SIG$sig)"
    stop_and_wait "$sig"
    [ "$(sha256sum < "$work/Sablo.dat")" = "$before" ] || fail "SIG$sig: the data file changed"
done

# A note being typed: its text is kept beside the data file, the data file stays as it was.
"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
click_window "$icon" 1 2
note=$(wait_note 50) || fail "no note window after a double click"
client_geometry "$note" || fail "the note window went away"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
sleep 0.2
xdotool type --delay 20 "Rappeler le plombier"
sleep 0.3
shot typing
stop_and_wait TERM
[ "$(sha256sum < "$work/Sablo.dat")" = "$before" ] || fail "the data file changed"
kept=$(compgen -G "$work/Sablo.dat.unsaved-*.txt" | head -n1) || fail "the text typed was not kept"
[ "$(cat "$kept")" = "Rappeler le plombier" ] || fail "kept text: '$(cat "$kept")'"
grep -q "$kept" "$work/stderr" || fail "stderr does not say where the text went"
compgen -G "$work/Sablo.dat.tmp-*" >/dev/null && fail "a save's temporary file was left"

# The next start runs at once, loads the notes and names the kept file; a stop ends it there too.
"$work/Sablo" 2>"$work/stderr" &
pid=$!
wait_tray_icon >/dev/null || fail "the next start did not dock"
wait_message_box 50 >/dev/null || fail "the next start did not name the kept text"
shot told
compgen -G "$work/Sablo.dat.damaged-*" >/dev/null && fail "the data file did not load"
stop_and_wait TERM
[ "$(sha256sum < "$work/Sablo.dat")" = "$before" ] || fail "the data file changed"
echo "PASS: SIGTERM and SIGHUP end Sablo cleanly; a note being typed is kept and named"
