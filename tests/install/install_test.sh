#!/usr/bin/env bash
# cmake --install into a temporary prefix: both programs, a valid desktop entry, and the icon
# at every size, each PNG as large as its folder says.
#   install_test.sh CMAKE BUILD_FOLDER
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

for program in tarnwick tarnwick-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
ASAN_OPTIONS=detect_leaks=0 "$prefix/bin/tarnwick-cli" --version >/dev/null || fail "the installed tarnwick-cli does not run"

desktop="$prefix/share/applications/tarnwick.desktop"
[ -f "$desktop" ] || fail "share/applications/tarnwick.desktop is not installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=tarnwick %f' "$desktop" || fail "the desktop entry does not start tarnwick with the file"
grep -qx 'Icon=tarnwick' "$desktop" || fail "the desktop entry does not name the icon"

for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
  [ -f "$icon" ] || fail "icon ${size}x${size} is not installed"
  [ "$(identify -format '%w %h %m' "$icon")" = "$size $size PNG" ] || fail "icon ${size}x${size} is not a ${size}x${size} PNG"
done
echo "installed and checked in $prefix"
