#!/bin/bash
# planted-includes.sh SRC_DIR QTCORE_INCLUDE_DIR QTNETWORK_INCLUDE_DIR
# The boundary check must catch each planted fault on its own, in a copy of the tree.
set -euo pipefail
src=$1 qtcore=$2 qtnetwork=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
plants=(
  'notes/NotesMap.cpp|#include <QtWidgets/QLabel>|not a QtCore header'
  'core/Globals.cpp|#include <QLabel>|not a QtCore header'
  'notes/NotesMap.cpp|#include <QNetworkReply>|not a QtCore header'
  'sync/DavClient.cpp|#include <QtWidgets/QLabel>|not a QtCore header'
  'sync/DavClient.cpp|#include <QPushButton>|not a QtCore header'
  'notes/NotesMap.h|#include "sync/DavClient.h"|not below it'
  'settings/SettingsStore.h|#include <QtGui/QColor>|not a QtCore header'
  'alarm/AlarmWatch.cpp|#include "gui/note/CNote.h"|windows or a platform implementation'
  'notes/NotesMap.h|#include "alarm/Chime.h"|not below it'
  'gui/print/Printing.cpp|#include "gui/app/CSabloDlg.h"|not below it'
)
status=0
for plant in "${plants[@]}"; do
  IFS='|' read -r file line expected <<<"$plant"
  rm -rf "$work/src"; cp -r "$src" "$work/src"
  echo "$line" >> "$work/src/$file"
  if out=$("$here/check-boundary.sh" "$work/src" "$qtcore" "$qtnetwork"); then
    echo "not caught: $line in $file"; status=1
  elif ! grep -q "^$file:.*$expected" <<<"$out"; then
    echo "caught for another reason: $line in $file:"; echo "$out"; status=1
  fi
done
"$here/check-boundary.sh" "$src" "$qtcore" "$qtnetwork" >/dev/null || { echo "the tree itself fails the check"; status=1; }
exit $status
