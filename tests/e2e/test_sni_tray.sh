#!/bin/bash
# On a StatusNotifierItem host (a watcher and a host on a private session bus, as KDE Plasma or
# GNOME with the AppIndicator extension): the item exports the main menu, whose items run their
# commands, and the host shows it on a right click; the middle click (SecondaryActivate) makes a
# note; a click (Activate) shows the menu; the tip names these gestures. Idle with the animation
# off the item sends no NewIcon for 20 s, with it on one a frame. The watcher and the host
# killed and started again, the item registers again and still answers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
E2E_TRAY=sni
e2e_begin sni_tray "$0" "$@"

# start_sablo ANIMATION: Sablo with the icon animation on (1) or off (0); sets pid and item.
start_sablo() {
    mkdir -p "$XDG_CONFIG_HOME/sablo"
    printf '[Aspect]\nIconeAnimee=%s\n' "$1" > "$XDG_CONFIG_HOME/sablo/Sablo.ini"
    "$work/Sablo" 2>>"$work/stderr" &
    pid=$!
    item=$(wait_sni_item "$pid" 100) || fail "the item did not register with the watcher"
}

# new_icons SECONDS: how many NewIcon signals the item sends in that time.
new_icons() {
    timeout "$1" dbus-monitor --session \
        "type='signal',sender='$item',interface='org.kde.StatusNotifierItem',member='NewIcon'" 2>/dev/null \
        | grep -c 'member=NewIcon' || true
}

# quit_through_host_menu: the menu's "&Quitter", clicked as the host sends it, ends Sablo with 0.
quit_through_host_menu() {
    sni_menu_click "$item" "_Quitter" || fail "no \"_Quitter\" in the menu: $(sni_menu "$item")"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "still running after Quitter"
    wait "$pid" || fail "exit status $?"
}

# --- the animation: one NewIcon a frame (0.75 s) ---
start_sablo 1
frames=$(new_icons 6)
[ "$frames" -ge 6 ] && [ "$frames" -le 9 ] || fail "$frames NewIcon in 6 s with the animation on (one per 0.75 s frame)"
quit_through_host_menu

# --- animation off ---
start_sablo 0
menu_path=$(sni_get "$item" Menu)
grep -q "'/NO_DBUSMENU'" <<<"$menu_path" && fail "the item exports no menu: $menu_path"
layout=$(sni_menu "$item") || fail "the menu cannot be read: $menu_path"
for label in "Créer une _Note" "_Liste des Notes" "_Voir toutes les Notes" "_Imprimer toutes les notes" \
             "_Rechercher dans les notes" "Calculatrice tou_jours visible" "Convertisseur _€ toujours visible" \
             "_Calendrier (jours fériés en gras)" "_Fête du jour" "Site Web de _Sablo" \
             "Copier le nom de votre _email" "Copier le nom de votre site _Web" "_Aide" "_Propriétés" \
             "Mettre Sablo en _Pause" "_Quitter"; do
    grep -qF "'label': <'$label" <<<"$layout" || fail "the menu lacks \"$label\": $layout"
done
tip=$(sni_get "$item" ToolTip)
grep -q 'clic-milieu' <<<"$tip" || fail "the tip does not name the middle click: $tip"
grep -q 'dblClic' <<<"$tip" && fail "the tip names a double click: $tip"

# Idle: no NewIcon at all, once the first tick has put the fixed icon in place of the start one.
sleep 2
idle=$(new_icons 20)
[ "$idle" = 0 ] || fail "$idle NewIcon in 20 s idle with the animation off"

# A menu item, as the host sends its click: the list, which says there is no note.
sni_menu_click "$item" "_Liste des Notes" || fail "no \"_Liste des Notes\" in the menu"
box=$(wait_message_box 50) || fail "the menu's \"Liste des Notes\" showed nothing"
shot list_from_menu
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
wait_no_window Sablo 30 || fail "the message box did not close"

# The right click on the icon the host draws: the host shows the menu; its first item makes a note.
sni_host_icon || fail "the host's bar is not on screen"
xdotool mousemove "$X" "$Y" click 3
hostmenu=""
for _ in $(seq 50); do
    for w in $(xdotool search --onlyvisible --pid "$XVFB_TRAY_HOST_PID" 2>/dev/null); do
        [ "$(xwininfo -id "$w" 2>/dev/null | awk '/Height:/{print $2}')" -gt 200 ] && hostmenu=$w
    done
    [ -n "$hostmenu" ] && break; sleep 0.1
done
[ -n "$hostmenu" ] || fail "the host showed no menu on a right click"
shot host_menu
client_geometry "$hostmenu"
sleep 0.3
xdotool mousemove $((X + 60)) $((Y + 16)) click 1
note=$(wait_note 50) || fail "the host menu's first item opened no note"
close_note "$note"

# The middle click (SecondaryActivate) makes a note. Saved with the alarm of now, it rings at once.
sni_call "$item" SecondaryActivate
note=$(wait_note 50) || fail "SecondaryActivate opened no note"
fill_and_save_note "$note" "Clic du milieu"
wait_note_saved "Clic du milieu" || fail "the note of the middle click was not saved"
wait_gone "$note" || fail "the note window did not close after Save"
due=$(wait_note 100) || fail "the note did not ring"
key=$("$bin/sablo-notes" list "$work/Sablo.dat" | awk -F'\t' '$NF == "Clic du milieu" {print $1}')
"$bin/sablo-notes" delete "$work/Sablo.dat" "$key" || fail "the note could not be deleted"
close_note "$due"

# The click (Activate) shows the menu after the double-click time.
sni_call "$item" Activate
menu=$(wait_menu) || fail "Activate showed no menu"
shot activate_menu
xdotool key Escape
wait_gone "$menu" || fail "the menu did not close"

# The watcher and the host end and start again: the item registers again by itself.
stop_sni_tray
sleep 1
start_sni_tray || fail "the tray did not start again"
item=$(wait_sni_item "$pid" 100) || fail "the item did not register with the new watcher"
shot registered_again
sni_call "$item" SecondaryActivate
note=$(wait_note 50) || fail "SecondaryActivate opened no note after the restart"
sleep 1
[ "$(xdotool search --onlyvisible --name '^Note$' | wc -l)" = 1 ] || fail "more than one note window after the restart"
close_note "$note"

quit_through_host_menu
echo "PASS: menu over D-Bus and on the host's right click, middle click, no NewIcon idle, registered again"
