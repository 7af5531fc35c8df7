# Helpers for the end-to-end tests: run inside scripts/xvfb-tray.sh.
# shellcheck shell=bash

# e2e_begin NAME SCRIPT BIN_DIR: re-runs SCRIPT under Xvfb with a tray when it is not there
# yet: an XEmbed tray (trayer), or what E2E_TRAY names (sni: a StatusNotifierItem watcher and
# host on a private session bus; none: no tray, an empty private session bus); with a window
# manager (openbox) too when E2E_WM=openbox (set by the test, or by whoever runs the tests:
# SABLO_E2E_WM=openbox runs every test under it); then copies the program into a fresh folder
# $work (its data file lies beside it), with settings, drive X: and the runtime folder in there
# too, and sets $bin and $ARTEFACTS.
e2e_begin() {
    local name=$1 script=$2
    shift 2
    local wm=${E2E_WM:-${SABLO_E2E_WM:-}} tray=${E2E_TRAY:-xembed}
    if [ -z "${DISPLAY:-}" ] || [ "${XVFB_TRAY_KIND:-}" != "$tray" ] || { [ -n "$wm" ] && [ -z "${XVFB_TRAY_WM_PID:-}" ]; }; then
        local opts=(--tray "$tray")
        [ -n "$wm" ] && opts+=(--wm)
        exec "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/xvfb-tray.sh" "${opts[@]}" bash "$script" "$@"
    fi
    bin=$1
    export ARTEFACTS=${SABLO_ARTEFACTS:-/tmp/sablo-artefacts}/$name
    work=$(mktemp -d)
    pid=""
    trap 'e2e_stop_program; e2e_stop_trays; rm -rf "$work"' EXIT
    cp "$bin/Sablo" "$work/Sablo"
    export XDG_CONFIG_HOME="$work/config" SABLO_X_DRIVE="$work/x" LANG=fr_FR.UTF-8 LC_ALL=
    # The socket and lock of "one Sablo at a time" go here, and go with the test.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

fail() { echo "FAIL: $*" >&2; shot "failure"; exit 1; }

# shot NAME: keep a screenshot of the whole screen as a test artefact.
shot() {
    [ -n "${DISPLAY:-}" ] || return 0
    mkdir -p "$ARTEFACTS"
    import -window root "$ARTEFACTS/$1.png" 2>/dev/null || true
}

# The docked tray icon: the child window inside trayer's "panel" once it is at least 8x8.
# Prints its id; fails after ~10 s.
wait_tray_icon() {
    local panel child geo w h
    for _ in $(seq 100); do
        panel=$(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -n1)
        if [ -n "$panel" ]; then
            for child in $(xwininfo -children -id "$panel" 2>/dev/null | awk '/^ +0x/{print $1}'); do
                geo=$(xwininfo -id "$child" 2>/dev/null) || continue
                w=$(awk '/Width:/{print $2}' <<<"$geo"); h=$(awk '/Height:/{print $2}' <<<"$geo")
                if [ "${w:-0}" -ge 8 ] && [ "${h:-0}" -ge 8 ]; then echo "$child"; return 0; fi
            done
        fi
        sleep 0.1
    done
    return 1
}

# click_window ID BUTTON [REPEAT]: click the middle of a window.
click_window() {
    local id=$1 button=$2 repeat=${3:-1} x y w h
    eval "$(xdotool getwindowgeometry --shell "$id")"
    x=$((X + WIDTH / 2)); y=$((Y + HEIGHT / 2))
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool click --repeat "$repeat" --delay 80 "$button"
}

# The program's popup menu: a visible override-redirect window of class "Sablo" taller
# than the tray icon.
wait_menu() {
    local info
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --class 'Sablo' 2>/dev/null); do
            info=$(xwininfo -id "$w" 2>/dev/null) || continue
            grep -q 'Override Redirect State: yes' <<<"$info" || continue
            [ "$(awk '/Height:/{print $2}' <<<"$info")" -gt 100 ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# quit_through_menu ICON: a single click on the icon shows the menu (kept as a screenshot);
# a click on its last item, "&Quitter", must end the program ($pid) with status 0.
quit_through_menu() {
    local menu
    click_window "$1" 1
    menu=$(wait_menu) || fail "no menu after a single click"
    shot menu
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    sleep 0.3
    xdotool mousemove $((X + 40)) $((Y + HEIGHT - 10)) click 1
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "still running after Quitter"; fi
    wait "$pid" || fail "exit status $?"
}

# choose_from_menu ICON KEY...: a single click on the icon shows the menu; the keys pick an
# item (its letter, or Down as often as needed and Return).
choose_from_menu() {
    local icon=$1
    shift
    click_window "$icon" 1
    wait_menu >/dev/null || fail "no menu after a single click"
    sleep 0.2
    xdotool key "$@"
}

# downs N: N times "Down" then "Return", for choose_from_menu and context menus.
downs() {
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    echo "${keys[@]}" Return
}

# save_new_note ICON TEXT: a double click on the icon opens a note window; TEXT is typed
# into it and saved with its first bitmap button (the disk).
save_new_note() {
    local note
    click_window "$1" 1 2
    note=$(wait_note 50) || fail "no note window after a double click"
    fill_and_save_note "$note" "$2"
}

# fill_and_save_note NOTE TEXT: TEXT typed into the note window NOTE, saved with the disk button.
fill_and_save_note() {
    client_geometry "$1" || fail "the note window went away"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
    sleep 0.2
    xdotool type --delay 20 "$2"
    xdotool mousemove $((X + 12)) $((Y + 10)) click 1
}

# close_note NOTE: Escape in the note window NOTE (a new one left empty, or one whose note is
# gone); it must close.
close_note() {
    client_geometry "$1" || fail "the note window went away"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
    sleep 0.2
    xdotool key Escape
    wait_gone "$1" || fail "Escape did not close the note window"
}

# wait_note_saved TEXT: true once the data file beside the program holds a note of that text.
wait_note_saved() {
    for _ in $(seq 50); do
        [ -f "$work/Sablo.dat" ] && "$bin/sablo-notes" list "$work/Sablo.dat" 2>/dev/null | grep -q $'\t'"$1"'$' && return 0
        sleep 0.1
    done
    return 1
}

# The number of icons docked in the tray (children of trayer's panel at least 8x8).
docked_icons() {
    local panel child geo n=0
    panel=$(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -n1)
    [ -n "$panel" ] || { echo 0; return; }
    for child in $(xwininfo -children -id "$panel" 2>/dev/null | awk '/^ +0x/{print $1}'); do
        geo=$(xwininfo -id "$child" 2>/dev/null) || continue
        [ "$(awk '/Map State:/{print $3}' <<<"$geo")" = IsViewable ] || continue
        if [ "$(awk '/Width:/{print $2}' <<<"$geo")" -ge 8 ] && [ "$(awk '/Height:/{print $2}' <<<"$geo")" -ge 8 ]; then
            n=$((n + 1))
        fi
    done
    echo "$n"
}

# under_wm: true when a window manager runs (frames, stacking and placement are its own).
under_wm() { [ -n "${XVFB_TRAY_WM_PID:-}" ]; }

# wait_window TITLE TENTHS: the id of a visible window titled TITLE exactly, waiting up to
# TENTHS tenths of a second.
wait_window() {
    local w
    for _ in $(seq "$2"); do
        for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# wait_no_window TITLE TENTHS: true once no visible window is titled TITLE, waiting up to
# TENTHS tenths of a second.
wait_no_window() {
    for _ in $(seq "$2"); do
        wait_window "$1" 1 >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# wait_gone ID: true once the window ID no longer shows, waiting up to 5 s.
wait_gone() {
    for _ in $(seq 50); do xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0; sleep 0.1; done
    return 1
}

# Visible windows of the program that are neither menus nor note windows: the dialogs.
dialogs() {
    local w info
    for w in $(xdotool search --onlyvisible --class 'Sablo' 2>/dev/null); do
        info=$(xwininfo -id "$w" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" && continue
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Note" ] && continue
        echo "$w"
    done
}

# wait_dialog NAME: a visible dialog of that title ("Sablo" for the name-day window, which has
# none), waiting up to 10 s.
wait_dialog() {
    local w
    for _ in $(seq 100); do
        for w in $(dialogs); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

wait_note() { wait_window Note "$1"; }               # wait_note TENTHS: the note window
wait_message_box() { wait_window Sablo "$1"; }       # wait_message_box TENTHS: its caption is "Sablo"

# client_geometry ID: sets X, Y (absolute place of the window's inside), WIDTH and HEIGHT.
# Unlike xdotool getwindowgeometry, right under a reparenting window manager too.
client_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    X=$(awk '/Absolute upper-left X:/{print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$info")
    WIDTH=$(awk '/Width:/{print $2}' <<<"$info")
    HEIGHT=$(awk '/Height:/{print $2}' <<<"$info")
}

# outer_geometry ID: prints "left,top,right,bottom" of the whole window, frame included
# (the frame's borders from _NET_FRAME_EXTENTS; none without a window manager).
outer_geometry() {
    local fl=0 fr=0 ft=0 fb=0 ext
    client_geometry "$1" || return 1
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '= .*' | tr -d '=,') || true
    [ -n "$ext" ] && read -r fl fr ft fb <<<"$ext"
    echo "$((X - fl)),$((Y - ft)),$((X + WIDTH + fr)),$((Y + HEIGHT + fb))"
}

# --- trays a test starts itself --------------------------------------------------------------
# shellcheck source=../../scripts/sni-tray.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/sni-tray.sh"
e2e_trayer_pid=""

# start_trayer: an XEmbed tray (trayer) started by the test; ended with the test.
start_trayer() {
    trayer --edge bottom --align right --widthtype request --height 32 \
           --transparent false --tint 0x606060 >"$work/trayer.log" 2>&1 &
    e2e_trayer_pid=$!
}

# start_sni_tray: a StatusNotifierItem watcher and host on the test's session bus; ended with the
# test. stop_sni_tray ends them, and ends the pair xvfb-tray.sh started too.
start_sni_tray() { sni_tray_start "$work"; }
stop_sni_tray() {
    [ -n "${sni_host_pid:-}${sni_watcher_pid:-}" ] || { sni_host_pid=${XVFB_TRAY_HOST_PID:-}; sni_watcher_pid=${XVFB_TRAY_WATCHER_PID:-}; }
    sni_tray_stop
}

# e2e_stop_program: ends the program started as $pid and waits for it (5 s, then SIGKILL), so
# that nothing it still writes on its way out lands in a folder being removed.
e2e_stop_program() {
    [ -n "${pid:-}" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    local state=""
    for _ in $(seq 50); do
        state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || break
        [ "$state" = Z ] && break
        sleep 0.1
    done
    [ -z "$state" ] || [ "$state" = Z ] || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

e2e_stop_trays() {
    [ -n "$e2e_trayer_pid" ] && kill "$e2e_trayer_pid" 2>/dev/null
    [ -n "${sni_host_pid:-}${sni_watcher_pid:-}" ] && sni_tray_stop
    return 0
}

# --- a StatusNotifierItem host, seen from the bus ----------------------------------------------
# sni_item PID: the bus name of the item process PID registered with the watcher; fails when none.
sni_item() {
    local name owner
    for name in $(sni_watcher_property RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"); do
        name=${name%%/*}
        owner=$(bus_call -d org.freedesktop.DBus -o /org/freedesktop/DBus \
                -m org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null | grep -oP 'uint32 \K[0-9]+')
        [ "$owner" = "$1" ] && { echo "$name"; return 0; }
    done
    return 1
}

# wait_sni_item PID TENTHS: the item's bus name once registered, waiting up to TENTHS tenths.
wait_sni_item() {
    for _ in $(seq "$2"); do sni_item "$1" && return 0; sleep 0.1; done
    return 1
}

# sni_get ITEM PROPERTY: a property of the item, as gdbus prints it.
sni_get() {
    bus_call -d "$1" -o /StatusNotifierItem \
        -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$2"
}

# sni_call ITEM METHOD: Activate, SecondaryActivate or ContextMenu at (0, 0).
sni_call() {
    bus_call -d "$1" -o /StatusNotifierItem -m "org.kde.StatusNotifierItem.$2" 0 0 >/dev/null
}

# sni_menu ITEM: the layout of the item's exported menu, as gdbus prints it.
sni_menu() {
    local path
    path=$(sni_get "$1" Menu | grep -o "'/[^']*'" | tr -d "'")
    bus_call -d "$1" -o "$path" -m com.canonical.dbusmenu.GetLayout 0 -- -1 '[]'
}

# sni_menu_click ITEM LABEL: a click on the menu item whose label begins with LABEL ("_" marks
# the mnemonic), as the host sends it.
sni_menu_click() {
    local path id
    path=$(sni_get "$1" Menu | grep -o "'/[^']*'" | tr -d "'")
    id=$(sni_menu "$1" | grep -oP "\(\d+, \{[^{}]*'label': <'\Q$2\E" | grep -oP '^\(\d+' | tr -d '(')
    [ -n "$id" ] || return 1
    bus_call -d "$1" -o "$path" -m com.canonical.dbusmenu.Event "$id" clicked '<0>' 0 >/dev/null
}

# sni_host_icon: sets X and Y to the middle of the item the host draws at the end of its bar
# (the only item there).
sni_host_icon() {
    local bar
    bar=$(xdotool search --onlyvisible --pid "${sni_host_pid:-$XVFB_TRAY_HOST_PID}" 2>/dev/null | head -n1) || return 1
    [ -n "$bar" ] || return 1
    client_geometry "$bar" || return 1
    X=$((X + WIDTH - HEIGHT / 2)); Y=$((Y + HEIGHT / 2))
}
