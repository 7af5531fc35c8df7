#!/bin/bash
# Under a window manager every window whose place is kept comes back where the user left it:
# the notes list (its rectangle in Sablo.ini) and a note window (its rectangle in the data
# file). Each is opened, moved and resized, closed and opened again, also after a restart;
# the whole window, frame included, is where it was within a pixel, and what is kept is that
# rectangle.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_WM=openbox
e2e_begin window_places_wm "$0" "$@"
under_wm || fail "no window manager"

# One note due on 15 June 2035 at 09:00 (not due yet), kept at (200,150)-(706,597).
printf '\x01\x00\x0c350101080000\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\x6c\x28\xe8\x40\x0c350101080000\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x00\x00\x00\x00' > "$work/Sablo.dat"
ini=$work/config/sablo/Sablo.ini
note_rect() { "$bin/sablo-notes" list "$work/Sablo.dat" | awk -F'\t' '$1 == "350101080000" { print $5 }'; }
list_rect() {   # left,top,right,bottom as kept in Sablo.ini
    local l t r b
    l=$(awk -F= '$1 == "left" { print $2 }' "$ini"); t=$(awk -F= '$1 == "top" { print $2 }' "$ini")
    r=$(awk -F= '$1 == "right" { print $2 }' "$ini"); b=$(awk -F= '$1 == "bottom" { print $2 }' "$ini")
    echo "$l,$t,$r,$b"
}
# near A B: the rectangles "l,t,r,b" differ by a pixel at most on each side.
near() {
    local a b i
    IFS=, read -r -a a <<<"$1"; IFS=, read -r -a b <<<"$2"
    for i in 0 1 2 3; do
        (( ${a[i]} - ${b[i]} <= 1 && ${b[i]} - ${a[i]} <= 1 )) || return 1
    done
}
[ "$(note_rect)" = "200,150,706,597" ] || fail "the fixture reads $(note_rect)"

start() {
    "$work/Sablo" 2>>"$work/stderr" &
    pid=$!
    icon=$(wait_tray_icon) || fail "the tray icon did not dock"
}
open_list() {   # a right click on the icon; sets list
    click_window "$icon" 3
    list=$(wait_window 'Liste des Notes' 50) || fail "$1: no list after a right click"
    sleep 1   # framed by the window manager, placed again
}
close_list() {
    xdotool windowactivate --sync "$list" key Escape 2>/dev/null || xdotool key Escape
    wait_no_window 'Liste des Notes' 50 || fail "$1: Escape did not close the list"
}

# 1. The list: moved and resized by the user, closed, opened again.
start
open_list "first opening"
xdotool windowsize --sync "$list" 640 300 2>/dev/null || xdotool windowsize "$list" 640 300
xdotool windowmove --sync "$list" 130 90 2>/dev/null || xdotool windowmove "$list" 130 90
sleep 0.5
left=$(outer_geometry "$list")
shot list-moved
close_list "first opening"
[ "$(list_rect)" = "$left" ] || fail "the list was at $left and is kept as $(list_rect)"
for round in 2 3; do
    open_list "round $round"
    again=$(outer_geometry "$list")
    shot "list-round$round"
    near "$again" "$left" || fail "round $round: the list left at $left came back at $again"
    close_list "round $round"
    near "$(list_rect)" "$left" || fail "round $round: the list is kept as $(list_rect), not $left"
done

# 2. The note window, opened from the list with Enter: at its kept place; moved, saved, opened
#    again.
open_list "note"
xdotool windowactivate --sync "$list" key Return 2>/dev/null || xdotool key Return
note=$(wait_note 50) || fail "Enter in the list opened no note"
sleep 1
at=$(outer_geometry "$note")
near "$at" "200,150,706,597" || fail "the note kept at (200,150)-(706,597) opened at $at"
xdotool windowmove --sync "$note" 260 120 2>/dev/null || xdotool windowmove "$note" 260 120
sleep 0.5
moved=$(outer_geometry "$note")
shot note-moved
client_geometry "$note"
xdotool mousemove $((X + 10)) $((Y + 9)) click 1   # save: the disk, top left of the inside
wait_no_window Note 50 || fail "Save did not close the note"
[ "$(note_rect)" = "$moved" ] || fail "the note was at $moved and is kept as $(note_rect)"
xdotool windowactivate --sync "$list" key Return 2>/dev/null || xdotool key Return
note=$(wait_note 50) || fail "Enter in the list opened no note the second time"
sleep 1
again=$(outer_geometry "$note")
shot note-again
near "$again" "$moved" || fail "the note saved at $moved came back at $again"
xdotool key Escape
wait_no_window Note 50 || fail "Escape did not close the note"
close_list "note"
quit_through_menu "$icon"

# 3. After a restart: both where they were left.
start
open_list "after the restart"
again=$(outer_geometry "$list")
near "$again" "$left" || fail "after a restart the list left at $left came back at $again"
xdotool windowactivate --sync "$list" key Return 2>/dev/null || xdotool key Return
note=$(wait_note 50) || fail "Enter in the list opened no note after the restart"
sleep 1
again=$(outer_geometry "$note")
shot restart
near "$again" "$moved" || fail "after a restart the note saved at $moved came back at $again"
xdotool key Escape
wait_no_window Note 50 || fail "Escape did not close the note after the restart"
close_list "after the restart"
quit_through_menu "$icon"
echo "PASS: under openbox the list and a note come back where they were left, also after a restart"
