#!/bin/bash
# The real program under Xvfb with a tray host: the calendar and the name-day window from
# the menu, and the daily name-day popup of the alarm watch, which comes once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin name_day "$0" "$@"

cp "$bin/Fetes.dat" "$bin/Fériés.dat" "$work/"
# The popup is on, at 00:00 local time (one hour before the epoch in Paris): it is due at once.
mkdir -p "$work/config/sablo"
printf '[F\xeates]\r\nfetesActives=1\r\nheureFete=-3600\r\n' >"$work/config/sablo/Sablo.ini"

# ask_ann WINDOW: "?" for "ann" in the name-day window; the first answer must open over the
# window (the name box has the focus; Tab goes to the "?" button); every answer is closed.
ask_ann() {
    local window=$1 box open_box w wl wt wr wb bl bt br bb cx cy
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.2
    xdotool type --delay 30 "ann"
    xdotool key Tab Return
    box=$(wait_window "Annonciation" 50) || fail "no answer for ann"
    shot name-day-answer
    read -r wl wt wr wb <<<"$(outer_geometry "$window" | tr ',' ' ')"
    read -r bl bt br bb <<<"$(outer_geometry "$box" | tr ',' ' ')"
    cx=$(((bl + br) / 2)); cy=$(((bt + bb) / 2))
    [ "$cx" -gt "$wl" ] && [ "$cx" -lt "$wr" ] && [ "$cy" -gt "$wt" ] && [ "$cy" -lt "$wb" ] \
        || fail "the answer ($bl,$bt,$br,$bb) is not over the name-day window ($wl,$wt,$wr,$wb)"
    for _ in $(seq 20); do   # one box per entry holding "ann", one after the other
        open_box=""
        for w in $(dialogs); do [ "$w" != "$window" ] && open_box=$w; done
        [ -n "$open_box" ] || break
        xdotool windowfocus --sync "$open_box" 2>/dev/null || true
        xdotool key Return
        wait_gone "$open_box" || fail "Enter did not close the answer $(xdotool getwindowname "$open_box")"
        sleep 0.3
    done
    [ "$(dialogs)" = "$window" ] || fail "answers are still open"
}

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

popup=$(wait_dialog Sablo) || fail "the daily name-day popup did not come"
shot daily-popup
ask_ann "$popup"
eval "$(xdotool getwindowgeometry --shell "$popup")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 10)) click 1   # the reminder label
wait_gone "$popup" || fail "a click on the name-day window did not close it"
sleep 6   # more than a tick of the alarm watch
[ -z "$(dialogs)" ] || fail "the daily popup came a second time the same day"

click_window "$icon" 1
wait_menu >/dev/null || fail "no menu after a single click"
xdotool key c
calendar=$(wait_dialog "Calendrier") || fail "no calendar after the menu's Calendrier"
shot calendar
click_window "$icon" 1   # the tray is not listened to while the calendar is open
sleep 1
if timeout 1 bash -c ". '$here/lib.sh'; wait_menu" >/dev/null 2>&1; then
    fail "a menu opened while the calendar was shown"
fi
xdotool mousemove --window "$calendar" 20 20 windowfocus "$calendar"; sleep 0.2; xdotool key Escape
wait_gone "$calendar" || fail "Escape did not close the calendar"

click_window "$icon" 1
wait_menu >/dev/null || fail "no menu after a single click"
xdotool key f
window=$(wait_dialog Sablo) || fail "no name-day window after the menu's Fête du jour"
shot name-day
xdotool mousemove --window "$window" 20 20 windowfocus "$window"; sleep 0.2; xdotool key Escape
wait_gone "$window" || fail "Escape did not close the name-day window"

quit_through_menu "$icon"
grep -q . "$work/stderr" && echo "stderr: $(cat "$work/stderr")" >&2
echo "PASS: daily popup once, calendar and name-day window from the menu"
