#!/bin/bash
# With no tray (stock GNOME, a panel that starts late): Sablo says so once and shows a window
# holding the main menu's commands; its first button makes a note; a note due meanwhile rings;
# closed, the window leaves Sablo running and a second start shows it again. Then a tray
# starts: the icon docks there and the window goes. Both kinds of tray: an XEmbed tray
# (trayer), then a StatusNotifierItem watcher and host on the session bus (which Qt uses only
# when the first icon is made after they run).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_TRAY=none
e2e_begin no_tray "$0" "$@"

# The visible windows titled "Sablo", the tallest last: the menu window is taller than the box.
sablo_windows() {
    local w h
    for w in $(xdotool search --onlyvisible --name '^Sablo$' 2>/dev/null); do
        h=$(xwininfo -id "$w" 2>/dev/null | awk '/Height:/{print $2}')
        [ -n "$h" ] && echo "$h $w"
    done | sort -n | awk '{print $2}'
}

# settled_windows: the list above once two readings in a row agree (a search or a query can miss
# a window while another is being made or destroyed under a window manager).
settled_windows() {
    local a b
    a=$(sablo_windows)
    for _ in $(seq 30); do
        sleep 0.1
        b=$(sablo_windows)
        [ "$a" = "$b" ] && { echo "$a"; return 0; }
        a=$b
    done
    echo "$b"
}

# start_without_tray: Sablo with no tray; the message, answered; sets pid and window.
start_without_tray() {
    "$work/Sablo" 2>>"$work/stderr" &
    pid=$!
    for _ in $(seq 100); do [ "$(sablo_windows | wc -l)" -ge 2 ] && break; sleep 0.1; done
    [ "$(sablo_windows | wc -l)" = 2 ] || fail "no message and window at start: $(sablo_windows | wc -l) windows titled Sablo"
    shot "told_$1"
    local both
    both=$(settled_windows)
    [ "$(wc -l <<<"$both")" = 2 ] || fail "the message and the window did not settle: [$both]"
    box=$(head -n1 <<<"$both")
    window=$(tail -n1 <<<"$both")
    client_geometry "$box"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
    wait_gone "$box" || fail "the message did not close"
    # The window stays mapped; xdotool's search can miss every window while the box is being
    # destroyed under a window manager, so the list is read again until it settles.
    xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || fail "the window did not stay"
    local now
    now=$(settled_windows)
    [ "$now" = "$window" ] || fail "after the message, the windows titled Sablo are [$now], not the window $window (box $box)"
    shot "window_$1"
}

# --- an XEmbed tray starts later -------------------------------------------------------
start_without_tray xembed

# The first button makes a note; saved with the alarm of now, it rings at once.
client_geometry "$window"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 20)) click 1
note=$(wait_note 50) || fail "the window's first button opened no note"
fill_and_save_note "$note" "Sans zone de notification"
wait_note_saved "Sans zone de notification" || fail "the note was not saved"
wait_gone "$note" || fail "the note window did not close after Save"
due=$(wait_note 100) || fail "the note did not ring"
shot rang
key=$("$bin/sablo-notes" list "$work/Sablo.dat" | awk -F'\t' '$NF == "Sans zone de notification" {print $1}')
"$bin/sablo-notes" delete "$work/Sablo.dat" "$key" || fail "the note could not be deleted"
close_note "$due"

# Closed (Escape), the window leaves Sablo running; a second start shows it again.
client_geometry "$window"
xdotool mousemove $((X + 2)) $((Y + 2))
xdotool windowactivate --sync "$window" key Escape 2>/dev/null || xdotool key Escape
wait_gone "$window" || fail "Escape did not close the window"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "Sablo ended with its window"
timeout 10 "$work/Sablo" 2>>"$work/stderr" || fail "the second start ended with status $?"
for _ in $(seq 50); do [ -n "$(sablo_windows)" ] && break; sleep 0.1; done
window=$(sablo_windows)
[ "$(wc -w <<<"$window")" = 1 ] || fail "a second start did not show the window again"
shot again

start_trayer
icon=$(wait_tray_icon) || fail "the icon did not dock in the tray that started"
wait_gone "$window" || fail "the window stayed once the icon docked"
shot docked_xembed
quit_through_menu "$icon"

# --- a StatusNotifierItem host starts later ---------------------------------------------
kill "$e2e_trayer_pid"; wait "$e2e_trayer_pid" 2>/dev/null || true; e2e_trayer_pid=""
start_without_tray sni
start_sni_tray || fail "the StatusNotifierItem tray did not start"
item=$(wait_sni_item "$pid" 100) || fail "the item did not register with the host that started"
wait_gone "$window" || fail "the window stayed once the item registered"
sni_get "$item" Menu | grep -q "'/NO_DBUSMENU'" && fail "the item exports no menu"
shot docked_sni
sni_menu_click "$item" "_Quitter" || fail "no \"_Quitter\" in the menu"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after Quitter"
wait "$pid" || fail "exit status $?"
echo "PASS: no tray: said once, window, note rang, closed and shown again; docked in XEmbed and StatusNotifierItem trays that started later"
