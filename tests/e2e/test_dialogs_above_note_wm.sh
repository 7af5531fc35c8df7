#!/bin/bash
# Under a window manager, the windows a note's context menu opens come above the note, which
# is kept on top, and take the keyboard: the question of "Imprimer toutes les notes", the
# print dialog, the message that ends a cancelled print, and the pause dialog.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_WM=openbox
e2e_begin dialogs_above_note_wm "$0" "$@"
under_wm || fail "no window manager"

# active: the window that has the keyboard (the client window, as the window manager says).
active() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n1; }
# above A B: the client window A is stacked above B.
above() {
    local list a b i=0 ia=-1 ib=-1 w
    list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*')
    a=$(printf '0x%x' "$1"); b=$(printf '0x%x' "$2")
    for w in $list; do
        [ "$((w))" = "$((a))" ] && ia=$i
        [ "$((w))" = "$((b))" ] && ib=$i
        i=$((i + 1))
    done
    [ "$ia" -ge 0 ] && [ "$ib" -ge 0 ] && [ "$ia" -gt "$ib" ]
}
# over_note NAME WINDOW: WINDOW is above the note and has the keyboard.
over_note() {
    sleep 0.5
    shot "$1"
    above "$2" "$note" || fail "$1: the window is under the note"
    [ "$(($(active)))" = "$(($2))" ] || fail "$1: the keyboard is not in the window ($(active), not $2)"
}
# The visible window of the program that is neither the note nor a menu, the newest first.
new_window() {
    local w info
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --class 'Sablo' 2>/dev/null | tac); do
            [ "$((w))" = "$((note))" ] && continue
            info=$(xwininfo -id "$w" 2>/dev/null) || continue
            grep -q 'Override Redirect State: yes' <<<"$info" && continue
            [ "$(awk '/Width:/{print $2}' <<<"$info")" -gt 50 ] || continue
            echo "$w"; return 0
        done
        sleep 0.1
    done
    return 1
}
# context ITEMS: a right click in the note opens the tray menu; ITEMS times Down and Return
# pick its item.
context() {
    client_geometry "$note"
    # The bare window beside the buttons' row: the window's own right click, not a control's.
    xdotool mousemove $((X + WIDTH / 2 + 30)) $((Y + 10)) click 3
    wait_menu >/dev/null || fail "no context menu in the note"
    sleep 0.2
    # shellcheck disable=SC2046
    xdotool key $(downs "$1")
}

# One note, due on 15 June 2035 (not due yet), for the print.
printf '\x01\x00\x0c350101080000\x11Appeler le garage\x00\x00\x00\x00\x00\x00\x00\x00\x6c\x28\xe8\x40\x0c350101080000\xc8\x00\x00\x00\x96\x00\x00\x00\xc2\x02\x00\x00\x55\x02\x00\x00\x00\x00\x00\x00' > "$work/Sablo.dat"
"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
click_window "$icon" 1 2
note=$(wait_note 50) || fail "no note window after a double click"
sleep 1
xprop -id "$note" _NET_WM_STATE | grep -q ABOVE || fail "the note is not kept on top"

# "Imprimer toutes les notes" (the fourth item): the question, the print dialog, and once it
# is cancelled "End of printing".
context 4
question=$(new_window) || fail "no question after Imprimer toutes les notes"
over_note print-question "$question"
xdotool key Return   # Oui: page by page
wait_gone "$question" || fail "Return did not answer the question"
dialog=$(new_window) || fail "no print dialog"
over_note print-dialog "$dialog"
xdotool key Escape
wait_gone "$dialog" || fail "Escape did not cancel the print dialog"
message=$(new_window) || fail "no End of printing"
over_note end-of-printing "$message"
xdotool key Return
wait_gone "$message" || fail "Return did not close End of printing"

# "Mettre Sablo en Pause" (the fifteenth item): the pause dialog.
context 15
pause=$(new_window) || fail "no pause dialog"
over_note pause-dialog "$pause"
xdotool key Escape
wait_gone "$pause" || fail "Escape did not close the pause dialog"

xdotool windowactivate --sync "$note" key Escape 2>/dev/null || xdotool key Escape
wait_gone "$note" || true
quit_through_menu "$icon"
echo "PASS: the print question, print dialog, messages and pause dialog open above the note with the keyboard"
