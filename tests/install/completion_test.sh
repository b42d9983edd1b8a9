#!/usr/bin/env bash
# After cmake --install into a temporary prefix bash-completion loads tarnwick-cli's
# completion from there, and it offers the families and commands, each command's options as
# `tarnwick-cli --help` shows them, the packed files in a folder by their names, and the
# members of a sample file as `tarnwick-cli list` prints them.
#   completion_test.sh CMAKE BUILD_FOLDER SAMPLE_MAKER
set -euo pipefail
# shellcheck source=installed_prefix.sh
source "$(dirname "$0")/installed_prefix.sh"
install_into_temporary_prefix "$1" "$2"
"$3" "$prefix/samples" >/dev/null || fail "the sample maker failed"
export PATH="$prefix/bin:$PATH"

# A folder of packed files and others; the picture bank's member Tiles renamed "Map Key"
# through an extract and a rebuild, for a name the shell must quote.
folder="$prefix/folder"
mkdir -p "$folder/Sub Folder"
cp "$prefix/samples/pix/KRImages.pix" "$prefix/samples/sfx/music.sfx" "$prefix/samples/sprite/Soldier" \
   "$prefix/samples/sprite/TerrainA.stm" "$prefix/samples/fx/Effects.azp" "$folder/"
touch "$folder/notes.txt" "$folder/Soldier.txt"
(
  cd "$prefix/samples/pix"
  tarnwick-cli extract KRImages.pix >/dev/null 2>&1
  sed -i 's/^Tiles\r$/Map Key\r/' PIXDATA.TXT
  mv Tiles.tga "Map Key.tga"
  tarnwick-cli rebuild KRImages.pix >/dev/null 2>&1
) || fail "could not make a picture bank with a member named 'Map Key'"
cp "$prefix/samples/pix/KRImages.pix" "$folder/Renamed.pix"

# Completes the words (the last one being completed) as bash-completion would, in $folder;
# prints the offers sorted, one per line.
complete_words() {
  (
    cd "$folder"
    # shellcheck disable=SC1091 # the system's bash-completion
    source /usr/share/bash-completion/bash_completion
    BASH_COMPLETION_USER_DIR="$prefix/no-user-completions" XDG_DATA_DIRS="$prefix/share" \
      _completion_loader tarnwick-cli >/dev/null 2>&1 || true
    registered=$(complete -p tarnwick-cli 2>/dev/null) || { echo "no completion loaded"; exit; }
    function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registered")
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "$function" tarnwick-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
  )
}

expect() {  # expect "OFFER OFFER ..." WORD...
  local expected got
  expected=$(tr ' ' '\n' <<<"$1" | sed 's/\\_/ /g' | sort)
  shift
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "completing '$*' offers [$(tr "\n" " " <<<"$got")], not [$(tr "\n" " " <<<"$expected")]"
}

families="fx gadget pix sfx sprite tanks"
commands="extract list rebuild replace verify watch"
# A space in an offer is written \_ here.
expect "$families $commands"                         tarnwick-cli ""
expect "$commands"                                   tarnwick-cli pix ""
expect "rebuild replace"                             tarnwick-cli sprite re
expect "--help --version"                            tarnwick-cli -
expect "--long --json"                               tarnwick-cli list --
expect "--overwrite --png --to"                      tarnwick-cli extract --
expect "--from"                                      tarnwick-cli tanks rebuild -
expect ""                                            tarnwick-cli verify --
expect ""                                            tarnwick-cli --help ""
expect ""                                            tarnwick-cli pix unpack ""
expect "Effects.azp KRImages.pix Renamed.pix Soldier Sub\_Folder TerrainA.stm music.sfx" tarnwick-cli list ""
expect "KRImages.pix Renamed.pix Sub\_Folder"        tarnwick-cli pix extract ""
expect "Soldier Sub\_Folder TerrainA.stm"            tarnwick-cli sprite verify ""
expect "Sub\_Folder"                                 tarnwick-cli extract --to ""
expect "Sub\_Folder"                                 tarnwick-cli pix rebuild --from S
expect "Renamed.pix"                                 tarnwick-cli extract --to "Sub Folder" R
# With FAMILY named and no file of its names there, any file: one whose name says nothing.
expect "Effects.azp KRImages.pix Renamed.pix Soldier Soldier.txt Sub\_Folder TerrainA.stm music.sfx notes.txt" \
                                                     tarnwick-cli gadget list ""
expect "Badge Contours Sunrise Tiles"                tarnwick-cli extract KRImages.pix ""
expect "Badge Contours Sunrise Tiles"                tarnwick-cli pix extract --to 'Sub\ Folder' KRImages.pix ""
expect "Badge Contours Sunrise Tiles"                tarnwick-cli extract '"./KRImages.pix"' ""
expect "Badge Contours Map\\\_Key Sunrise"           tarnwick-cli pix extract --png Renamed.pix ""
expect "Map\\\_Key"                                  tarnwick-cli pix replace Renamed.pix M
expect "sound_000.wav sound_001.wav sound_002.wav sound_003.wav sound_004.wav" tarnwick-cli replace music.sfx sound
# A sprite file's MEMBER does not apply: nothing is offered.
expect ""                                            tarnwick-cli extract Soldier ""
expect ""                                            tarnwick-cli sprite replace KRImages.pix ""
expect "Badge Sunrise"                               tarnwick-cli extract ./KRImages.pix Contours Tiles ""

# Each command's options as --help shows them are offered after the command.
while read -r line; do
  words=${line#Usage: }
  words=${words#tarnwick-cli \[FAMILY\] }
  command=${words%% *}
  for option in $(grep -oE -- '--[a-z]+' <<<"$line" || true); do
    got=$(complete_words tarnwick-cli "$command" --)
    grep -qx -- "$option" <<<"$got" || fail "completing '$command --' does not offer $option, which --help shows"
  done
done < <(tarnwick-cli --help | grep -E '^(Usage:)? *tarnwick-cli \[FAMILY\] ')
echo "the completion offers what tarnwick-cli takes"
