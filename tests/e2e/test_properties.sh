#!/bin/bash
# The real program under Xvfb with a tray host: the property sheet from the menu, whose
# "Choix son Carillon" opens the desktop's real file dialog in the folder of the shipped
# sounds; the file typed into it is the chime that OK writes to Sablo.ini, beside a box
# ticked with its key.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin properties "$0" "$@"

mkdir -p "$work/Mes sons"
cp "$bin/Carillon.wav" "$work/Mes sons/gong.wav"
ini=$work/config/sablo/Sablo.ini

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

click_window "$icon" 1
wait_menu >/dev/null || fail "no menu after a single click"
# "&Propriétés" is the first of the two items with P: P selects it, Enter runs it.
xdotool key p Return
sheet=$(wait_window "Propriétés" 100) || fail "no property sheet after its menu item"
xdotool mousemove --window "$sheet" 5 5 windowfocus --sync "$sheet"
sleep 0.3
shot sheet

# Alt+C is "Choix son &Carillon": the real file dialog opens over the sheet.
xdotool key alt+c
chooser=""
for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class 'Sablo' 2>/dev/null); do
        [ "$w" = "$sheet" ] && continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && continue
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [ -n "$name" ] && [ "$name" != "Sablo" ] && { chooser=$w; break 2; }
    done
    sleep 0.1
done
[ -n "$chooser" ] || fail "no file dialog after Choix son Carillon"
shot chooser
echo "the chooser: $(xdotool getwindowname "$chooser")"
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
sleep 0.3
# Its name field has the focus: a path typed there and Enter choose the file.
xdotool type --delay 20 "$work/Mes sons/gong.wav"
xdotool key Return
wait_gone "$chooser" || fail "the file dialog did not close on Enter"
sleep 1   # the chosen sound plays to its end
shot chosen

# Alt+H unticks "Toutes les &heures"; Enter is OK.
xdotool windowfocus --sync "$sheet" 2>/dev/null || true
xdotool key alt+h
sleep 0.2
xdotool key Return
wait_gone "$sheet" || fail "OK did not close the property sheet"
grep -q "^Carillon=$work/Mes sons/gong.wav"$'\r'"\?$" "$ini" || fail "the chosen chime is not in Sablo.ini: $(cat "$ini")"
grep -q "^SonnerieHeure=0" "$ini" || fail "the hourly chime was not written off: $(cat "$ini")"
grep -q "^Alarme=Alarme.wav" "$ini" || fail "the alarm sound was not kept: $(cat "$ini")"

quit_through_menu "$icon"
grep -q . "$work/stderr" && echo "stderr: $(cat "$work/stderr")" >&2
echo "PASS: the chime chosen in the real file dialog is written by OK"
