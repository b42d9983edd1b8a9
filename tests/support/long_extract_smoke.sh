# Sourced by the window smoke tests: drives a long extract in a window on the virtual display
# as a user does with the keyboard, and checks what the user sees.
#   long_extract WINDOW PID FOLDER IMAGES ESCAPE_TO [SCREENSHOT [CROP]]
# WINDOW is the window that shows ScrnGadg.gdg (process PID), which lies in FOLDER and holds
# IMAGES images. Gadget > Extract is chosen from the menu bar (Alt+F, right to the Gadget
# menu, its Extract); the progress window must appear titled "N% Extracting ScrnGadg.gdg";
# Escape, pressed in the window ESCAPE_TO names ("progress" or "window"), must end the extract
# with fewer images written than the bank holds and the window still there, and Escape again
# leave it open; then File > Exit must close it. SCREENSHOT, when given, is where the screen (cut to CROP, a geometry)
# is saved with the progress window up. Sets `title` to the progress window's title and
# `written` to the images written; calls `fail` with what went wrong.
long_extract() {
  local win=$1 pid=$2 folder=$3 images=$4 escape_to=$5 shot=${6:-} crop=${7:-}
  local progress="" target
  sleep 1
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
  # File, FX File, Tanks / Guns / Shadows, Gadget: its Extract.
  xdotool key --window "$win" alt+f
  for _ in 1 2 3; do sleep 0.3; xdotool key --window "$win" Right; done
  sleep 0.3
  xdotool key --window "$win" e
  for _ in $(seq 300); do
    progress=$(xdotool search --onlyvisible --name "^[0-9]+% Extracting ScrnGadg.gdg\$" 2>/dev/null | head -1 || true)
    [ -n "$progress" ] && break
    sleep 0.05
  done
  [ -n "$progress" ] || fail "no progress window titled 'N% Extracting ScrnGadg.gdg' appeared"
  # Shown while the extract plans its files, then counting the gadgets done.
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^[1-9][0-9]*% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 && break
    sleep 0.05
  done
  title=$(xdotool getwindowname "$progress")
  if [ -n "$shot" ]; then
    import -window root ${crop:+-crop "$crop" +repage} "$shot"
  fi
  target=$win
  [ "$escape_to" = progress ] && target=$progress
  xdotool key --window "$target" Escape
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name "% Extracting ScrnGadg.gdg\$" >/dev/null 2>&1 && fail "Escape did not end the extract"
  kill -0 "$pid" 2>/dev/null || fail "the window closed with the extract"
  written=$(find "$folder" -maxdepth 1 -name '*.tga' | wc -l)
  [ "$written" -gt 0 ] && [ "$written" -lt "$images" ] || fail "$written of $images images were written"
  win=$(xdotool search --onlyvisible --name "^ScrnGadg.gdg - Tarnwick\$" 2>/dev/null | head -1 || true)
  [ -n "$win" ] || fail "the window lost its title after the extract"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
  xdotool key --window "$win" Escape 2>/dev/null || true
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "Escape closed the window after the extract"
  # File > Exit from the keyboard; the window may be gone before xdotool is done with it.
  xdotool key --window "$win" alt+f 2>/dev/null || true
  sleep 0.3
  xdotool key --window "$win" x 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "File > Exit did not close the window after the extract"
  wait "$pid" || true
}
