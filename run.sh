#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and starts the configurator (which starts the bundled keyboard service itself).
# Without a display it runs on a virtual display (Xvfb), saves a screenshot and closes again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --program

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the window needs: the program, the keyboard service, the hook library, the skin and
# the translations.
# ./test.sh builds the tests and benchmarks in the same folder.
targets=(vexa-config vexa-tapdeck-service KBHook vexa_default_skin vexa_translations)
if grep -qx 'VEXA_GUI:BOOL=OFF' "$build/CMakeCache.txt"; then
  targets=(vexa-tapdeck-service KBHook)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

program=$(find "$build" -maxdepth 3 -type f -name vexa-config -perm -u+x | head -n 1)
service=$(find "$build" -maxdepth 3 -type f -name vexa-tapdeck-service -perm -u+x | head -n 1)

wait_for() { # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

if [ -n "$program" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec "$program"
  fi
  mkdir -p screenshots
  shot=$PWD/screenshots/vexa-config.png
  Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp -noreset > /tmp/vexa-xvfb.$$ 2>/dev/null &
  xvfb=$!
  prog=
  # The program ends first (it stops the keyboard service it started), then the virtual display.
  trap 'if [ -n "$prog" ]; then kill $prog 2>/dev/null; wait $prog 2>/dev/null; fi; kill $xvfb 2>/dev/null || true; rm -f /tmp/vexa-xvfb.$$' EXIT
  wait_for 10 test -s /tmp/vexa-xvfb.$$
  export DISPLAY=":$(head -n 1 /tmp/vexa-xvfb.$$)"
  "$program" &
  prog=$!
  if ! wait_for 20 xwininfo -name Vexa_Driver_Config; then
    echo "The window did not appear." >&2
    exit 1
  fi
  sleep 1 # let the first paint finish
  import -window root "$shot"
  echo "No display: ran on a virtual display and saved a screenshot to $shot"
  exit 0
fi

if [ -n "$service" ]; then
  echo "The window is not built yet; starting the keyboard service and asking it for its status."
  "$service" --foreground &
  svc=$!
  trap 'kill $svc 2>/dev/null || true' EXIT
  wait_for 10 "$service" status
  "$service" status
  exit 0
fi

echo "Nothing to run: the program and the service are not built."
