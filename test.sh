#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test: a normal build (warnings are errors), then a clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a clang build under ThreadSanitizer for the
# tests of everything that runs threads, then each fuzz target for a bounded time, then the
# benchmarks, which print one table of ratios (bench/run.sh).
# The fault tests run their long cases in a reduced form; VEXA_FAULT_FULL=1 runs the full counts.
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
# (tests/lsan.supp names the one system library whose allocation outlives the program.)
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== build (clang, ThreadSanitizer: the tests of everything that runs threads)"
tsan_started=$SECONDS
# The link, the lighting previews, the device session, the hook library, the keyboard service
# and the whole-program fault tests (without address-space randomisation, which ThreadSanitizer
# cannot always map around on newer kernels). Qt itself is not instrumented: its own allocations
# are not taken as accesses (ignore_noninstrumented_modules); tests/tsan.supp is the place for a
# report that lies wholly inside Qt or the system libraries (none is needed now).
# (The tests that start the service through QProcess are left out: QProcess starts children with
# clone(), which this ThreadSanitizer cannot follow; the fault tests start it with fork.)
tsan_targets="service_link_test device_session_test kbhook_test hook_library_test tapdeck_service_test
  tapdeck_linux_test fault_test service_fault_test"
tsan_tests='^(ServiceLinkTest|DeviceSessionTest|HookLibrary|KeyTranslation|TapdeckService|MacroPlayerTest|LinuxBackend|Fault)'
# The build runs the skin generator, so the options apply to it as well.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp"
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_WERROR=ON \
  -DVEXA_SANITIZE_THREAD=ON -DVEXA_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build build/tsan -j "$jobs" --target $tsan_targets
echo "== tests under ThreadSanitizer"
# (One ordering test is left out here: it needs two loopback sends to land within one wake-up of
# the receive thread, which the slow instrumented build often misses.)
setarch "$(uname -m)" -R ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R "$tsan_tests" \
  -E 'ServiceLinkTest.BothConnectionsReadableDeliverTheEventConnectionFirst'
tsan_seconds=$((SECONDS - tsan_started))
echo "ThreadSanitizer build and tests: ${tsan_seconds} s"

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

echo "== benchmarks (one table: each figure against its floor from the same run)"
bench/run.sh build/release
echo "All tests passed in $((SECONDS - started)) s."
