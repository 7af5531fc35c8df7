#!/bin/bash
# The platform checks that need a real X server with a tray (they skip offscreen):
# mouse movement over the docked icon, calculator windows found by their title, the started calculator kept on top.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$("$here/../../scripts/xvfb-tray.sh" "$bin/../tests/gui_tests" --gtest_filter='QtPlatformX11.*' 2>&1) || {
    echo "$out"; exit 1; }
echo "$out" | grep -E '^\[  (PASSED|SKIPPED|FAILED)'
if grep -q '^\[  SKIPPED' <<<"$out"; then echo "FAIL: skipped under a real X server"; exit 1; fi
grep -q '^\[  PASSED  \] 3 tests' <<<"$out" || { echo "FAIL: expected 3 tests to pass"; exit 1; }
