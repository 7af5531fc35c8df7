#!/bin/bash
# Configures and builds Sablo into build/ (or $SABLO_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SABLO_BUILD_DIR:-$top/build}
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so that several checkouts share the cache.
  export CCACHE_BASEDIR=$top
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
