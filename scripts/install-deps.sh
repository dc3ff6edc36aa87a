#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need; quick when nothing is missing.
#   scripts/install-deps.sh            everything ./test.sh needs
#   scripts/install-deps.sh --program  only what building and running the program needs (./run.sh)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev nlohmann-json3-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libx11-dev libxi-dev libxcb1-dev libevdev-dev libudev-dev libsystemd-dev
  libwayland-dev libwayland-bin qt6-wayland
  xvfb xauth x11-apps x11-utils imagemagick xdotool openbox trayer gdb
  fonts-noto-core fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
)
# The sanitizer and fuzzing compiler; the package builder and checkers (dpkg-dev, lintian,
# desktop-file-utils, appstream, and systemd for systemd-analyze); libseccomp for the launcher
# that runs the keyboard service under its user unit's sandbox where no user manager runs.
if [ "${1:-}" != "--program" ]; then
  packages+=(clang libclang-rt-14-dev dpkg-dev desktop-file-utils appstream lintian systemd libseccomp-dev)
  # The headless Wayland desktops of the scenario tests and their tools: sway with its input and
  # screenshot tools, KWin, GNOME Shell, and the private buses KWin and GNOME Shell run on.
  packages+=(sway wtype grim kwin-wayland gnome-shell dbus-daemon libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
