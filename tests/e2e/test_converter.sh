#!/bin/bash
# The real program under Xvfb with a tray host: the converter opened from the menu converts
# what is typed into it, in both directions, and stays above the other windows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin converter "$0" "$@"
command -v xclip >/dev/null || fail "xclip is missing (scripts/install-deps.sh installs it)"

# field_text: the text of the field that has the focus, through the clipboard.
field_text() {
    printf '' | xclip -selection clipboard
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null || true
}

"$work/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"

click_window "$icon" 1
menu=$(wait_menu) || fail "no menu after a single click"
# "Convertisseur € toujours visible" is the seventh item.
xdotool key Down Down Down Down Down Down Down Return
converter=$(wait_window "Sablo : Convertisseur Euro" 100) || fail "no converter after its menu item"
xprop -id "$converter" _NET_WM_STATE 2>/dev/null | grep -q ABOVE || fail "the converter is not kept above the other windows"
xdotool mousemove --window "$converter" 5 5 windowfocus --sync "$converter"
sleep 0.3

# The euro field has the focus: 1 euro is 6,56 francs.
xdotool type --delay 60 "1.5"
sleep 0.3
shot euros-typed
euros=$(field_text)
[ "$euros" = "1,5" ] || fail "the euro field reads '$euros', not 1,5"
xdotool key Tab
francs=$(field_text)
[ "$francs" = "9,84" ] || fail "1,5 euro gave '$francs' francs, not 9,84"

# Typed into the franc field: 10 francs are 1,52 euros.
xdotool key ctrl+a BackSpace
xdotool type --delay 60 "10"
sleep 0.3
xdotool key shift+Tab
euros=$(field_text)
[ "$euros" = "1,52" ] || fail "10 francs gave '$euros' euros, not 1,52"
shot francs-typed

xdotool key Escape
wait_gone "$converter" || true
quit_through_menu "$icon"
echo "PASS: the converter from the menu converts 1,5 euro to 9,84 francs and 10 francs to 1,52 euros"
