#!/usr/bin/env bash
# Builds the .deb in a configured and built build folder, unpacks it into a clean folder (no root
# install), checks its files and metadata, runs lintian on it, and starts the unpacked program on a
# virtual display.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built build folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-package.XXXXXX")
prog="" xvfb="" root=""
cleanup() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null || true
  # A service the program left behind is ended by the pid it wrote, and only if it is ours.
  local state="$work/runtime/VexaTapdeck/service-state" pid
  if [ -f "$state" ]; then
    pid=$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$state")
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$root/usr/lib/vexa/vexa-tapdeck-service" ]; then
      kill "$pid" 2>/dev/null || true
    fi
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

gone() { # gone PID: true once the process has ended (a child not yet waited for shows as a zombie)
  ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" | cut -c1)" = Z ]
}

wait_for() { # wait_for SECONDS COMMAND...: polls until COMMAND succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

echo "-- building the package"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/packages/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build/packages"
deb=${debs[0]}
echo "   $deb"

echo "-- control data"
depends=$(dpkg-deb -f "$deb" Depends)
echo "   Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libevdev2 libudev1 libx11-6 libxi6 libc6 fonts-noto-core; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
done
# Lists are read whole before they are searched: a grep that stops at its first match would end
# the writer with SIGPIPE, which pipefail takes for a failure.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qx './postinst' <<<"$control_files" || fail "postinst missing"

echo "-- file list"
root=$work/root
dpkg-deb -x "$deb" "$root"
# One line per file or link, as in expected-files.txt.
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort | while read -r path; do
  if [ -L "$path" ]; then echo "$path -> $(readlink "$path")"; else echo "$path"; fi
done) | grep -v '^usr/share/vexa-config/skins/' >"$work/actual.txt"
grep -v '^#' "$here/expected-files.txt" | sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/actual.txt" || fail "the package's files differ from packaging/expected-files.txt"
program_dir=$(sed -n 's/^VEXA_PROGRAM_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
diff -r "$program_dir/skins" "$root/usr/share/vexa-config/skins" >/dev/null || fail "the packaged skins folder differs from the build's"
# The skin, plain and @2x pictures together, stays under 10 MB installed.
skin_bytes=$(du -sb "$root/usr/share/vexa-config/skins" | cut -f1)
echo "   installed skin: $skin_bytes bytes"
[ "$skin_bytes" -lt $((10 * 1024 * 1024)) ] || fail "the installed skin takes $skin_bytes bytes, 10 MB or more"
# The program looks in its own folder, where a link leads to the skin.
[ -f "$root/usr/lib/vexa/skins/skin_main.ini" ] || fail "the skin is not found from the program folder"
[ -f "$root/usr/lib/vexa/translations/vexa-config_zh_CN.qm" ] || fail "the translations are not found from the program folder"
for program in vexa-config vexa-tapdeck-service; do
  [ -x "$root/usr/lib/vexa/$program" ] || fail "$program is not executable"
  [ "$(readlink -f "$root/usr/bin/$program")" = "$root/usr/lib/vexa/$program" ] || fail "usr/bin/$program does not lead to the program folder"
done
for file in usr/lib/vexa/vexa-config usr/lib/vexa/vexa-tapdeck-service usr/lib/vexa/libKBHook.so; do
  dynamic=$(readelf -d "$root/$file")
  ! grep -q "$build" <<<"$dynamic" || fail "$file still points into the build folder"
  libraries=$(env -u LD_LIBRARY_PATH ldd "$root/$file")
  ! grep -q "not found" <<<"$libraries" || fail "$file needs a library that is not installed"
done
grep -qx 'ExecStart=/usr/lib/vexa/vexa-tapdeck-service --foreground' "$root/usr/lib/systemd/user/VexaTapdeckService.service" \
  || fail "the user unit does not start /usr/lib/vexa/vexa-tapdeck-service --foreground"
# /dev/uinput for the seat's user; reading keyboards and mice only where the administrator enables it.
rules=$root/usr/lib/udev/rules.d/70-vexa-tapdeck.rules
grep -v '^#' "$rules" | grep -q 'KERNEL=="uinput".*TAG+="uaccess"' || fail "the udev rule gives no access to /dev/uinput"
! grep -v '^#' "$rules" | grep -q 'SUBSYSTEM=="input"' || fail "the active udev rule gives access to input devices"
optin=$root/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules
for kind in KEYBOARD MOUSE; do
  grep -v '^#' "$optin" | grep -q "ENV{ID_INPUT_$kind}==\"1\", TAG+=\"uaccess\"" || fail "the opt-in udev rule does not cover ID_INPUT_$kind"
done
for page in vexa-config vexa-tapdeck-service; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q '/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules' \
    || fail "the $page man page does not say how to enable the opt-in udev rule"
done
# One application id names the desktop file, the AppStream component and its launchable, and the icons.
desktop_files=("$root"/usr/share/applications/*.desktop)
[ ${#desktop_files[@]} -eq 1 ] || fail "expected one desktop file"
app_id=$(basename "${desktop_files[0]}" .desktop)
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream file named after the desktop file ($app_id)"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the AppStream id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the AppStream launchable is not $app_id.desktop"
grep -qx "Icon=$app_id" "${desktop_files[0]}" || fail "the desktop file's icon is not $app_id"
[ -f "$root/usr/lib/vexa/$app_id.png" ] || fail "the window's icon is not found beside the program"
for size in 16 22 24 32 48 64 128 256 512; do
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
  read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  geometry="$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))x$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))"
  [ "$geometry" = "${size}x${size}" ] || fail "icon ${size}x${size} is $geometry"
done

echo "-- metadata"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "${desktop_files[0]}" || fail "desktop entry does not validate"
else
  echo "   desktop-file-validate is not installed: skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log" >&2; fail "AppStream metadata does not validate"; }
else
  echo "   appstreamcli is not installed: skipped"
fi
if command -v lintian >/dev/null; then
  # Any error or warning fails.
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
  echo "   lintian: clean"
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi
if command -v man >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi

echo "-- starting the unpacked program on a virtual display"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
# Through the link on the PATH, as a user starts it.
"$root/usr/bin/vexa-config" >"$work/program.log" 2>&1 &
prog=$!
wait_for 30 xwininfo -name Vexa_Driver_Config || { cat "$work/program.log" >&2; fail "the window did not appear"; }
echo "   the window is up"
# An X11 desktop matches the window to its desktop file by WM_CLASS (on Wayland Qt sends the desktop
# file name as the app id), and shows the icon the window carries.
window=$(xdotool search --name '^Vexa_Driver_Config$' | head -n 1)
identity=$(xprop -id "$window" WM_CLASS _NET_WM_ICON 2>&1 | cut -c1-200)
wm_class=$(sed -n 's/^StartupWMClass=//p' "${desktop_files[0]}")
[ -n "$wm_class" ] || fail "the desktop file names no StartupWMClass"
grep -q "^WM_CLASS(STRING) = .*\"$wm_class\"" <<<"$identity" || fail "the window's WM_CLASS is not $wm_class: $identity"
grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$identity" || fail "the window carries no icon"
echo "   the window matches its desktop file $app_id.desktop and carries the icon"
# The first start copies the default config.ini from the program folder.
wait_for 10 test -s "$XDG_CONFIG_HOME/Orvane Vexa/config.ini" || fail "config.ini was not installed from the program folder"
if [ -f /usr/lib/systemd/user/VexaTapdeckService.service ] || [ -f /usr/local/lib/systemd/user/VexaTapdeckService.service ] \
  || [ -f /etc/systemd/user/VexaTapdeckService.service ]; then
  echo "   a user unit is installed on this machine: the program uses systemctl, the service is not checked"
else
  state=$XDG_RUNTIME_DIR/VexaTapdeck/service-state
  wait_for 15 test -s "$state" || fail "the program did not start the service from its folder"
  pid=$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$state")
  [ "$(readlink "/proc/$pid/exe")" = "$root/usr/lib/vexa/vexa-tapdeck-service" ] || fail "the service runs from elsewhere"
  echo "   the service started from the program folder"
fi

# Close it with the window's own close button, whose place the installed skin gives.
close=$(sed -n 's/^19=Close,\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\),.*/\1 \2 \3 \4/p' "$root/usr/share/vexa-config/skins/skin_main.ini" | tr -d '\r')
[ -n "$close" ] || fail "no close button in skin_main.ini"
read -r x y w h <<<"$close"
xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
wait_for 20 gone "$prog" || fail "the program did not close"
wait "$prog" || fail "the program exited with status $?"
prog=""
echo "   closed"
if [ -n "${state:-}" ]; then
  wait_for 15 gone "$pid" || fail "the service still runs after the program closed"
  echo "   the service stopped with it"
fi
echo "Package check passed: $(basename "$deb")"
