#!/usr/bin/env bash
# Builds and runs every test: a normal build (warnings are errors), then a clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time,
# then the benchmarks, which print their ratios.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${VEXA_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

echo "== build (gcc, warnings are errors)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
echo "== tests"
ctest --test-dir build/release --output-on-failure -j "$jobs"
echo "== package (.deb: build, unpack, check its files, start the unpacked program)"
packaging/check-package.sh build/release

echo "== build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets)"
CC=clang CXX=clang++ cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_WERROR=ON \
  -DVEXA_SANITIZE=ON -DVEXA_FUZZ=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz targets (${fuzz_seconds}s each)"
if [ -d build/sanitize/fuzzers ]; then
  for fuzzer in build/sanitize/fuzzers/*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=build/sanitize/fuzz-corpus/$name
    mkdir -p "$corpus"
    seeds=tests/fuzz/seeds/$name
    [ -d "$seeds" ] || seeds=""
    echo "-- $name"
    "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=65536 -print_final_stats=0 "$corpus" $seeds 2>build/sanitize/$name.log \
      || { tail -n 60 build/sanitize/$name.log; exit 1; }
  done
fi

echo "== benchmarks"
if [ -d build/release/benchmarks ]; then
  for bench in build/release/benchmarks/*; do
    [ -x "$bench" ] || continue
    echo "-- $(basename "$bench")"
    "$bench" --benchmark_min_time=0.2
  done
fi
echo "All tests passed in $((SECONDS - started)) s."
