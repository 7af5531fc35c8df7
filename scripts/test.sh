#!/bin/bash
# Fresh Debian 12: installs what is missing, builds, runs every test (unit, gui, e2e).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SABLO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/setup-test-env.sh"
"$top/scripts/build.sh"
cd "$build"
export TZ=Europe/Paris QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" "$@"
# The end-to-end tests once more under a window manager (frames, placement, focus), as on
# a desktop; those that always run under it (label wm) ran so in the first pass.
SABLO_E2E_WM=openbox ctest --output-on-failure -j "$(nproc)" -L e2e -LE wm "$@"
