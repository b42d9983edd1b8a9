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
source "$(dirname "$0")/../support/long_extract_smoke.sh"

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
long_extract "$win" "$pid" "$work" "$count" progress "$screenshot" 860x572+74+60
pid=""
echo "the Qt window showed '$title' during a long extract, and Escape cancelled it with $written of $count images written"
