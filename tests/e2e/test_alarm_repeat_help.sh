#!/bin/bash
# The alarm watch runs inside the windows it opens (one Sablo run, the alarm sound every
# minute): the daily name-day popup comes first and stays; a due note opens over it and rings,
# and rings again about a minute later while it is left on screen; a second due note waits,
# and opens over the first once the first note's help button was pressed. The sound file
# being opened is what tells that the alarm rang.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin alarm_repeat_help "$0" "$@"
command -v inotifywait >/dev/null || fail "inotifywait (inotify-tools) is missing"

cp "$bin/Alarme.wav" "$bin/Sablo.html" "$bin/Fetes.dat" "$work/"
mkdir -p "$work/config/sablo"
# The name-day popup at 00:00 local time (one hour before the epoch in Paris): due at once.
printf '[Son]\r\nAlarmeSonore=1\r\nRepeteAlarme=1\r\nNbRepetition=1\r\nSonnerieHeure=0\r\nAlarme=Alarme.wav\r\n[F\xeates]\r\nfetesActives=1\r\nheureFete=-3600\r\n' \
    >"$work/config/sablo/Sablo.ini"
printf '\x00\x00' >"$work/Sablo.dat"   # no notes yet

# Help opens the help page in the browser: a stand-in that notes what it was asked to open.
mkdir "$work/stubs"
printf '#!/bin/sh\necho "$*" >>"%s/browser.log"\n' "$work" >"$work/stubs/xdg-open"
chmod +x "$work/stubs/xdg-open"
export PATH="$work/stubs:$PATH" BROWSER="$work/stubs/xdg-open"

# Every opening of the alarm sound file, as seconds since the epoch.
inotifywait -m -e open --format '%T' --timefmt '%s' "$work/Alarme.wav" >"$work/rings" 2>"$work/inotify.err" &
watcher=$!
trap 'kill "$pid" "$watcher" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q 'Watches established' "$work/inotify.err" && break; sleep 0.1; done
rings() { wc -l <"$work/rings"; }
# wait_rings N SECONDS: true once the sound was opened at least N times.
wait_rings() {
    for _ in $(seq $(($2 * 10))); do [ "$(rings)" -ge "$1" ] && return 0; sleep 0.1; done
    return 1
}
notes_on_screen() { xdotool search --onlyvisible --name '^Note$' 2>/dev/null | wc -l; }
# add_due_note TEXT: a one-off note due this very minute, stored while Sablo runs.
add_due_note() {
    "$bin/sablo-notes" add "$work/Sablo.dat" --text "$1" --at "$(date '+%Y-%m-%d %H:%M')" >/dev/null \
        || fail "sablo-notes could not add a note"
}

"$work/Sablo" 2>"$work/stderr" &
pid=$!
wait_tray_icon >/dev/null || fail "the tray icon did not dock"
popup=$(wait_dialog Sablo) || fail "the daily name-day popup did not come"
[ "$(rings)" = 0 ] || fail "the alarm rang with no note due"
popup_shown() { xwininfo -id "$popup" 2>/dev/null | grep -q IsViewable; }

# The repetition comes at the first tick (every 5 s) from the start of the minute of
# (opening + 1 minute): a note opened at second S of a minute rings again 60 - S to 65 - S
# seconds later. Opened in the first half of a minute, that is about a minute.
while [ "$(date +%-S)" -gt 25 ]; do sleep 1; done
add_due_note "Premier rappel"
first=$(wait_note 100) || fail "the due note did not open while the name-day popup was shown"
wait_rings 1 5 || fail "the due note opened without its alarm sound"
popup_shown || fail "the name-day popup went away"
opened=$(head -n1 "$work/rings")
shot first-note
add_due_note "Second rappel"   # due too, but a note window is on screen: it waits

wait_rings 2 70 || fail "the alarm did not ring again while the note stayed on screen"
again=$(sed -n 2p "$work/rings")
gap=$((again - opened))
second=$(date -d "@$opened" +%-S)
[ "$gap" -ge $((60 - second - 1)) ] && [ "$gap" -le $((65 - second + 3)) ] \
    || fail "opened at second $second of its minute, the alarm rang again after $gap s"
[ "$(notes_on_screen)" = 1 ] || fail "the second note opened before the help button"
xwininfo -id "$first" 2>/dev/null | grep -q IsViewable || fail "the first note went away"
shot repeated

# The help button: its middle is 107 dialog units across, where the disk button's middle, 7
# units across, is 12 pixels (save_new_note).
client_geometry "$first" || fail "the first note went away"
xdotool mousemove $((X + 107 * 12 / 7)) $((Y + 10)) click 1
for _ in $(seq 50); do [ -s "$work/browser.log" ] && break; sleep 0.1; done
grep -q 'Sablo\.html#7$' "$work/browser.log" 2>/dev/null || fail "help did not open the help page at the note's topic"
for _ in $(seq 80); do [ "$(notes_on_screen)" -ge 2 ] && break; sleep 0.1; done
[ "$(notes_on_screen)" = 2 ] || fail "the second due note did not open after the help button"
xwininfo -id "$first" 2>/dev/null | grep -q IsViewable || fail "the first note went away"
wait_rings 3 5 || fail "the second note opened without its alarm sound"
popup_shown || fail "the name-day popup went away"
shot help-second-note

kill -0 "$pid" 2>/dev/null || fail "Sablo ended"
echo "PASS: over the name-day popup, the alarm rang again after ${gap} s with the note on screen; after help the next due note opened over it"
