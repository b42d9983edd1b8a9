#!/usr/bin/env bash
# The Win32 window under Wine on a virtual display, as a user drives it with the keyboard:
# opened with the sample effects archive, a sequence selected plays (two screenshots of the
# window a moment apart differ); opened with the sample picture bank, a picture selected shows;
# opened with the sample gadget bank, a click on the gadget already selected shows its next
# image. Escape closes the window each time. Then a long extract: a gadget bank of 1500
# gadgets of 10 images each opened, Gadget > Extract chosen from the menu bar shows the
# progress window titled "N% Extracting ScrnGadg.gdg", Escape cancels it with fewer images
# written than the bank holds, and the window goes on.
#   window_smoke_test.sh BUILD_WINDOWS SAMPLES [SCREENSHOT.png [PROGRESS.png]]
# BUILD_WINDOWS holds tarnwick.exe and tarnwick-cli.exe, SAMPLES the sample files; SCREENSHOT,
# when given, is where the window playing the effect is saved, PROGRESS where the window with
# the progress window over it is. The gadget bank is made by tarnwick-bench-data of a Linux
# build, which TARNWICK_BENCH_DATA names. Runs under xvfb-run itself when there is no display.
set -euo pipefail
build=$(realpath "$1")
samples=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
progress_shot=${4:+$(realpath -m "$4")}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$samples" ${screenshot:+"$screenshot"} \
    ${progress_shot:+"$progress_shot"}
fi
export WINEDEBUG=-all
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../support/long_extract_smoke.sh"

# Z: is the root of the Linux file system under Wine.
windows_path() { echo "Z:${1//\//\\}"; }

# Differing pixels of two screenshots in the previews' area, right of the list box.
differing() {
  convert "$1" -crop +250+0 +repage "$work/a.png"
  convert "$2" -crop +250+0 +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# run FAMILY FILE ITEM: opens FILE, selects ITEM with the keyboard and leaves screenshots
# before.png, shown.png and later.png in the work folder. With ITEM "click", it clicks the
# first item once before shown.png and once more before later.png instead.
run() {
  local family=$1 file=$2 item=$3
  local row=1
  if [ "$item" != click ]; then
    row=$(wine "$build/tarnwick-cli.exe" "$family" list "$(windows_path "$file")" | tr -d '\r' | grep -n -x -F "$item" | cut -d: -f1)
    [ -n "$row" ] || fail "$item is not listed in $file"
  fi
  wine "$build/tarnwick.exe" "$(windows_path "$file")" &
  pid=$!
  win=""
  for _ in $(seq 150); do
    # Once the file is open, the title names it.
    win=$(xdotool search --name "^$(basename "$file") - Tarnwick\$" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || fail "no window titled '$(basename "$file") - Tarnwick' appeared for $file"
  sleep 1.5
  import -window "$win" "$work/before.png"
  xdotool windowfocus "$win" 2>/dev/null || true
  if [ "$item" = click ]; then
    # The first item lies just inside the list box's top left corner, below the menu bar.
    xdotool mousemove --window "$win" 40 42 click 1
    sleep 0.5
    import -window "$win" "$work/shown.png"
    xdotool mousemove --window "$win" 40 42 click 1
    sleep 0.5
    import -window "$win" "$work/later.png"
  else
    # The list box has the focus: Home selects the first item, Down each next one.
    xdotool key --window "$win" Home
    for _ in $(seq 2 "$row"); do xdotool key --window "$win" Down; done
    sleep 0.5
    import -window "$win" "$work/shown.png"
    sleep 0.3
    import -window "$win" "$work/later.png"
  fi
  xdotool key --window "$win" Escape
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "Escape did not close the window for $file"
  wait "$pid" || true
  pid=""
}

run fx "$samples/fx/Effects.azp" EXPLODE.SEQ
[ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "selecting EXPLODE.SEQ showed nothing"
[ "$(differing "$work/shown.png" "$work/later.png")" != 0 ] || fail "EXPLODE.SEQ does not play: its frames do not change"
[ -n "$screenshot" ] && cp "$work/shown.png" "$screenshot"

picture=$(wine "$build/tarnwick-cli.exe" pix list "$(windows_path "$samples/pix/KRImages.pix")" | tr -d '\r' | head -1)
run pix "$samples/pix/KRImages.pix" "$picture"
[ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "selecting picture $picture showed nothing"
[ "$(differing "$work/shown.png" "$work/later.png")" = 0 ] || fail "picture $picture does not stay as it was drawn"
run gadget "$samples/gadget/ScrnGadg.gdg" click
[ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "clicking the first gadget showed nothing"
[ "$(differing "$work/shown.png" "$work/later.png")" != 0 ] || fail "clicking the selected gadget again did not show its next image"
# A long extract, cancelled once its progress window is seen.
bench_data=${TARNWICK_BENCH_DATA:?TARNWICK_BENCH_DATA must name tarnwick-bench-data of a Linux build}
mkdir "$work/long"
gadgets=1500
"$bench_data" gadget "$work/long/ScrnGadg.gdg" "$gadgets" 4096 16384 >/dev/null
wine "$build/tarnwick.exe" "$(windows_path "$work/long/ScrnGadg.gdg")" &
pid=$!
win=""
for _ in $(seq 150); do
  win=$(xdotool search --name "^ScrnGadg.gdg - Tarnwick\$" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || fail "no window titled 'ScrnGadg.gdg - Tarnwick' appeared for the long extract"
sleep 0.5
# Wine gives the keyboard to the window, not to the progress window it shows beside.
long_extract "$win" "$pid" "$work/long" $((gadgets * 10)) window "$progress_shot"
pid=""
echo "the Win32 window played an effect, showed a picture and stepped through a gadget's images under Wine"
echo "the Win32 window showed '$title' during a long extract, and Escape cancelled it with $written images written"
