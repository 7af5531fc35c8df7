#!/bin/bash
# check-entries.sh PACKAGING_DIR: the desktop entry passes desktop-file-validate, the AppStream
# metadata passes appstreamcli validate, the manual pages format without a warning, and they
# name the same application. Status 77 (skipped) when Debian's tools are not installed.
set -euo pipefail
dir=${1:?usage: check-entries.sh PACKAGING_DIR}
id=fr.vantor.Sablo
for tool in desktop-file-validate appstreamcli groff; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done
status=0
# Hints too: a menu entry without a main category ends up in a catch-all section.
if ! out=$(desktop-file-validate "$dir/$id.desktop" 2>&1) || [ -n "$out" ]; then
    echo "FAIL: desktop-file-validate: $out"; status=1
fi
appstreamcli validate --no-net --explain "$dir/$id.metainfo.xml" || { echo "FAIL: appstreamcli validate"; status=1; }
for page in Sablo.1 sablo-notes.1; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$dir/$page" 2>&1)
    [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; status=1; }
done
grep -qx "Categories=Utility;Clock;" "$dir/$id.desktop" || { echo "FAIL: categories"; status=1; }
grep -qx "Icon=$id" "$dir/$id.desktop" || { echo "FAIL: the icon is not $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dir/$id.metainfo.xml" \
    || { echo "FAIL: the metadata does not launch $id.desktop"; status=1; }
exit $status
