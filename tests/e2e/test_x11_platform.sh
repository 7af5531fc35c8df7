#!/bin/bash
# The platform checks that need a real X server with a tray (they skip offscreen):
# mouse movement over the docked icon, calculator windows found by their title, the started
# calculator kept on top; and the platform contract (fake and Qt alike) on X11, where the
# clipboard is shared with other programs and modal loops are real windows.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
filter='QtPlatformX11.*:*PlatformContract*'
expected=$("$bin/../tests/gui_tests" --gtest_list_tests --gtest_filter="$filter" | grep -c '^  ')
out=$("$here/../../scripts/xvfb-tray.sh" "$bin/../tests/gui_tests" --gtest_filter="$filter" 2>&1) || {
    echo "$out"; exit 1; }
echo "$out" | grep -E '^\[  (PASSED|SKIPPED|FAILED)'
if grep -q '^\[  SKIPPED' <<<"$out"; then echo "FAIL: skipped under a real X server"; exit 1; fi
[ "$expected" -gt 3 ] || { echo "FAIL: the contract tests are missing"; exit 1; }
grep -q "^\[  PASSED  \] $expected tests" <<<"$out" || { echo "FAIL: expected $expected tests to pass"; exit 1; }
