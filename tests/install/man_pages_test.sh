#!/usr/bin/env bash
# After cmake --install into a temporary prefix both manual pages render without a warning,
# tarnwick-cli's page has its own entry for every command, option and family that
# `tarnwick-cli --help` names (and its synopsis every option of each command), and the window's
# page names every family's menu.
#   man_pages_test.sh CMAKE BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
# shellcheck source=installed_prefix.sh
source "$(dirname "$0")/installed_prefix.sh"
install_into_temporary_prefix "$1" "$2"
source_folder=$3
pages="$prefix/share/man/man1"
version=$("$prefix/bin/tarnwick-cli" --version | cut -d' ' -f2)
export LC_ALL=C.UTF-8 MANROFFSEQ=''

for page in tarnwick tarnwick-cli; do
  [ -f "$pages/$page.1" ] || fail "share/man/man1/$page.1 is not installed"
  [ "$(man -M "$prefix/share/man" -w "$page" 2>/dev/null)" = "$pages/$page.1" ] || fail "man $page does not find the installed page"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$pages/$page.1" 2>&1 >/dev/null) ||
    fail "man does not render $page.1"
  [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
  grep -q "^\.TH .* \"Tarnwick $version\"" "$pages/$page.1" || fail "$page.1 does not carry the version $version"
done

# A section of a rendered page, without its heading.
section() {  # section PAGE HEADING
  MANWIDTH=200 man -l "$pages/$1.1" 2>/dev/null | col -bx |
    awk -v heading="$2" '/^[A-Z]/ { inside = ($0 == heading); next } inside'
}

help=$("$prefix/bin/tarnwick-cli" --help) || fail "tarnwick-cli --help fails"
synopsis=$(section tarnwick-cli SYNOPSIS)
commands=$(section tarnwick-cli COMMANDS)
options=$(section tarnwick-cli OPTIONS)
families=$(section tarnwick-cli FAMILIES)
usage_lines=$(grep -E '^(Usage:)? *tarnwick-cli ' <<<"$help")
[ "$(wc -l <<<"$usage_lines")" -ge 6 ] || fail "tarnwick-cli --help has no usage lines to check: $help"
while read -r line; do
  words=${line#Usage: }
  words=${words#tarnwick-cli }
  words=${words#\[FAMILY\] }
  command=${words%% *}
  line_options=$(grep -oE -- '--[a-z]+' <<<"$line" || true)
  if [[ $command != -* ]]; then
    grep -qE "^ +$command( |$)" <<<"$commands" || fail "tarnwick-cli.1 has no entry for the command $command"
    synopsis_line=$(grep -E "^ +tarnwick-cli \[FAMILY\] $command( |$)" <<<"$synopsis") ||
      fail "the synopsis of tarnwick-cli.1 has no line for $command"
  else
    synopsis_line=$(grep -E "^ +tarnwick-cli --" <<<"$synopsis") || fail "the synopsis of tarnwick-cli.1 has no line for the options alone"
  fi
  for option in $line_options; do
    grep -qE -- "^ +$option( |,|$)" <<<"$options" || fail "tarnwick-cli.1 has no entry for the option $option"
    grep -qE -- "(^| |\[)$option( |\]|$)" <<<"$synopsis_line" || fail "the synopsis of $command in tarnwick-cli.1 lacks $option"
  done
done <<<"$usage_lines"
family_list=$(sed -n 's/^FAMILY is one of: \([^;]*\);.*/\1/p' <<<"$help" | tr -d ',')
[ -n "$family_list" ] || fail "tarnwick-cli --help names no families: $help"
for family in $family_list; do
  grep -qE "^ +$family( |$)" <<<"$families" || fail "tarnwick-cli.1 has no entry for the family $family"
done

menus=$(section tarnwick MENUS | tr -s ' \n' '  ')
titles=$(grep -o 'menuTitle = L"[^"]*"' "$source_folder/commands/families.cpp" | cut -d'"' -f2)
[ -n "$titles" ] || fail "no menu titles found in commands/families.cpp"
while read -r title; do
  [[ $menus == *"$title"* ]] || fail "tarnwick.1 does not name the menu $title"
done <<<"$titles"
section tarnwick "SEE ALSO" | grep -q 'tarnwick-cli(1)' || fail "tarnwick.1 does not point to tarnwick-cli(1)"
section tarnwick-cli "SEE ALSO" | grep -q 'tarnwick(1)' || fail "tarnwick-cli.1 does not point to tarnwick(1)"
echo "both manual pages render and cover what tarnwick-cli --help names"
