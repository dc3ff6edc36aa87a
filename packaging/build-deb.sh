#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian packages of a built build folder: vexa-config, and vexa-config-dbgsym with the
# debug information split off its programs. It installs the build into a staging folder with
# `cmake --install`, strips the programs as Debian does, and packs them with fixed times
# (SOURCE_DATE_EPOCH, by default the date of the latest packaging/changelog entry), owners and
# modes, so that the same build folder gives the same bytes every time.
#   packaging/build-deb.sh BUILD_DIR [OUTPUT_DIR]      (OUTPUT_DIR defaults to BUILD_DIR/packages)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD_DIR [OUTPUT_DIR] (a configured and built build folder)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$build/packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)

fail() {
  echo "build-deb: $*" >&2
  exit 1
}

for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog objcopy strip readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
changelog_version=$(dpkg-parsechangelog -l "$here/changelog" -SVersion)
[ "$changelog_version" = "$version" ] || fail "packaging/changelog is at $changelog_version, the project at $version"
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$here/changelog" -STimestamp)}
export SOURCE_DATE_EPOCH
arch=$(dpkg --print-architecture)
maintainer="Vexa keyboard configurator developers <vexa@orvane.example>"

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 022
root=$work/vexa-config
debug=$work/vexa-config-dbgsym

DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Each program's debug information goes to the debug package under its build id; the program
# keeps a link to it and loses its symbols, comments and notes (as dh_strip does).
build_ids=()
elf_files=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elf_files+=("$file")
done < <(find "$root" -type f -print0 | LC_ALL=C sort -z)
[ ${#elf_files[@]} -gt 0 ] || fail "no programs in the installation"
for file in "${elf_files[@]}"; do
  id=$(readelf -n "$file" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || fail "${file#"$root"} has no build id"
  debug_file=$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  mkdir -p "$(dirname "$debug_file")"
  objcopy --only-keep-debug --compress-debug-sections "$file" "$debug_file"
  chmod 0644 "$debug_file"
  case "$file" in
  *.so | *.so.*) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
  *) strip --remove-section=.comment --remove-section=.note "$file" ;;
  esac
  objcopy --add-gnu-debuglink="$debug_file" "$file"
  build_ids+=("$id")
done
mkdir -p "$debug/usr/share/doc"
ln -s vexa-config "$debug/usr/share/doc/vexa-config-dbgsym"

# Installed-Size as dpkg-gencontrol counts it: each file or link in KiB rounded up, 1 per folder
# (the top one too).
installed_size() {
  find "$1" ! -path "$1/DEBIAN" ! -path "$1/DEBIAN/*" -printf '%y %s\n' \
    | awk '{ if ($1 == "f" || $1 == "l") total += int(($2 + 1023) / 1024); else total += 1 } END { print total + 0 }'
}

# Fixed modes and times; dpkg-deb gives every entry to root and sorts them.
normalise() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -perm /111 -exec chmod 0755 {} +
  find "$1" -type f ! -perm /111 -exec chmod 0644 {} +
  find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

md5sums() {
  (cd "$1" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 -r md5sum)
}

# The libraries the programs link decide the dependencies.
mkdir -p "$work/shlibs/debian"
printf 'Source: vexa-config\n\nPackage: vexa-config\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elf_files[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') \
  || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
[ -n "$depends" ] || { cat "$work/shlibdeps.log" >&2; fail "dpkg-shlibdeps found no dependencies"; }

normalise "$root"
mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<EOF
Package: vexa-config
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(installed_size "$root")
Depends: $depends
Recommends: fonts-noto-core, fonts-wqy-microhei | fonts-noto-cjk, fonts-liberation2, qt6-translations-l10n, qt6-wayland, systemd, xdg-utils
Section: utils
Priority: optional
Homepage: https://www.orvane.example/vexa/
Description: configurator of the Vexa gaming keyboard
 Records and edits macros, binds them to keys, sets the keyboard's
 lighting, exports and imports profiles and shows typing statistics, in one
 skinned window. Includes the keyboard service vexa-tapdeck-service with its
 sandboxed systemd user unit, and an opt-in udev rule that gives the user at
 the seat the input devices the service needs to play macros on a real
 keyboard.
EOF
install -m 0755 "$here/postinst" "$here/postrm" "$root/DEBIAN/"
md5sums "$root" >"$root/DEBIAN/md5sums"

normalise "$debug"
mkdir -p "$debug/DEBIAN"
cat >"$debug/DEBIAN/control" <<EOF
Package: vexa-config-dbgsym
Source: vexa-config
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(installed_size "$debug")
Depends: vexa-config (= $version)
Section: debug
Priority: optional
Description: debug symbols for vexa-config
Build-Ids: $(printf '%s\n' "${build_ids[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
EOF
md5sums "$debug" >"$debug/DEBIAN/md5sums"

for package in "$root" "$debug"; do
  find "$package/DEBIAN" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
  chmod 0644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"
  name=$(basename "$package")
  rm -f "$out/${name}_${version}_${arch}.deb"
  dpkg-deb --root-owner-group -Zxz --build "$package" "$out/${name}_${version}_${arch}.deb" >/dev/null
  echo "$out/${name}_${version}_${arch}.deb"
done
