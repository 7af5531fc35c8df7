# StatusNotifierItem tray on a private session bus: sourced by xvfb-tray.sh and the e2e library.
# A watcher (status-notifier-watcher) holds org.kde.StatusNotifierWatcher on the bus; a host
# (gtk-sni-tray-standalone, a bar at the bottom of the screen) registers with it and draws the
# items, as KDE Plasma or GNOME with the AppIndicator extension do.
# Needs: dbus-daemon, haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils, gdbus.
# shellcheck shell=bash

# sni_bus_start DIR: a session bus of its own, listening in DIR; exports DBUS_SESSION_BUS_ADDRESS
# and sets sni_bus_pid.
sni_bus_start() {
    local socket=$1/bus
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$socket" >"$1/dbus.log" 2>&1 8>&- &
    sni_bus_pid=$!
    for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
    [ -S "$socket" ] || { echo "sni-tray: the session bus did not start" >&2; cat "$1/dbus.log" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket"
}

# bus_call ARGS: a method call on the session bus, the answer as gdbus prints it (texts in UTF-8
# whatever the locale).
bus_call() { LC_ALL=C.UTF-8 gdbus call --session --timeout 2 "$@"; }

# sni_watcher_property NAME: a property of the watcher, as gdbus prints it ("(<true>,)").
sni_watcher_property() {
    bus_call -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
        -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}

# sni_tray_start LOG_DIR: the watcher, then the host once the watcher answers; sets
# sni_watcher_pid and sni_host_pid; fails when the host is not registered within 15 s.
sni_tray_start() {
    local dir=$1
    status-notifier-watcher >>"$dir/sni-watcher.log" 2>&1 8>&- &
    sni_watcher_pid=$!
    for _ in $(seq 150); do
        sni_watcher_property IsStatusNotifierHostRegistered >/dev/null && break
        kill -0 "$sni_watcher_pid" 2>/dev/null || break; sleep 0.1
    done
    # No accessibility bus on this private bus, unless the caller reads the host's menu as a
    # screen reader does (SNI_HOST_ACCESSIBLE=1).
    local bridge=(NO_AT_BRIDGE=1)
    [ -n "${SNI_HOST_ACCESSIBLE:-}" ] && bridge=()
    env "${bridge[@]}" gtk-sni-tray-standalone --bottom --end >>"$dir/sni-host.log" 2>&1 8>&- &
    sni_host_pid=$!
    for _ in $(seq 150); do
        [ "$(sni_watcher_property IsStatusNotifierHostRegistered)" = "(<true>,)" ] && return 0
        kill -0 "$sni_host_pid" 2>/dev/null || break; sleep 0.1
    done
    echo "sni-tray: no StatusNotifierItem host registered" >&2
    cat "$dir/sni-watcher.log" "$dir/sni-host.log" >&2
    return 1
}

# sni_tray_stop: ends the host and the watcher that sni_tray_start started.
sni_tray_stop() {
    local p
    for p in ${sni_host_pid:-} ${sni_watcher_pid:-}; do
        kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true
    done
    sni_host_pid=""; sni_watcher_pid=""
}
