#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own (not the test prefix), as a
# modder meets it:
# - installed silently for the current user, its files lie in %LOCALAPPDATA%\Programs\Tarnwick,
#   the uninstall entry and the six file types are registered under HKEY_CURRENT_USER, a
#   type another program had is kept to be given back, the programs carry the project's
#   version and icon, and a .pix opened through its registered command opens the window on it;
# - uninstalled silently, every file and key it added is gone, the type another program took
#   over meanwhile stays that program's, the one it had before is given back, and everything
#   that was there before is still there;
# - installed silently for every user (Wine runs programs elevated) into a folder chosen with
#   /D= that holds a file of the user's, `start` of a .pix opens the window, and uninstalling
#   leaves the user's file and the folder.
#   installer_test.sh SETUP.exe PROGRAM_RESOURCES.exe SAMPLES VERSION
# PROGRAM_RESOURCES is tests/windows/program_resources.cpp built for Windows, SAMPLES the sample
# files, VERSION the project's version number. Runs under xvfb-run itself when there is no
# display.
set -euo pipefail
setup=$(realpath "$1")
resources=$(realpath "$2")
samples=$(realpath "$3")
version=$4
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$setup" "$resources" "$samples" "$version"
fi
work=$(mktemp -d)
pid=""
# The fresh prefix's user folders link into HOME: a home of its own keeps the real one clean.
# Wine's menu builder would write Linux desktop entries and MIME types for what is installed.
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1
wineserver -w

windows_path() { echo "Z:${1//\//\\}"; }
# The Linux path of a path on the prefix's drive C:.
drive_c() { local p=${1#[Cc]:}; echo "$WINEPREFIX/drive_c${p//\\//}"; }

# snapshot NAME: NAME.files, the prefix's files, and NAME.keys, its registry keys, once every
# Wine program has ended; NAME.reg keeps the registry's values for reg_value. The user's
# temporary folder is left out: Windows deletes what the uninstaller copies there itself at
# the next start.
snapshot() {
  wineserver -w
  (cd "$WINEPREFIX/drive_c" && find . ! -path './users/*/Temp/*' | sort) >"$work/$1.files"
  local hive
  : >"$work/$1.reg"
  for hive in HKEY_CURRENT_USER HKEY_LOCAL_MACHINE; do
    wine regedit /E "$(windows_path "$work/$1.$hive")" "$hive"
    wineserver -w
    iconv -f UTF-16 -t UTF-8 "$work/$1.$hive" | tr -d '\r' >>"$work/$1.reg"
  done
  grep '^\[' "$work/$1.reg" | sort -u >"$work/$1.keys"
}

# reg_value SNAPSHOT KEY NAME: the value NAME ("" for the default value) of KEY as regedit
# wrote it (a string without its quotes and escapes; dword:..., hex(0): as written); fails
# when there is none.
reg_value() {
  awk -v key="[$2]" -v name="$3" '
    BEGIN { wanted = (name == "") ? "@=" : "\"" name "\"=" }
    /^\[/ { inside = ($0 == key); next }
    inside && index($0, wanted) == 1 {
      value = substr($0, length(wanted) + 1)
      if (value ~ /^".*"$/) {
        value = substr(value, 2, length(value) - 2)
        gsub(/\\"/, "\"", value)
        gsub(/\\\\/, "\\", value)
      }
      print value
      found = 1
      exit
    }
    END { exit !found }' "$work/$1.reg"
}

# expect SNAPSHOT KEY NAME VALUE
expect() {
  local got
  got=$(reg_value "$1" "$2" "$3") || fail "$2 has no value '${3:-(default)}'"
  [ "$got" = "$4" ] || fail "$2 '${3:-(default)}' is '$got', not '$4'"
}

# expect_registered SNAPSHOT ROOT FOLDER: the uninstall entry and the six file types under ROOT
# (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE) for an installation in FOLDER.
types=(azp gdg spr stm pix sfx)
expect_registered() {
  local snap=$1 root=$2 folder=$3 type
  local entry="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwick"
  local classes="$root\\Software\\Classes"
  local open="\"$folder\\tarnwick.exe\" \"%1\""
  expect "$snap" "$entry" DisplayName "Tarnwick"
  expect "$snap" "$entry" DisplayVersion "$version"
  expect "$snap" "$entry" Publisher "The Tarnwick developers"
  expect "$snap" "$entry" InstallLocation "$folder"
  expect "$snap" "$entry" DisplayIcon "$folder\\tarnwick.exe,0"
  expect "$snap" "$entry" UninstallString "\"$folder\\uninstall.exe\""
  expect "$snap" "$entry" QuietUninstallString "\"$folder\\uninstall.exe\" /S"
  expect "$snap" "$entry" NoModify "dword:00000001"
  expect "$snap" "$entry" NoRepair "dword:00000001"
  for type in "${types[@]}"; do
    expect "$snap" "$classes\\.$type" "" "Tarnwick.$type"
    expect "$snap" "$classes\\.$type\\OpenWithProgids" "Tarnwick.$type" "hex(0):"
    expect "$snap" "$classes\\Tarnwick.$type\\shell\\open\\command" "" "$open"
    expect "$snap" "$classes\\Tarnwick.$type\\DefaultIcon" "" "$folder\\tarnwick.exe,0"
    expect "$snap" "$classes\\SystemFileAssociations\\.$type\\shell\\Tarnwick" "" "Open with Tarnwick"
    expect "$snap" "$classes\\SystemFileAssociations\\.$type\\shell\\Tarnwick\\command" "" "$open"
  done
}

# expect_installed FOLDER: the files in FOLDER, and what Windows reads of the programs' version
# information and icons.
expect_installed() {
  local folder=$1 file program key
  for file in tarnwick.exe tarnwick-cli.exe tarnwick-samples.exe LICENSE.txt README.txt uninstall.exe; do
    [ -f "$(drive_c "$folder\\$file")" ] || fail "$folder\\$file was not installed"
  done
  grep -q "MIT License" "$(drive_c "$folder\\LICENSE.txt")" || fail "LICENSE.txt holds no licence"
  local report
  report=$(wine "$resources" "$folder\\tarnwick.exe" "$folder\\tarnwick-cli.exe" "$folder\\tarnwick-samples.exe" | tr -d '\r') ||
    fail "the installed programs' version information cannot be read: $report"
  for program in tarnwick.exe tarnwick-cli.exe tarnwick-samples.exe; do
    for key in "ProductName=Tarnwick" "ProductVersion=$version" "FileVersion=$version" "fixed=$version.0" \
               "CompanyName=The Tarnwick developers" "OriginalFilename=$program" "icon=yes"; do
      grep -q -x -F "$program $key" <<<"$report" || fail "$program lacks $key; Windows reads: $(grep "^$program " <<<"$report")"
    done
    grep -q "^$program FileDescription=Tarnwick" <<<"$report" || fail "$program has no description"
    grep -q "^$program LegalCopyright=Copyright (c) 2026 The Tarnwick developers" <<<"$report" || fail "$program has no copyright"
  done
}

# opens_window COMMAND...: COMMAND opens the window on the sample picture bank; Escape closes it.
opens_window() {
  "$@" &
  pid=$!
  local win="" title="KRImages.pix - Tarnwick"
  for _ in $(seq 150); do
    win=$(xdotool search --name "^$title\$" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || fail "'$*' opened no window titled '$title'"
  xdotool windowfocus "$win" 2>/dev/null || true
  # Alt+F4 closes the window, as its close box does (Escape never closes it).
  xdotool key --window "$win" alt+F4
  for _ in $(seq 50); do
    xdotool search --name "^$title\$" >/dev/null 2>&1 || break
    sleep 0.2
  done
  xdotool search --name "^$title\$" >/dev/null 2>&1 && fail "Alt+F4 did not close the window"
  wait "$pid" || true
  pid=""
}

# expect_removed BEFORE INSTALLED AFTER [KEPT_KEY...]: every file and key that was added between
# BEFORE and INSTALLED is gone in AFTER (but KEPT_KEY, another program's now), and everything
# of BEFORE is still there.
expect_removed() {
  local before=$1 installed=$2 after=$3
  shift 3
  local left missing
  left=$(comm -13 "$work/$before.files" "$work/$installed.files" | comm -12 - "$work/$after.files")
  [ -z "$left" ] || fail "the uninstaller left files: $left"
  left=$(comm -13 "$work/$before.keys" "$work/$installed.keys" | comm -12 - "$work/$after.keys" |
         grep -v -x -F -f <(printf '[%s]\n' "$@" "") || true)
  [ -z "$left" ] || fail "the uninstaller left keys: $left"
  missing=$(comm -23 "$work/$before.files" "$work/$after.files")
  [ -z "$missing" ] || fail "the uninstaller removed files it did not install: $missing"
  missing=$(comm -23 "$work/$before.keys" "$work/$after.keys")
  [ -z "$missing" ] || fail "the uninstaller removed keys it did not make: $missing"
}

# The installer itself says what it installs.
setup_report=$(wine "$resources" "$(windows_path "$setup")" | tr -d '\r') || fail "the installer has no version information"
grep -q -x -F "$(basename "$setup") ProductVersion=$version" <<<"$setup_report" ||
  fail "the installer is not of version $version: $setup_report"

pix=$(windows_path "$samples/pix/KRImages.pix")
classes='HKEY_CURRENT_USER\Software\Classes'

# Another program opens .sfx files already; the user keeps a file in the folder of the second
# installation. %LOCALAPPDATA%\Programs, Windows's folder for the programs of one user, exists
# on Windows; a fresh prefix has none.
wine reg add "$classes\\.sfx" /ve /d Other.sfx /f >/dev/null
wine reg add "$classes\\Other.sfx\\shell\\open\\command" /ve /d 'notepad.exe "%1"' /f >/dev/null
mkdir -p "$(drive_c 'C:\Mod Tools\Tarnwick')"
echo "my notes" >"$(drive_c 'C:\Mod Tools\Tarnwick\notes.txt')"
user_programs=$(wine cmd /c 'echo %LOCALAPPDATA%\Programs' | tr -d '\r')
mkdir -p "$(drive_c "$user_programs")"
snapshot before

# For the current user. /CurrentUser stands in for a user without administrator rights.
wine "$(windows_path "$setup")" /S /CurrentUser
snapshot user
folder="$user_programs\\Tarnwick"
expect_registered user HKEY_CURRENT_USER "$folder"
expect user "$classes\\.sfx" "Tarnwick.previous" "Other.sfx"
[ -f "$(drive_c "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Tarnwick.lnk")" ] ||
  fail "no Start-menu entry for the current user"
expect_installed "$folder"
# Wine's start does not read HKEY_CURRENT_USER's classes: the registered command is run as
# Windows runs it.
command=$(reg_value user "$classes\\Tarnwick.pix\\shell\\open\\command" "")
program=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
[ -n "$program" ] || fail "the open command of .pix is '$command', not '\"PROGRAM\" \"%1\"'"
opens_window wine "$program" "$pix"

# Meanwhile another program takes .gdg files over.
wine reg add "$classes\\.gdg" /ve /d Other.gdg /f >/dev/null
wine "$folder\\uninstall.exe" /S
wineserver -w
wineboot -r >/dev/null 2>&1
snapshot user-removed
expect_removed before user user-removed "$classes\\.gdg"
expect user-removed "$classes\\.gdg" "" "Other.gdg"
expect user-removed "$classes\\.sfx" "" "Other.sfx"
reg_value user-removed "$classes\\.sfx" "Tarnwick.previous" >/dev/null && fail "the uninstaller left Tarnwick.previous"
reg_value user-removed "$classes\\.gdg\\OpenWithProgids" "Tarnwick.gdg" >/dev/null && fail "the uninstaller left .gdg's OpenWithProgids"
echo "installed and uninstalled for the current user"

# For every user, into a folder of the user's choice; /D= has to reach the installer
# unquoted, as cmd passes it.
wine reg delete "$classes\\.gdg" /f >/dev/null
snapshot before-all
folder='C:\Mod Tools\Tarnwick'
wine cmd /c "$(windows_path "$setup") /S /D=$folder"
snapshot all
expect_registered all HKEY_LOCAL_MACHINE "$folder"
expect_installed "$folder"
[ -f "$(drive_c 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tarnwick.lnk')" ] ||
  fail "no Start-menu entry for every user"
opens_window wine start "$pix"
uninstall=$(reg_value all 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick' QuietUninstallString)
wine "$(sed 's/^"\(.*\)" \/S$/\1/' <<<"$uninstall")" /S
wineserver -w
wineboot -r >/dev/null 2>&1
snapshot all-removed
expect_removed before-all all all-removed
[ "$(cat "$(drive_c "$folder\\notes.txt")")" = "my notes" ] || fail "the uninstaller touched the user's file"
echo "installed and uninstalled for every user, into '$folder'"
