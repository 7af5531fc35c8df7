#!/bin/bash
# The Debian package, made with cpack from the build folder (no rebuild) and unpacked into a
# temporary root: its layout and dependencies; the unpacked program, started under Xvfb with
# a tray, is an installed Sablo: a note saved from its window goes to $XDG_DATA_HOME/sablo/
# and nothing is written beside the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
e2e_begin package "$0" "$@"
build=$(cd "$bin/.." && pwd)

# The package holds "Fériés.dat": the archive library needs a UTF-8 locale to name it.
LC_ALL=C.UTF-8 cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/sablo_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no sablo_*.deb: $(ls "$work/pkg")"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6network6 libcanberra0 libx11-6 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# apt would install it here (every dependency resolves).
if command -v apt-get >/dev/null; then
    apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot install $deb"; }
    grep -q '^Inst sablo' "$work/apt.log" || fail "apt-get would not install sablo: $(cat "$work/apt.log")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/Sablo usr/bin/sablo-notes \
         usr/share/sablo/res.dll usr/share/sablo/Fetes.dat "usr/share/sablo/Fériés.dat" \
         usr/share/sablo/Sablo.html usr/share/sablo/Alarme.wav usr/share/sablo/Carillon.wav \
         usr/share/applications/fr.vantor.Sablo.desktop \
         usr/share/icons/hicolor/scalable/apps/fr.vantor.Sablo.svg \
         usr/share/metainfo/fr.vantor.Sablo.metainfo.xml \
         usr/share/man/man1/Sablo.1.gz usr/share/man/man1/sablo-notes.1.gz \
         usr/share/doc/sablo/copyright usr/share/doc/sablo/changelog.Debian.gz; do
    [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# Each file once: the English names of the sounds are links to the French ones.
[ "$(readlink "$root/usr/share/sablo/Alarm.wav")" = Alarme.wav ] || fail "Alarm.wav is not a link to Alarme.wav"
[ "$(readlink "$root/usr/share/sablo/Chime.wav")" = Carillon.wav ] || fail "Chime.wav is not a link to Carillon.wav"
twins=$(cd "$root" && find . -type f -exec md5sum {} + | sort | uniq -w32 --all-repeated=separate)
[ -z "$twins" ] || fail "files shipped twice: $twins"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+\.[^<>@ ]+>$' <<<"$maintainer" && ! grep -q localhost <<<"$maintainer" \
    || fail "maintainer: $maintainer"
# Compressed as Debian ships them: no name, no time stamp.
for gz in usr/share/man/man1/Sablo.1.gz usr/share/man/man1/sablo-notes.1.gz usr/share/doc/sablo/changelog.Debian.gz; do
    [ "$(od -An -tu4 -j4 -N4 "$root/$gz" | tr -d ' ')" = 0 ] || fail "$gz carries a time stamp"
    gzip -t "$root/$gz" || fail "$gz is not a gzip file"
done
zcat "$root/usr/share/doc/sablo/changelog.Debian.gz" | head -n1 | grep -q "^sablo ($(dpkg-deb -f "$deb" Version)) " \
    || fail "the change log does not name version $(dpkg-deb -f "$deb" Version)"

# Debian's checks: no error and no warning.
if command -v lintian >/dev/null; then
    mkdir -p "$ARTEFACTS"
    LC_ALL=C.UTF-8 lintian --no-cfg --display-level '>=warning' "$deb" >"$ARTEFACTS/lintian.txt" 2>&1 || true
    grep -E '^[EW]: ' "$ARTEFACTS/lintian.txt" && fail "lintian: $(cat "$ARTEFACTS/lintian.txt")"
fi
if command -v hardening-check >/dev/null; then
    for exe in usr/bin/Sablo usr/bin/sablo-notes; do
        # Control-flow protection is not among Debian 12's default flags.
        LC_ALL=C.UTF-8 hardening-check --nocfprotection "$root/$exe" >"$work/hardening.txt" || fail "hardening of /$exe: $(cat "$work/hardening.txt")"
    done
fi
# Start at login is the user's choice (the properties): the package starts nothing by itself.
[ ! -e "$root/etc/xdg/autostart" ] || fail "the package installs a start-at-login entry: $(ls -R "$root/etc/xdg/autostart")"
# An upgrade from 2.0-1, which installed the start-at-login entry for every account as a
# conffile, removes that entry; a removal without purge leaves nothing that starts at login.
# dpkg runs in a private root and database (its scripts without chroot: no root needed).
old=$work/old
mkdir -p "$old/DEBIAN" "$old/etc/xdg/autostart"
printf '[Desktop Entry]\nType=Application\nName=Sablo\nExec=Sablo\n' >"$old/etc/xdg/autostart/fr.vantor.Sablo.desktop"
echo /etc/xdg/autostart/fr.vantor.Sablo.desktop >"$old/DEBIAN/conffiles"
printf 'Package: sablo\nVersion: 2.0-1\nArchitecture: %s\nMaintainer: %s\nDescription: reminder notes\n' \
    "$(dpkg-deb -f "$deb" Architecture)" "$maintainer" >"$old/DEBIAN/control"
dpkg-deb --root-owner-group -b "$old" "$work/old.deb" >/dev/null || fail "the 2.0-1 package could not be made"
sys=$work/sys
mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
touch "$sys/var/lib/dpkg/status"
dpkg_sys() {
    dpkg --root="$sys" --force-not-root --force-script-chrootless --force-depends \
        --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_sys -i "$work/old.deb"
[ -f "$sys/etc/xdg/autostart/fr.vantor.Sablo.desktop" ] || fail "the 2.0-1 package did not install its entry"
dpkg_sys -i "$deb"
[ ! -e "$sys/etc/xdg/autostart/fr.vantor.Sablo.desktop" ] || fail "the upgrade left the start-at-login entry of 2.0-1"
dpkg-query --admindir="$sys/var/lib/dpkg" -W -f='${Conffiles}' sablo | grep -q autostart \
    && fail "dpkg still lists the entry of 2.0-1 as the package's"
[ -x "$sys/usr/bin/Sablo" ] || fail "the upgrade did not install the program"
dpkg_sys -r sablo
[ -z "$(find "$sys/etc" "$sys/usr" -type f 2>/dev/null)" ] || fail "a removal left files: $(find "$sys/etc" "$sys/usr" -type f)"

cmp -s "$root/usr/share/sablo/res.dll" "$bin/en/res.dll" || fail "res.dll is not the English module"
# Into a file: grep -q on a pipe may end before the help is written, which pipefail calls a failure.
"$root/usr/bin/sablo-notes" --help >"$work/help.txt" || fail "sablo-notes --help failed"
grep -q '^Exit status' "$work/help.txt" || fail "sablo-notes --help is not complete"
(cd "$root" && find . | sort) > "$work/before"

export XDG_DATA_HOME="$work/data"
"$root/usr/bin/Sablo" 2>"$work/stderr" &
pid=$!
icon=$(wait_tray_icon) || fail "the tray icon did not dock"
[ -d "$XDG_DATA_HOME/sablo" ] || fail "no data folder at start"
[ "$(stat -c %a "$XDG_DATA_HOME/sablo")" = 700 ] || fail "the data folder is not the user's only"
save_new_note "$icon" "Rappel du dentiste"
data=$XDG_DATA_HOME/sablo/Sablo.dat
for _ in $(seq 50); do [ -f "$data" ] && break; sleep 0.1; done
[ -f "$data" ] || fail "saving did not write $data"
listing=$("$root/usr/bin/sablo-notes" list "$data") || fail "sablo-notes could not read the file"
grep -q $'\tRappel du dentiste$' <<<"$listing" || fail "the note is not in the file: $listing"
shot saved

quit_through_menu "$icon"
(cd "$root" && find . | sort) > "$work/after"
diff "$work/before" "$work/after" >&2 || fail "files were written inside the installed tree"
echo "PASS: package layout and dependencies; installed program keeps its notes in \$XDG_DATA_HOME/sablo"
