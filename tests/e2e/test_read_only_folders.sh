#!/bin/bash
# The real program in a folder it cannot write, with a settings folder it cannot make (a
# read-only home): the start says so in a message box before the icon is used; a note then
# saved shows the disk message and stays open with its text; nothing is written anywhere.
# As root the folders' modes are not enforced: the program then runs as the user "nobody".
# In French, then in English (the module beside the program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin read_only_folders "$0" "$@"

as_user=()
if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null \
        || { echo "SKIP: running as root without a user 'nobody' to run as"; exit 77; }
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
# A home holding nothing and writable by nobody but its runtime folder.
chmod 755 "$work"
[ ${#as_user[@]} -eq 0 ] || chown nobody "$XDG_RUNTIME_DIR"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
trap 'kill "$pid" 2>/dev/null || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

for lang in fr en; do
    if [ "$lang" = en ]; then
        chmod u+w "$work"
        cp "$bin/en/res.dll" "$work/res.dll"
    fi
    chmod 555 "$work" "$HOME"
    mkdir -p "$ARTEFACTS"
    "${as_user[@]}" "$work/Sablo" 2>"$ARTEFACTS/stderr-$lang" &
    pid=$!
    box=$(wait_message_box 100) || fail "$lang: nothing said at start about the folders"
    sleep 0.3
    shot "$lang-start"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
    wait_gone "$box" || fail "$lang: the start message did not close"
    icon=$(wait_tray_icon) || fail "$lang: the tray icon did not dock"

    # A note typed and saved: the disk message, over the note window that keeps its text.
    save_new_note "$icon" "Rappel"
    box=$(wait_message_box 50) || fail "$lang: Save said nothing"
    sleep 0.3
    shot "$lang-save"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
    wait_gone "$box" || fail "$lang: the save message did not close"
    note=$(wait_note 20) || fail "$lang: the note window closed: its text is lost"
    xdotool windowactivate --sync "$note" key Escape 2>/dev/null || xdotool key Escape
    wait_no_window Note 50 || fail "$lang: Escape did not close the note"

    quit_through_menu "$icon"
    [ -z "$(ls -A "$HOME")" ] || fail "$lang: something was written in the read-only home: $(ls -A "$HOME")"
    [ ! -e "$work/Sablo.dat" ] || fail "$lang: a data file appeared in the read-only folder"
done
echo "PASS: read-only folders named at start and at Save, in French and in English"
