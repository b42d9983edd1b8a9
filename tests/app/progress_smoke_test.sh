#!/usr/bin/env bash
# The Qt window on a virtual display during a long extract, as a user drives it with the
# keyboard: a gadget bank of 1500 gadgets of 10 images each opened, Gadget > Extract chosen
# from the menu bar (Alt+F, then right to the Gadget menu, then its Extract); the progress
# window appears titled "N% Extracting ScrnGadg.gdg"; Escape in it cancels; the window goes on,
# with fewer images written than the bank holds.
#   progress_smoke_test.sh BUILD [SCREENSHOT.png]
# BUILD holds tarnwick and tarnwick-bench-data; SCREENSHOT, when given, is where the screen
# with the progress window over the window is saved. Runs under xvfb-run itself when there is
# no display.
set -euo pipefail
[ -n "${TARNWICK_SMOKE_TRACE:-}" ] && set -x
build=$(realpath "$1")
screenshot=${2:+$(realpath -m "$2")}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" ${screenshot:+"$screenshot"}
fi
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

gadgets=1500
count=$((gadgets * 10))
"$build/tarnwick-bench-data" gadget "$work/ScrnGadg.gdg" "$gadgets" 4096 16384 >/dev/null
# Settings of its own, so that no work folder remembered elsewhere takes part.
export XDG_CONFIG_HOME="$work/config"
"$build/tarnwick" "$work/ScrnGadg.gdg" &
pid=$!
win=""
for _ in $(seq 150); do
  win=$(xdotool search --onlyvisible --name "^ScrnGadg.gdg - Tarnwick\$" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || fail "no window titled 'ScrnGadg.gdg - Tarnwick' appeared"
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
# File, FX File, Tanks / Guns / Shadows, Gadget: its Extract.
xdotool key --window "$win" alt+f
for _ in 1 2 3; do sleep 0.2; xdotool key Right; done
sleep 0.3
xdotool key e
progress=""
for _ in $(seq 200); do
  progress=$(xdotool search --onlyvisible --name "^[0-9]+% Extracting ScrnGadg.gdg\$" 2>/dev/null | head -1 || true)
  [ -n "$progress" ] && break
  sleep 0.05
done
[ -n "$progress" ] || fail "no progress window titled 'N% Extracting ScrnGadg.gdg' appeared"
# Shown while the extract plans its 15,000 files, then counting the gadgets done.
for _ in $(seq 40); do
  xdotool search --onlyvisible --name "^[1-9][0-9]*% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 && break
  sleep 0.05
done
title=$(xdotool getwindowname "$progress")
[ -n "$screenshot" ] && import -window root -crop 860x572+74+60 +repage "$screenshot"
xdotool key --window "$progress" Escape
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 && fail "Escape did not end the extract"
kill -0 "$pid" 2>/dev/null || fail "the window closed with the extract"
written=$(find "$work" -maxdepth 1 -name '*.tga' | wc -l)
[ "$written" -gt 0 ] && [ "$written" -lt "$count" ] || fail "$written of $count images were written"
win=$(xdotool search --onlyvisible --name "^ScrnGadg.gdg - Tarnwick\$" 2>/dev/null | head -1 || true)
[ -n "$win" ] || fail "the window lost its title"
# The window may be gone before xdotool is done with it.
xdotool key --window "$win" Escape 2>/dev/null || true
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not close the window"
wait "$pid" || true
pid=""
echo "the Qt window showed '$title' during a long extract, and Escape cancelled it with $written of $count images written"
