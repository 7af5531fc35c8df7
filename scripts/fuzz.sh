#!/bin/bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s).
# Not part of CI. Crashes are kept in build-fuzz/crashes/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$top/build-fuzz
command -v clang++ >/dev/null || { apt-get update -qq && apt-get install -y --no-install-recommends clang libclang-rt-14-dev; }
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DSABLO_FUZZ=ON -DSABLO_BENCH=OFF -DSABLO_TESTS=ON >/dev/null
ninja -C "$build" $(cd "$top/tests/fuzz" && ls *.cpp | sed 's/\.cpp$//')
mkdir -p "$build/crashes"
status=0
for target in "$build"/fuzz/*; do
    name=$(basename "$target")
    corpus="$build/corpus/$name"; mkdir -p "$corpus"
    seeds=(); [ -d "$top/tests/fuzz/seeds/$name" ] && seeds=("$top/tests/fuzz/seeds/$name")
    echo "== $name ($seconds s)"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$name-" "$corpus" "${seeds[@]}" \
        2>"$build/$name.log" || { status=1; echo "   found a crash: see $build/$name.log"; }
    tail -n 1 "$build/$name.log"
done
exit $status
