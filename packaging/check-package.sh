#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian packages of a configured and built build folder as a distribution's reviewer
# would: builds them twice (packaging/build-deb.sh) and compares the bytes; checks the control
# data, the files, the stripped programs and their debug symbols, the licence, the desktop entry,
# the AppStream data, the udev rules, the user unit and its sandbox and the man pages; runs
# lintian --pedantic; installs, reinstalls, removes and purges the package in a scratch root; and
# starts the unpacked program on a virtual display.
#   packaging/check-package.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built build folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-package.XXXXXX")
prog="" xvfb="" root=""
cleanup() {
  if [ -n "$prog" ]; then kill "$prog" 2>/dev/null || true; fi
  # A service the program left behind is ended by the pid it wrote, and only if it is ours.
  local state="$work/runtime/VexaTapdeck/service-state" pid
  if [ -f "$state" ]; then
    pid=$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$state")
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$root/usr/lib/vexa-config/vexa-tapdeck-service" ]; then
      kill "$pid" 2>/dev/null || true
    fi
  fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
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

# A file's lines other than comments, read whole (a grep that stops at its first match would end
# the writer with SIGPIPE, which pipefail takes for a failure).
non_comment() { grep -v '^[[:space:]]*#' "$1" || true; }

echo "-- building the packages twice"
rm -f "$build"/packages/*.deb
"$here/build-deb.sh" "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "build-deb.sh failed"; }
# Another umask, another staging folder, another moment: the same bytes.
mkdir -p "$work/again" "$work/tmp"
(umask 077 && TMPDIR=$work/tmp "$here/build-deb.sh" "$build" "$work/again") >"$work/build-again.log" 2>&1 \
  || { cat "$work/build-again.log" >&2; fail "build-deb.sh failed the second time"; }
debs=("$build"/packages/vexa-config_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "expected one vexa-config .deb in $build/packages"; fi
deb=${debs[0]}
dbgsym=$(ls "$build"/packages/vexa-config-dbgsym_*.deb 2>/dev/null) || fail "no vexa-config-dbgsym package"
for package in "$deb" "$dbgsym"; do
  cmp -s "$package" "$work/again/$(basename "$package")" || fail "$(basename "$package") differs when built again"
  echo "   $package (built twice, the same bytes)"
done

echo "-- control data"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "   Depends: $depends"
echo "   Recommends: $recommends"
for needed in libqt6widgets6 libqt6gui6 libevdev2 libudev1 libx11-6 libxi6 libc6; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
done
# The captions are drawn into the skin's pictures and the window falls back to another face:
# fonts are recommended, never required.
! grep -q 'fonts-' <<<"$depends" || fail "Depends names a font"
for wanted in fonts-noto-core xdg-utils 'fonts-wqy-microhei | fonts-noto-cjk'; do
  grep -qF "$wanted" <<<"$recommends" || fail "Recommends lacks $wanted"
done
members=$(ar t "$deb")
[ "$members" = "$(printf 'debian-binary\ncontrol.tar.xz\ndata.tar.xz')" ] || fail "the package's members are not xz-compressed: $members"
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -qx './postinst' <<<"$control_files" || fail "postinst missing"
grep -qx './md5sums' <<<"$control_files" || fail "md5sums missing"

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
# Installed-Size as dpkg itself computes it for the unpacked files.
mkdir -p "$work/gencontrol/debian"
cp "$here/changelog" "$work/gencontrol/debian/changelog"
printf 'Source: vexa-config\nMaintainer: %s\n\nPackage: vexa-config\nArchitecture: any\nDescription: x\n x\n' \
  "$(dpkg-deb -f "$deb" Maintainer)" >"$work/gencontrol/debian/control"
counted=$(cd "$work/gencontrol" && dpkg-gencontrol -pvexa-config -P"$root" -O 2>/dev/null | sed -n 's/^Installed-Size: //p')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$counted" ] || fail "Installed-Size is $(dpkg-deb -f "$deb" Installed-Size), dpkg counts $counted"
# The program looks in its own folder, where links lead to the data under /usr/share.
program_folder=$root/usr/lib/vexa-config
for data in skins/skin_main.ini translations/vexa-config_zh_CN.qm config.ini macrolist.ini; do
  [ -f "$program_folder/$data" ] || fail "$data is not found from the program folder"
done
for program in vexa-config vexa-tapdeck-service; do
  [ -x "$program_folder/$program" ] || fail "$program is not executable"
  [ "$(readlink -f "$root/usr/bin/$program")" = "$program_folder/$program" ] || fail "usr/bin/$program does not lead to the program folder"
done

echo "-- programs and their debug symbols"
debug_root=$work/debug
dpkg-deb -x "$dbgsym" "$debug_root"
for file in "$program_folder/vexa-config" "$program_folder/vexa-tapdeck-service" "$program_folder/libKBHook.so"; do
  name=${file#"$root"/}
  dynamic=$(readelf -d "$file")
  ! grep -q "$build" <<<"$dynamic" || fail "$name still points into the build folder"
  libraries=$(env -u LD_LIBRARY_PATH ldd "$file")
  ! grep -q "not found" <<<"$libraries" || fail "$name needs a library that is not installed"
  sections=$(readelf -SW "$file")
  for unneeded in .comment .note .symtab .debug_info; do
    ! grep -qF " $unneeded " <<<"$sections" || fail "$name keeps its $unneeded section"
  done
  grep -qF ' .gnu_debuglink ' <<<"$sections" || fail "$name does not name its debug file"
  id=$(readelf -n "$file" | sed -n 's/^ *Build ID: *//p')
  debug_file=$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug_file" ] || fail "the debug package lacks the symbols of $name ($id)"
  grep -qF ' .debug_info ' <<<"$(readelf -SW "$debug_file" 2>/dev/null)" || fail "the debug file of $name holds no debug information"
  grep -qw "$id" <<<"$(dpkg-deb -f "$dbgsym" Build-Ids)" || fail "the debug package's Build-Ids lack $name's"
done
echo "   stripped, without .comment and .note; their symbols are in $(basename "$dbgsym")"

echo "-- licence"
copyright=$root/usr/share/doc/vexa-config/copyright
grep -q '^License: GPL-3+$' "$copyright" || fail "the copyright file does not give GPL-3+"
! grep -qi 'proprietary\|written permission' "$copyright" || fail "the copyright file still restricts redistribution"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to the licence text"
cmp -s "$here/../LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL, version 3"

echo "-- udev rules and the user unit"
# No rule the package installs gives any device to anyone; the one opt-in rule covers what the
# service and the recorder need, and only where the administrator links it into /etc/udev/rules.d.
while IFS= read -r -d '' rule; do
  rules=$(non_comment "$rule")
  ! grep -qE 'uaccess|MODE|GROUP|OWNER|RUN' <<<"$rules" || fail "${rule#"$root"/} grants device access by default"
done < <(find "$root" -path '*/udev/rules.d/*' -print0)
optin=$(non_comment "$root/usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules")
grep -q 'KERNEL=="uinput".*TAG+="uaccess"' <<<"$optin" || fail "the opt-in udev rule does not cover /dev/uinput"
for kind in KEYBOARD MOUSE; do
  grep -q "ENV{ID_INPUT_$kind}==\"1\", TAG+=\"uaccess\"" <<<"$optin" || fail "the opt-in udev rule does not cover ID_INPUT_$kind"
done
unit=$root/usr/lib/systemd/user/VexaTapdeckService.service
grep -qx 'ExecStart=/usr/lib/vexa-config/vexa-tapdeck-service --foreground' "$unit" \
  || fail "the user unit does not start /usr/lib/vexa-config/vexa-tapdeck-service --foreground"
# systemd 252 puts a user unit's StateDirectory= into $XDG_CONFIG_HOME: the service chooses the
# XDG state folder itself.
! grep -q '^StateDirectory' "$unit" || fail "the user unit has a StateDirectory="
grep -qx 'Environment=VEXA_TAPDECK_KEEP_SETTINGS=1' "$unit" || fail "the user unit does not ask the service to keep its settings"
mkdir -m 0700 "$work/analyze-runtime"
XDG_RUNTIME_DIR=$work/analyze-runtime systemd-analyze security --user --offline=true --no-pager "$unit" >"$work/security.log" 2>&1 \
  || { cat "$work/security.log" >&2; fail "systemd-analyze security failed"; }
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' "$work/security.log")
[ -n "$exposure" ] || { cat "$work/security.log" >&2; fail "systemd-analyze security gave no exposure"; }
awk -v e="$exposure" 'BEGIN { exit !(e <= 5.0) }' || { cat "$work/security.log" >&2; fail "the user unit's exposure is $exposure, above 5.0"; }
echo "   no udev rule grants access by default; the user unit's exposure is $exposure"

echo "-- metadata"
desktop_files=("$root"/usr/share/applications/*.desktop)
[ ${#desktop_files[@]} -eq 1 ] || fail "expected one desktop file"
desktop=${desktop_files[0]}
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' 'StartupNotify=true'; do
  grep -q "^$key" "$desktop" || fail "the desktop entry lacks $key"
done
# One application id names the desktop file, the AppStream component and its launchable, and the icons.
app_id=$(basename "$desktop" .desktop)
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream file named after the desktop file ($app_id)"
# --no-net: the screenshots lie on the project's site, which the check does not fetch.
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "AppStream metadata does not validate"; }
grep -q "<id>$app_id</id>" "$metainfo" || fail "the AppStream id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the AppStream launchable is not $app_id.desktop"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the AppStream project licence is not GPL-3.0-or-later"
for element in name summary; do
  grep -q "<$element xml:lang=\"zh_CN\">" "$metainfo" || fail "the AppStream data has no zh_CN $element"
done
screenshots=$(grep -c '<image type="source"[^>]*>https://[^<]*\.png</image>' "$metainfo" || true)
[ "$screenshots" -ge 1 ] || fail "the AppStream data shows no screenshots"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop file's icon is not $app_id"
[ -f "$program_folder/$app_id.png" ] || fail "the window's icon is not found beside the program"
for size in 16 22 24 32 48 64 128 256 512; do
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
  read -r w3 w2 w1 w0 h3 h2 h1 h0 < <(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
  geometry="$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))x$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))"
  [ "$geometry" = "${size}x${size}" ] || fail "icon ${size}x${size} is $geometry"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  text=$(zcat "$page")
  for said in /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules .local/state/VexaTapdeck GPL-3; do
    grep -qF -- "$said" <<<"${text//\\-/-}" || fail "$(basename "$page") does not name $said"
  done
done
echo "   desktop entry, AppStream data and man pages are in order"

echo "-- lintian --pedantic"
lintian --pedantic --fail-on error,warning,info,pedantic "$deb" "$dbgsym" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log" >&2; fail "lintian reports tags"; }
echo "   clean"

echo "-- install, reinstall, remove and purge in a scratch root"
if [ "$(id -u)" -eq 0 ]; then
  # The maintainer scripts run outside a chroot with DPKG_ROOT set, as when installing into
  # another root: they must touch only that root and leave udev alone.
  scratch=$work/scratch
  mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates" "$scratch/etc/udev/rules.d"
  touch "$scratch/var/lib/dpkg/status"
  scratch_dpkg() { dpkg --root="$scratch" --force-script-chrootless --force-depends --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1; }
  enabled=$scratch/etc/udev/rules.d/70-vexa-tapdeck-input.rules
  for own_rule in yes no; do
    scratch_dpkg -i "$deb" || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
    # The administrator enables the rule (or keeps a rule of the same name of their own).
    if [ "$own_rule" = yes ]; then
      ln -s /usr/share/vexa-config/udev/70-vexa-tapdeck-input.rules "$enabled"
    else
      echo '# the administrator'"'"'s own' >"$enabled"
    fi
    scratch_dpkg -i "$deb" || { cat "$work/dpkg.log" >&2; fail "installing over the installed package failed"; }
    scratch_dpkg -r vexa-config || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
    [ -L "$enabled" ] || [ -f "$enabled" ] || fail "removing the package removed the administrator's rule"
    scratch_dpkg -P vexa-config || { cat "$work/dpkg.log" >&2; fail "dpkg -P failed"; }
    if [ "$own_rule" = yes ]; then
      [ ! -L "$enabled" ] || fail "purging left the link to the package's udev rule"
    else
      [ -f "$enabled" ] || fail "purging removed a rule of the administrator's"
      rm "$enabled"
    fi
    left=$(find "$scratch" -mindepth 1 ! -path "$scratch/var/lib/dpkg*" ! -type d)
    [ -z "$left" ] || fail "the purge left files behind: $left"
  done
  echo "   clean; purge removes the administrator's link to the package's rule and nothing else"
else
  echo "   not root: dpkg cannot install into a scratch root here, so this part is left out"
fi

echo "-- starting the unpacked program on a virtual display"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# Through the link on the PATH, as a user starts it.
"$root/usr/bin/vexa-config" >"$work/program.log" 2>&1 &
prog=$!
wait_for 30 xwininfo -name Vexa_Driver_Config || { cat "$work/program.log" >&2; fail "the window did not appear"; }
echo "   the window is up"
# An X11 desktop matches the window to its desktop file by WM_CLASS (on Wayland Qt sends the desktop
# file name as the app id), and shows the icon the window carries.
window=$(xdotool search --name '^Vexa_Driver_Config$' | head -n 1)
identity=$(xprop -id "$window" WM_CLASS _NET_WM_ICON 2>&1 | cut -c1-200)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop file names no StartupWMClass"
grep -q "^WM_CLASS(STRING) = .*\"$wm_class\"" <<<"$identity" || fail "the window's WM_CLASS is not $wm_class: $identity"
grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$identity" || fail "the window carries no icon"
echo "   the window matches its desktop file $app_id.desktop and carries the icon"
# The first start copies the default config.ini from the program folder.
wait_for 10 test -s "$XDG_CONFIG_HOME/Orvane Vexa/config.ini" || fail "config.ini was not installed from the program folder"
# A user unit installed on this machine runs another copy's service, so the unpacked program
# starts the service beside it.
state=$XDG_RUNTIME_DIR/VexaTapdeck/service-state
wait_for 15 test -s "$state" || fail "the program did not start the service from its folder"
pid=$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$state")
[ "$(readlink "/proc/$pid/exe")" = "$program_folder/vexa-tapdeck-service" ] || fail "the service runs from elsewhere"
echo "   the service started from the program folder"

# Close it with the window's own close button, whose place the installed skin gives.
close=$(sed -n 's/^19=Close,\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\),.*/\1 \2 \3 \4/p' "$root/usr/share/vexa-config/skins/skin_main.ini" | tr -d '\r')
[ -n "$close" ] || fail "no close button in skin_main.ini"
read -r x y w h <<<"$close"
xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
wait_for 20 gone "$prog" || fail "the program did not close"
wait "$prog" || fail "the program exited with status $?"
prog=""
echo "   closed"
wait_for 15 gone "$pid" || fail "the service still runs after the program closed"
echo "   the service stopped with it"
echo "Package check passed: $(basename "$deb") $(basename "$dbgsym")"
