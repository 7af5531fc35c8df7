#!/bin/bash
# Under a window manager, in French and in English, the message boxes and the small dialogs
# of the menu are wide enough for their whole title (kept as screenshots), are not offered
# to be maximised, and come straight back when the window manager minimises them (a dialog
# has no minimise button of its own, but this window manager adds one to every window).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_WM=openbox
e2e_begin dialog_frames_wm "$0" "$@"
under_wm || fail "no window manager"

# check NAME WINDOW: screenshot; no maximise offered; minimised, it comes back; Escape closes it.
check() {
    local name=$1 w=$2
    sleep 0.5
    shot "$name"
    xprop -id "$w" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "$name: it may be maximised"
    xdotool windowminimize "$w"
    sleep 0.5
    for _ in $(seq 30); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && break
        sleep 0.1
    done
    xwininfo -id "$w" 2>/dev/null | grep -q IsViewable || fail "$name: minimised, it did not come back"
    xdotool windowactivate --sync "$w" key Escape 2>/dev/null || xdotool key Escape
    wait_gone "$w" || fail "$name: Escape did not close it"
}
run() {   # run LANGUAGE CONVERTER SEARCH CALENDAR PAUSE: the titles in that language
    "$work/Sablo" 2>>"$work/stderr" &
    pid=$!
    icon=$(wait_tray_icon) || fail "the tray icon did not dock"
    click_window "$icon" 3
    w=$(wait_message_box 50) || fail "$1: no message after a right click without notes"
    check "$1-no-note" "$w"
    # shellcheck disable=SC2046
    choose_from_menu "$icon" $(downs 7)
    w=$(wait_window "$2" 50) || fail "$1: no converter"
    check "$1-converter" "$w"
    # shellcheck disable=SC2046
    choose_from_menu "$icon" $(downs 5)
    w=$(wait_window "$3" 50) || fail "$1: no search"
    check "$1-search" "$w"
    # shellcheck disable=SC2046
    choose_from_menu "$icon" $(downs 8)
    w=$(wait_window "$4" 50) || fail "$1: no calendar"
    check "$1-calendar" "$w"
    # shellcheck disable=SC2046
    choose_from_menu "$icon" $(downs 15)
    w=$(wait_window "$5" 50) || fail "$1: no pause dialog"
    check "$1-pause" "$w"
    quit_through_menu "$icon"
}

run fr "Sablo : Convertisseur Euro" "Recherche de texte dans les notes" "Calendrier" "Pause (plus d'alertes)"
cp "$bin/en/res.dll" "$work/res.dll"
run en "Sablo : Euro converter" "Search for text in the notes" "Calendar" "Pause (no more alerts)"
echo "PASS: message boxes and dialogs under openbox: not maximisable, back when minimised"
