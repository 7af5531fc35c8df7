#!/bin/bash
# The pause's reminder on the real program, its clock moved by libfaketime (the wall clock
# only: the timers keep real time): paused with a reminder every hour, Sablo says it is paused
# once the hour has passed, in one box however long the box stays; answered, the box comes
# back an hour after it was shown, not before; once the pause is lifted it never comes. While
# the box is up the alarm watch goes on: the name-day popup comes at its time over it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin pause_reminder "$0" "$@"
preload=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
[ -n "$preload" ] || { echo "SKIP: libfaketime is not installed"; exit 0; }

# clock_at TIME: the program's wall clock from now on (read again within a second).
clock_at() { echo "@$1" >"$work/clock"; }
clock_at "2027-01-12 08:00:00"
# The name-day popup at 09:30 local time (seconds from the epoch's hour, 01:00 in Paris).
cp "$bin/Fetes.dat" "$bin/Fériés.dat" "$work/"
mkdir -p "$work/config/sablo"
printf '[F\xeates]\r\nfetesActives=1\r\nheureFete=%d\r\n' $((-3600 + 9 * 3600 + 30 * 60)) >"$work/config/sablo/Sablo.ini"
LD_PRELOAD=$preload FAKETIME_TIMESTAMP_FILE=$work/clock FAKETIME_CACHE_DURATION=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

# Mettre Sablo en Pause: "Avec rappel, toutes les" 1 heures (Down from the first choice), OK.
# shellcheck disable=SC2046
choose_from_menu "$icon" $(downs 15)
pause=$(wait_window "Pause (plus d'alertes)" 50) || fail "no pause dialog"
xdotool windowactivate --sync "$pause" 2>/dev/null || true
xdotool key Down Return
wait_gone "$pause" || fail "the pause dialog did not close"

# reminders: how many of the program's dialogs are on screen (the boxes that say Sablo is
# paused, and the name-day popup).
reminders() { dialogs | wc -l; }
# wait_reminders N TENTHS: true once N boxes show, within TENTHS tenths of a second.
wait_reminders() {
    for _ in $(seq "$2"); do [ "$(reminders)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}

clock_at "2027-01-12 08:50:00"
sleep 6
[ "$(reminders)" = 0 ] || fail "the reminder came before the hour had passed"
clock_at "2027-01-12 09:01:00"
wait_reminders 1 80 || fail "no reminder once the hour had passed"
box=$(dialogs | head -n1)
shot reminder
# Left on screen while time goes on, it is not shown twice; the alarm watch runs meanwhile
# and opens the name-day popup at its time.
clock_at "2027-01-12 09:20:00"
sleep 6
[ "$(reminders)" = 1 ] || fail "$(reminders) dialogs on screen with the reminder"
clock_at "2027-01-12 09:40:00"
wait_reminders 2 80 || fail "the name-day popup did not come while the reminder was on screen"
sleep 6
[ "$(reminders)" = 2 ] || fail "$(reminders) dialogs: the reminder came twice"
shot reminder-and-name-day
popup=""
for w in $(dialogs); do [ "$w" != "$box" ] && popup=$w; done
xdotool windowactivate --sync "$popup" key Escape 2>/dev/null || xdotool key Escape
wait_gone "$popup" || fail "the name-day popup did not close"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_gone "$box" || fail "the reminder did not close"
sleep 6
[ "$(reminders)" = 0 ] || fail "the reminder came back before the next hour"
clock_at "2027-01-12 10:03:00"
wait_reminders 1 80 || fail "no reminder an hour after the first"
box=$(dialogs | head -n1)
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_gone "$box" || fail "the second reminder did not close"

# The same menu item lifts the pause: no reminder from then on.
# shellcheck disable=SC2046
choose_from_menu "$icon" $(downs 15)
clock_at "2027-01-12 15:00:00"
sleep 6
[ "$(reminders)" = 0 ] || fail "a reminder came after the pause was lifted"
quit_through_menu "$icon"
echo "PASS: the pause's reminder after each hour, once, and never once the pause is lifted"
