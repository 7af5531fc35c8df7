#!/bin/bash
# Runs a command beside the desktop's keyring: gnome-keyring's Secret Service on a private
# session bus, its files in a temporary home that is removed afterwards. The command sees
# SABLO_TEST_KEYRING=1. Exit 77 where gnome-keyring or dbus-run-session is missing.
#   with-keyring.sh COMMAND [ARG...]
set -euo pipefail
if ! command -v gnome-keyring-daemon >/dev/null || ! command -v dbus-run-session >/dev/null; then
  echo "gnome-keyring or dbus-run-session is not installed: skipped"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run SABLO_TEST_KEYRING=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
status=0
# The daemon started here makes the login keyring, unlocked with that word; it ends with the
# bus. Its output goes to a file: a daemon holding ours would keep the caller waiting.
dbus-run-session -- bash -c 'printf unlock | gnome-keyring-daemon --unlock --components=secrets \
                               >"$HOME/keyring.log" 2>&1 || { cat "$HOME/keyring.log"; exit 1; }
                             "$@"' keyring "$@" || status=$?
exit "$status"
