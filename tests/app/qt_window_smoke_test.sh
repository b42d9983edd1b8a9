#!/usr/bin/env bash
# The Qt window on a virtual X display, as a user drives it with the keyboard: opened with the
# sample picture bank and resized larger, at a scale of 100 % and of 150 %, a picture selected
# shows in the previews' pane beside the list and nothing is drawn over the list; Escape, once
# or once too often, leaves the window open, and File > Exit closes it.
#   qt_window_smoke_test.sh TARNWICK TARNWICK_SAMPLES [SCREENSHOT.png]
# SCREENSHOT, when given, is where the resized window showing the picture at 100 % is saved.
# Runs under xvfb-run itself when there is no display.
set -euo pipefail
tarnwick=$(realpath "$1")
maker=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
if [ -z "${DISPLAY:-}" ] || [ -z "${TARNWICK_SMOKE_DISPLAY:-}" ]; then
  exec env TARNWICK_SMOKE_DISPLAY=1 xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$tarnwick" "$maker" "$screenshot"
fi
# The real window system, not the headless one the other tests use; the toolkit's and the
# X libraries' own allocations at exit are no leaks of ours.
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$maker" "$work/samples" >/dev/null
bank="$work/samples/pix/KRImages.pix"

# Pixels that differ between two screenshots in the rectangle WxH+X+Y.
differing_in() {
  convert "$1" -crop "$3" +repage "$work/a.png"
  convert "$2" -crop "$3" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# run SCALE WIDTH HEIGHT: opens the bank at that scale, resizes the window, selects the first
# picture and checks what shows.
run() {
  local scale=$1 width=$2 height=$3 win="" size
  QT_SCALE_FACTOR=$scale "$tarnwick" "$bank" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 150); do
    win=$(xdotool search --name "^KRImages.pix - Tarnwick\$" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || fail "no window titled 'KRImages.pix - Tarnwick' appeared at $scale"
  xdotool windowsize "$win" "$width" "$height"
  sleep 1.5
  size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  [ "$size" = "${width}x$height" ] || fail "at $scale the window is $size, not resized to ${width}x$height"
  import -window "$win" "$work/before.png"
  # The list has the focus: Home selects the first row.
  xdotool key --window "$win" Home
  sleep 0.7
  import -window "$win" "$work/shown.png"
  # The list's column from x = 24 to 150, below its first rows, holds nothing but rows that
  # stay as they were; right of the list, where the pane starts 216 pixels in at 100 %, the
  # picture shows.
  local pane
  pane=$(awk -v s="$scale" 'BEGIN { printf "%d", 216 * s + 4 }')
  [ "$(differing_in "$work/before.png" "$work/shown.png" "126x$((height - 300))+24+220")" = 0 ] ||
    fail "at $scale showing the picture drew over the list"
  [ "$(differing_in "$work/before.png" "$work/shown.png" "$((width - pane))x$((height - 100))+$pane+0")" != 0 ] ||
    fail "at $scale the picture did not show in the pane"
  xdotool key --window "$win" Escape Escape
  sleep 0.7
  kill -0 "$pid" 2>/dev/null || fail "at $scale Escape closed the window"
  xdotool key --window "$win" alt+f
  sleep 0.3
  # The window is gone before the key is let go, which xdotool then can't send.
  xdotool key --window "$win" x 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "at $scale File > Exit did not close the window"
  wait "$pid" || fail "at $scale the program failed: $(cat "$work/stderr")"
  pid=""
  echo "at $scale: the picture shows beside the list in a ${width}x$height window"
}

run 1 1280 900
[ -n "$screenshot" ] && cp "$work/shown.png" "$screenshot"
run 1.5 1500 1100
echo "the Qt window showed a picture resized, at 100 % and at 150 %, and stayed open on Escape"
