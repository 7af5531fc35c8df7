#!/bin/bash
# Idle CPU time of Sablo over N seconds (default 60) under Xvfb with a tray, next to an
# empty Qt tray program with a 750 ms and a 5 s timer, in the same run. Icon animation on and off.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SABLO_BUILD_DIR:-$top/build}
seconds=${1:-60}
# SABLO_IDLE_TRAY=sni or none measures on a StatusNotifierItem host or with no tray at all.
if [ -z "${XVFB_TRAY_KIND:-}" ]; then exec "$top/scripts/xvfb-tray.sh" --tray "${SABLO_IDLE_TRAY:-xembed}" bash "$0" "$@"; fi
work=$(mktemp -d); pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }   # user + system, in clock ticks
hz=$(getconf CLK_TCK)
for anim in 0 1; do
    mkdir -p "$work/$anim/config/sablo"
    cp "$build/bin/Sablo" "$work/$anim/Sablo"
    printf '[Aspect]\nIconeAnimee=%s\n[Son]\nSonnerieHeure=0\n' "$anim" > "$work/$anim/config/sablo/Sablo.ini"
    XDG_CONFIG_HOME="$work/$anim/config" "$work/$anim/Sablo" 2>/dev/null &
    pids+=($!)
done
"$build/bench/idle_baseline" 2>/dev/null & pids+=($!)
sleep 5
declare -a before
for i in 0 1 2; do before[$i]=$(cpu "${pids[$i]}"); done
sleep "$seconds"
names=("Sablo, animation off" "Sablo, animation on" "empty Qt tray program")
for i in 0 1 2; do
    used=$(( $(cpu "${pids[$i]}") - before[$i] ))
    echo "${names[$i]}: $(( used * 1000 / hz )) ms CPU in ${seconds} s"
done
