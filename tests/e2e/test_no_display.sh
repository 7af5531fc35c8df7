#!/bin/bash
# Started without a display, Sablo says so in one line on standard error (no word of the
# source tree: an installed program says it too) and ends with status 69, making no file;
# "/Embedding" and "-Automation" end at once with status 0; --help and --version print and end
# with status 0; all without a display and without making any file.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir "$work/prog" "$work/home"
cp "$bin/Sablo" "$work/prog/Sablo"

run() {   # run [VAR=value...] -- ARGS: the program with no display at all
    local vars=()
    while [ "$1" != -- ]; do vars+=("$1"); shift; done; shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR= \
        "${vars[@]}" timeout 10 "$work/prog/Sablo" "$@" >"$work/out" 2>"$work/err"
}

for vars in "" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland"; do
    set +e; run $vars --; rc=$?; set -e
    [ "$rc" = 69 ] || fail "[$vars] status $rc, not 69: $(cat "$work/err")"
    [ "$(wc -l < "$work/err")" = 1 ] || fail "[$vars] not one line: $(cat "$work/err")"
    grep -q 'needs a desktop session' "$work/err" || fail "[$vars] message: $(cat "$work/err")"
    # Said to an installed program's user too: nothing of the source tree.
    grep -q 'scripts/\|build/' "$work/err" && fail "[$vars] the message names the source tree: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "[$vars] wrote on standard output"
done

for arg in /Embedding -Automation -embedding /AUTOMATION; do
    set +e; run -- "$arg"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "$arg: status $rc: $(cat "$work/err")"
    [ ! -s "$work/err" ] && [ ! -s "$work/out" ] || fail "$arg: said something: $(cat "$work/err")"
done

# --help and --version print on standard output and end with 0, with no display either.
for arg in --help -h --version; do
    set +e; run -- "$arg"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "$arg: status $rc: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$arg: said something on standard error: $(cat "$work/err")"
    case $arg in
    --version) grep -qx 'Sablo [0-9][0-9.]*' "$work/out" || fail "--version: $(cat "$work/out")" ;;
    *) grep -q '^usage: Sablo' "$work/out" && grep -q '^Exit status' "$work/out" || fail "$arg: $(cat "$work/out")" ;;
    esac
done

[ -z "$(ls -A "$work/home")" ] || fail "files were made: $(cd "$work/home" && find .)"
[ "$(ls -A "$work/prog")" = Sablo ] || fail "files beside the program: $(ls -A "$work/prog")"
echo "PASS: no display: one line, status 69, no file; automation words end at once; --help and --version"
