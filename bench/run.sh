#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds in release mode, runs every benchmark of the project and prints one table: each figure
# with its floor or baseline measured in the same run and the ratio between them, then the whole
# program's start-up time (until its window shows on a virtual display) and its peak memory.
#
#   bench/run.sh [build-folder]        default build/release
#   VEXA_BENCH_MIN_TIME=1 bench/run.sh  longer runs, steadier figures (default 0.2 s each)
#
# Each benchmark's own output is kept in <build-folder>/bench-results/ (<name>.txt, <name>.err). A benchmark that fails,
# or a ratio line that cannot be read, fails the run. Figures over their target do not: the
# timings are advisory on shared machines; the table ends with how many there are and which.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
min_time=${VEXA_BENCH_MIN_TIME:-0.2}
starts=${VEXA_BENCH_STARTS:-5}
# The window benchmarks draw off screen; only the whole program's start below uses a display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_WERROR=ON -DVEXA_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"

# One row per ratio line that a benchmark prints after its runs:
#   label  measured ms  floor ms  ratio x  target (x or -)  [ok | OVER TARGET]
rows="$results/rows"
: >"$rows"
over=0
for bench in "$build"/benchmarks/*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "running $name" >&2
  if ! "$bench" --benchmark_min_time="$min_time" >"$results/$name.txt" 2>"$results/$name.err"; then
    echo "$name failed; its output:" >&2
    tail -n 30 "$results/$name.txt" "$results/$name.err" >&2
    exit 1
  fi
  if ! grep -q '^ratio  *measured' "$results/$name.txt"; then
    echo "$name printed no ratios; its output is in $results/$name.txt" >&2
    exit 1
  fi
  # The lines under the ratio header (standard output only), less the peak memory note.
  section=$(sed -n '/^ratio  *measured/,$p' "$results/$name.txt" | tail -n +2 | grep -v -e '^peak memory:' -e '^ *$' || true)
  lines=$(printf '%s' "$section" | grep -c '' || true)
  before=$(wc -l <"$rows")
  printf '%s\n' "$section" |
    sed -nE 's/^(.*[^ ]) +([0-9.]+)ms +([0-9.]+)ms +([0-9.]+)x +(-|[0-9.]+x)( +(.*))?$/'"$name"'|\1|\2|\3|\4|\5|\7/p' >>"$rows"
  if [ $(($(wc -l <"$rows") - before)) -ne "$lines" ]; then
    echo "$name: a ratio line could not be read; its output is in $results/$name.txt" >&2
    exit 1
  fi
done

# The whole program: started on its own virtual display into a fresh user folder, timed until its
# main window is mapped, then ended with a termination signal. The first start installs the
# defaults and is not counted; the median of the others is shown.
startup_ms=""
peak_kb=""
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  scratch=$(mktemp -d)
  xvfb_pid=""
  cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  mkdir -p "$scratch/run" "$scratch/config"
  chmod 700 "$scratch/run"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.05; done
  display=":$(tr -d '\n' <"$scratch/display")"
  times=()
  peaks=()
  for run in $(seq 0 "$starts"); do
    begin=$(date +%s%N)
    DISPLAY=$display XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb \
      "$build/bin/vexa-config" >/dev/null 2>"$results/vexa-config-start-$run.err" &
    pid=$!
    shown=""
    for _ in $(seq 6000); do
      if DISPLAY=$display xdotool search --onlyvisible --name '^Vexa_Driver_Config$' >/dev/null 2>&1; then
        shown=$(date +%s%N)
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -z "$shown" ]; then
      echo "the program's window did not show; its output:" >&2
      tail -n 30 "$results/vexa-config-start-$run.err" >&2
      exit 1
    fi
    [ "$run" -eq 0 ] && continue
    times+=($(((shown - begin) / 1000000)))
    peaks+=("$peak")
  done
  startup_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  peak_kb=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
fi

echo
printf '%-20s %-58s %12s %12s %8s %8s  %s\n' benchmark figure measured "floor/base" ratio target verdict
printf '%s\n' "$(printf '%.0s-' $(seq 138))"
over_list=()
while IFS='|' read -r name label measured floor ratio target verdict; do
  [ "$target" = "-" ] && verdict="(information)"
  if [ "$verdict" = "OVER TARGET" ]; then
    over=$((over + 1))
    over_list+=("$name: $label (${ratio}x, target $target)")
  fi
  printf '%-20s %-58s %10sms %10sms %7sx %8s  %s\n' "$name" "$label" "$measured" "$floor" "$ratio" "$target" "$verdict"
done <"$rows"
if [ -n "$startup_ms" ]; then
  printf '%-20s %-58s %10sms %12s %8s %8s  %s\n' vexa-config "start-up until the window shows (median of $starts)" \
    "$startup_ms" - - - "(whole program)"
  printf '%-20s %-58s %8s MiB %12s %8s %8s  %s\n' vexa-config "peak resident memory (highest of $starts)" \
    "$((peak_kb / 1024))" - - - "(whole program)"
else
  echo "vexa-config start-up and peak memory: not measured (needs Xvfb and xdotool)"
fi
echo
echo "$over of $(wc -l <"$rows") ratios over their target (advisory: timings on shared machines are noisy)"
for row in "${over_list[@]}"; do
  echo "  $row"
done
