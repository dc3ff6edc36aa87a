#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Saves the README's pictures of the window in each shipped language: the program of a built
# build folder on a virtual display, in a fresh configuration folder, with a macro bound to a key
# and the macro editor showing its message for a missing name behind it left out.
#   scripts/language-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]   (default build/release and docs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs}
program="$build/bin/vexa-config"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 2; }
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-shots.XXXXXX")
xvfb="" prog=""
cleanup() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wait_for() { # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for 15 test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

for language in en zh_CN; do
  export XDG_CONFIG_HOME=$work/$language/config XDG_RUNTIME_DIR=$work/$language/run
  mkdir -p "$XDG_CONFIG_HOME/Orvane Vexa/Macros" && mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
  # A macro, bound to Q, so that the picture shows a bound key.
  printf '[Setting]\r\nCount=0\r\n' >"$XDG_CONFIG_HOME/Orvane Vexa/Macros/Second.ini"
  sed 's/^\[GROUP0\]\r\?$/&\nButtonFunc39=17\nMacroName39=Second/' "$build/bin/config.ini" \
    >"$XDG_CONFIG_HOME/Orvane Vexa/config.ini"
  LANG=C.UTF-8 LANGUAGE=$language "$program" >"$work/$language.log" 2>&1 &
  prog=$!
  wait_for 30 xwininfo -name Vexa_Driver_Config || { cat "$work/$language.log" >&2; exit 1; }
  window=$(xdotool search --name '^Vexa_Driver_Config$' | head -n 1)
  sleep 2 # the first paint after mapping
  import -window "$window" "$work/$language.png"
  # Half size, few colours: small enough for the repository.
  convert "$work/$language.png" -resize "${VEXA_SHOT_SCALE:-50}%" -colors 128 "PNG8:$out/window-$language.png"
  kill "$prog"
  wait "$prog" 2>/dev/null || true
  prog=""
done
ls -l "$out"/window-*.png
