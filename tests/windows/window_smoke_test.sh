#!/usr/bin/env bash
# The Win32 window under Wine on a virtual display, as a user drives it with the keyboard:
# opened with the sample effects archive, a sequence selected plays (two screenshots of the
# window a moment apart differ); opened with the sample picture bank, a picture selected shows;
# opened with the sample gadget bank, a click on the gadget already selected shows its next
# image. Escape stops what plays and never closes the window; Alt+F4 closes it each time.
# Resized larger, and on a screen of 150 %, the picture shows in the previews' pane and
# nothing is drawn over the list. Then a long extract: a gadget bank of 1500 gadgets of 10
# images each opened, Gadget > Extract chosen from the menu bar shows the progress window
# titled "N% Extracting ScrnGadg.gdg", Escape cancels it with fewer images written than the
# bank holds, and the window goes on.
#   window_smoke_test.sh BUILD_WINDOWS SAMPLES [SCREENSHOT.png] [RESIZED_SCREENSHOT.png] [PROGRESS.png]
# BUILD_WINDOWS holds tarnwick.exe and tarnwick-cli.exe, SAMPLES the sample files; SCREENSHOT,
# when given, is where the window playing the effect is saved, PROGRESS where the window with
# the progress window over it is. The gadget bank is made by tarnwick-bench-data of a Linux
# build, which TARNWICK_BENCH_DATA names. Runs under xvfb-run itself when there is no display.
set -euo pipefail
build=$(realpath "$1")
samples=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
resized_screenshot=${4:+$(realpath -m "$4")}
progress_shot=${5:+$(realpath -m "$5")}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$build" "$samples" "$screenshot" "$resized_screenshot" \
    "$progress_shot"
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

# Pixels that differ between two screenshots in the rectangle WxH+X+Y.
differing_in() {
  convert "$1" -crop "$3" +repage "$work/a.png"
  convert "$2" -crop "$3" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# run FAMILY FILE ITEM [WIDTH HEIGHT]: opens FILE, resizes the window to WIDTH x HEIGHT when
# given, selects ITEM with the keyboard and leaves screenshots before.png, shown.png and
# later.png in the work folder. With ITEM "click", it clicks the first item once before
# shown.png and once more before later.png instead.
run() {
  local family=$1 file=$2 item=$3 width=${4:-} height=${5:-}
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
  if [ -n "$width" ]; then
    xdotool windowsize "$win" "$width" "$height"
    sleep 1
    local size
    size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
    [ "${size%x*}" -ge "$width" ] && [ "${size#*x}" -ge "$height" ] || fail "the window is $size, not resized to ${width}x$height"
  fi
  sleep 1.5
  import -window "$win" "$work/before.png"
  xdotool windowfocus "$win" 2>/dev/null || true
  if [ "$item" = click ]; then
    # The first row lies below the filter field and the list's headings, under the menu bar.
    xdotool mousemove --window "$win" 40 82 click 1
    sleep 0.5
    import -window "$win" "$work/shown.png"
    xdotool mousemove --window "$win" 40 82 click 1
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
  # Escape, once or once too often, leaves the window open; Alt+F4 closes it.
  xdotool key --window "$win" Escape Escape
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "Escape closed the window for $file"
  xdotool key --window "$win" alt+F4
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not close the window for $file"
  wait "$pid" || true
  pid=""
}

# After run: the picture shows in the pane and nothing is drawn over the list. The list lies
# 7 dialog units in and is 128 wide: at 100 to 200 % its column from x = 24 to 150 holds
# nothing but list rows, of which only the first, highlighted now, may change.
picture_in_pane() {
  local what=$1 shownw shownh
  shownw=$(identify -format %w "$work/shown.png")
  shownh=$(identify -format %h "$work/shown.png")
  [ "$(differing_in "$work/before.png" "$work/shown.png" "126x$((shownh - 300))+24+220")" = 0 ] ||
    fail "$what: showing the picture drew over the list"
  [ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "$what: selecting the picture showed nothing"
  echo "$what: the picture shows beside the list in a ${shownw}x$shownh window"
}

run fx "$samples/fx/Effects.azp" EXPLODE.SEQ
[ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "selecting EXPLODE.SEQ showed nothing"
[ "$(differing "$work/shown.png" "$work/later.png")" != 0 ] || fail "EXPLODE.SEQ does not play: its frames do not change"
[ -n "$screenshot" ] && cp "$work/shown.png" "$screenshot"

picture=$(wine "$build/tarnwick-cli.exe" pix list "$(windows_path "$samples/pix/KRImages.pix")" | tr -d '\r' | head -1)
run pix "$samples/pix/KRImages.pix" "$picture"
[ "$(differing "$work/before.png" "$work/shown.png")" != 0 ] || fail "selecting picture $picture showed nothing"
[ "$(differing "$work/shown.png" "$work/later.png")" = 0 ] || fail "picture $picture does not stay as it was drawn"
run pix "$samples/pix/KRImages.pix" "$picture" 1280 900
picture_in_pane "resized to 1280 x 900"
[ -n "$resized_screenshot" ] && cp "$work/shown.png" "$resized_screenshot"
# The same on a screen of 150 %: Wine's DPI for the test's prefix, put back afterwards.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
trap 'wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1; cleanup' EXIT
run pix "$samples/pix/KRImages.pix" "$picture" 1400 1000
picture_in_pane "at 150 %, resized to 1400 x 1000"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
trap cleanup EXIT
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
echo "the Win32 window played an effect, showed a picture (resized, and at 150 %) and stepped through a gadget's images under Wine"
echo "the Win32 window showed '$title' during a long extract, and Escape cancelled it with $written images written"
