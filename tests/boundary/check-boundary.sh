#!/bin/bash
# check-boundary.sh SRC_DIR QTCORE_INCLUDE_DIR QTNETWORK_INCLUDE_DIR
# Fails (status 1, one line per fault) when
#  - a logic file (anything under SRC_DIR but gui/, platform/qt/, platform/fake/ and main.cpp)
#    includes a Qt header that is not QtCore's (the calendar sync, sync/, may also include
#    QtNetwork's), or a file of gui/, platform/qt/ or platform/fake/;
#  - a file includes one of a folder above its own (the order below), or of a sibling folder.
set -uo pipefail
usage="usage: check-boundary.sh SRC_DIR QTCORE_INCLUDE_DIR QTNETWORK_INCLUDE_DIR"
src=${1:?$usage}
qtcore=${2:?$usage}
qtnetwork=${3:?$usage}
[[ -d $src && -d $qtcore && -d $qtnetwork ]] || { echo "check-boundary: no such folder: $src, $qtcore or $qtnetwork" >&2; exit 2; }

# Lowest first. A folder may include its own files and those of lower ranks only.
declare -A rank=(
  [platform]=0 [res]=1 [core]=2 [settings]=3 [notes]=4
  [alarm]=5 [print]=5 [browse]=5 [accessories]=5 [ical]=5
  [sync]=6
  [platform/fake]=7
  [gui/widgets]=10 [platform/qt]=11 [gui/print]=12 [gui/note]=13
  [gui/nameday]=14 [gui/calendar]=14 [gui/pause]=14 [gui/converter]=14 [gui/search]=14
  [gui/noteslist]=15 [gui/properties]=15
  [gui/app]=16 [main.cpp]=17
)
folderOf() {   # sets 'folder' to the folder a path under src/ belongs to, as named in the table
  local p=$1 rest
  case $p in
    main.cpp) folder=main.cpp ;;
    gui/*/*|platform/*/*) rest=${p#*/}; folder="${p%%/*}/${rest%%/*}" ;;
    */*) folder=${p%%/*} ;;
    *) folder=. ;;
  esac
}
isLogic() { case $1 in gui/*|platform/qt/*|platform/fake/*|main.cpp) return 1 ;; esac; return 0; }

faults=0
fault() { echo "$1"; faults=$((faults + 1)); }
cd "$src" || exit 2
while IFS= read -r -d '' file; do
  file=${file#./}
  folderOf "$file"; own=$folder
  [[ -n ${rank[$own]+x} ]] || { fault "$file: folder '$own' has no place in the layer order"; continue; }
  while IFS=: read -r line text; do
    [[ $text =~ include[[:space:]]*([<\"])([^>\"]+) ]] || continue
    header=${BASH_REMATCH[2]}
    if [[ ${BASH_REMATCH[1]} == '"' ]]; then
      [[ -e $header ]] || continue       # a header beside the file, not a project path
      folderOf "$header"; other=$folder
      if isLogic "$file" && ! isLogic "$header"; then
        fault "$file:$line: logic includes \"$header\" (windows or a platform implementation)"
      elif [[ $other != "$own" ]] && { [[ -z ${rank[$other]+x} ]] || (( rank[$other] >= rank[$own] )); }; then
        fault "$file:$line: $own includes \"$header\" of $other, which is not below it"
      fi
    elif isLogic "$file" && [[ $header =~ ^Q ]]; then
      # <QtCore/QString>, <QString>: fine when QtCore has it.
      base=${header#QtCore/}
      if [[ $own == sync ]]; then
        netbase=${header#QtNetwork/}
        if [[ ( $header != */* || $header == QtNetwork/* ) && -e $qtnetwork/$netbase ]]; then
          continue
        fi
      fi
      if [[ $header == */* && $header != QtCore/* ]] || [[ ! -e $qtcore/$base ]]; then
        fault "$file:$line: logic includes <$header>, which is not a QtCore header"
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if (( faults )); then echo "check-boundary: $faults fault(s)"; exit 1; fi
echo "check-boundary: every include goes downwards; logic uses QtCore only"
