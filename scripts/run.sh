#!/bin/bash
# Fresh Debian 12: installs what is missing, builds, starts Sablo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${SABLO_BUILD_DIR:-$top/build}/bin/Sablo" "$@"
