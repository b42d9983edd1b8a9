#!/usr/bin/env bash
# The Windows icon file the icon renderer writes, read by ImageMagick: one image per size
# asked for, each the same picture as the PNG of that size.
#   icon_file_test.sh RENDERER
set -euo pipefail
renderer=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export ASAN_OPTIONS=detect_leaks=0
sizes=(16 32 48 256)
"$renderer" --ico "$dir/tarnwick.ico" "${sizes[@]}"
"$renderer" "$dir" "${sizes[@]}"
expected=$(for size in "${sizes[@]}"; do echo "$size $size"; done)
[ "$(identify -format '%w %h\n' "$dir/tarnwick.ico")" = "$expected" ] || fail "the icon file does not hold ${sizes[*]}"
for i in "${!sizes[@]}"; do
  size=${sizes[$i]}
  differing=$(compare -metric AE "$dir/tarnwick.ico[$i]" "$dir/hicolor/${size}x${size}/apps/tarnwick.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "image $i of the icon file differs from the ${size}x${size} PNG in $differing pixels"
done
"$renderer" --ico "$dir/big.ico" 512 2>/dev/null && fail "a size above 256 was taken"
echo "icon file checked"
