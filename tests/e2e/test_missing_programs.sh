#!/bin/bash
# On a desktop without a web browser or a calculator (none on the PATH, no xdg-open), Help,
# "Site Web de Sablo" and the calculator each say what is missing in one message box; without
# its page beside the program, Help says that the page is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin missing_programs "$0" "$@"

# tell NAME KEY: the menu item of KEY shows one message box captioned "Sablo" (what it says is
# checked by the window tests, on the fake platform); Return closes it, and no second box
# follows.
tell() {
    local name=$1 key=$2 box
    choose_from_menu "$icon" "$key"
    box=$(wait_message_box 50) || fail "$name: no message"
    shot "$name"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_gone "$box" || fail "$name: Return did not close the message"
    if wait_message_box 10 >/dev/null; then fail "$name: a second message came"; fi
}

mkdir -m 755 "$work/path"   # no program at all
run() {
    env -u BROWSER -u DEFAULT_BROWSER PATH="$work/path" "$work/Sablo" 2>>"$work/stderr" &
    pid=$!
    icon=$(wait_tray_icon) || fail "the tray icon did not dock"
}

run
tell help-page-missing a
cp "$bin/Sablo.html" "$work/"
tell help-no-browser a
tell web-no-browser s
tell no-calculator j
quit_through_menu "$icon"

# In English (the English module beside the program), the same, in its words.
cp "$bin/en/res.dll" "$work/res.dll"
run
tell help-no-browser-en h
tell no-calculator-en a
quit_through_menu "$icon"
echo "PASS: no browser, no calculator, no help page: each says so once"
