#!/bin/bash
# Installs what building, running and testing Sablo needs on Debian 12 (only what is missing).
# The tests also need: lintian and devscripts (hardening-check) for the package; a session bus,
# gdbus and a StatusNotifierItem watcher and host for the tray tests; the accessibility bus
# (at-spi2-core) and python3-pyatspi for the screen-reader test; Radicale, python3-caldav and
# gnome-keyring (a Secret Service on a private bus) for the calendar sync tests.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libicu-dev libqt6svg6-dev qt6-translations-l10n qt6-qpa-plugins
  libcanberra-dev libx11-dev libical-dev libsecret-1-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth trayer xdotool xclip x11-utils imagemagick poppler-utils openbox inotify-tools
  fonts-dejavu-core alsa-utils libasound2-plugins
  dpkg-dev file desktop-file-utils appstream groff-base lintian devscripts
  dbus libglib2.0-bin haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  python3-icalendar python3-dateutil faketime tzdata
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  radicale python3-caldav gnome-keyring openssl
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
