#!/usr/bin/env bash
# After cmake --install into a temporary prefix the desktop knows the six file types: each
# sample gets Tarnwick's type from xdg-mime (through the generic reader of the MIME database
# and through GLib's, as GNOME uses), the desktop entry is the application for each type, and
# the desktop entry and the AppStream data pass their validators.
#   desktop_types_test.sh CMAKE BUILD_FOLDER SAMPLE_MAKER
set -euo pipefail
# shellcheck source=installed_prefix.sh
source "$(dirname "$0")/installed_prefix.sh"
install_into_temporary_prefix "$1" "$2"
samples="$prefix/samples"
"$3" "$samples" >/dev/null || fail "the sample maker failed"
share="$prefix/share"

[ -f "$share/mime/mime.cache" ] || fail "the install did not bring the prefix's MIME database up to date"
[ -f "$share/applications/mimeinfo.cache" ] || fail "the install did not bring the prefix's desktop-entry cache up to date"

# The same files under other names, as modders name theirs; and a Scream Tracker module, whose
# .stm stays the module's.
mkdir "$samples/more"
cp "$samples/sprite/Soldier" "$samples/more/Unit.spr"
cp "$samples/sprite/Soldier" "$samples/more/SOLDIER"
cp "$samples/sprite/TerrainA.stm" "$samples/more/Hills.stm"
cp "$samples/pix/KRImages.pix" "$samples/more/krimages.PIX"
printf '%-20s!Scream!\x1a\x02' 'a song' >"$samples/more/song.stm"

# FILE  TYPE-FROM-THE-GENERIC-READER  TYPE-FROM-GLIB ("-": that reader is not asked)
cases=(
  "fx/Effects.azp       application/x-tarnwick-azp application/x-tarnwick-azp"
  "tanks/Vehicles.azp   application/x-tarnwick-azp application/x-tarnwick-azp"
  "gadget/ScrnGadg.gdg  application/x-tarnwick-gdg application/x-tarnwick-gdg"
  "sprite/Soldier       application/x-tarnwick-spr application/x-tarnwick-spr"
  "sprite/Terrain       application/x-tarnwick-spr application/x-tarnwick-spr"
  "sprite/TerrainA.stm  application/x-tarnwick-stm application/x-tarnwick-stm"
  "pix/KRImages.pix     application/x-tarnwick-pix application/x-tarnwick-pix"
  "sfx/music.sfx        application/x-tarnwick-sfx application/x-tarnwick-sfx"
  "more/Unit.spr        application/x-tarnwick-spr application/x-tarnwick-spr"
  "more/SOLDIER         application/x-tarnwick-spr application/x-tarnwick-spr"
  "more/krimages.PIX    application/x-tarnwick-pix application/x-tarnwick-pix"
  # The generic reader takes the first database's type for an extension two claim.
  "more/Hills.stm       -                          application/x-tarnwick-stm"
  "more/song.stm        audio/x-stm                audio/x-stm"
)

# The prefix as a user's own data folder (~/.local) and as a system one (/usr/local), each
# before the system's database.
empty_home="$prefix/empty-home"
mkdir "$empty_home"
arrangements=("$share /usr/share" "$empty_home $share:/usr/share")

query() {  # query DESKTOP ARRANGEMENT xdg-mime ARGS...
  local desktop=$1 home dirs
  read -r home dirs <<<"$2"
  shift 2
  env -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DESKTOP_SESSION -u XDG_SESSION_DESKTOP \
      XDG_CURRENT_DESKTOP="$desktop" XDG_DATA_HOME="$home" XDG_DATA_DIRS="$dirs" \
      PATH="$prefix/bin:$PATH" "$@" 2>/dev/null
}

for arrangement in "${arrangements[@]}"; do
  for case in "${cases[@]}"; do
    read -r file generic glib <<<"$case"
    for reader in generic:"$generic" GNOME:"$glib"; do
      desktop=${reader%%:*}
      expected=${reader#*:}
      [ "$expected" = - ] && continue
      [ "$desktop" = generic ] && desktop=""
      got=$(query "$desktop" "$arrangement" xdg-mime query filetype "$samples/$file")
      [ "$got" = "$expected" ] || fail "$file is '$got', not $expected (${desktop:-generic} desktop, data folders $arrangement)"
    done
  done
done

desktop="$share/applications/tarnwick.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"

# The one list of types, in the MIME package, the desktop entry and the AppStream data alike.
declared=$(grep -o 'mime-type type="[^"]*"' "$share/mime/packages/tarnwick.xml" | cut -d'"' -f2 | sort)
[ "$(wc -l <<<"$declared")" = 6 ] || fail "the MIME package declares $(wc -l <<<"$declared") types, not six"
opened=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
[ "$opened" = "$declared" ] || fail "the desktop entry opens '$opened', not the declared types '$declared'"
metainfo="$share/metainfo/io.github.tarnwick.tarnwick.metainfo.xml"
provided=$(grep -o '<mediatype>[^<]*' "$metainfo" | cut -d'>' -f2 | sort)
[ "$provided" = "$declared" ] || fail "the AppStream data provides '$provided', not the declared types '$declared'"

for type in $declared; do
  for arrangement in "${arrangements[@]}"; do
    for desktop in "" GNOME; do
      got=$(query "$desktop" "$arrangement" xdg-mime query default "$type")
      [ "$got" = tarnwick.desktop ] || fail "$type opens with '$got', not tarnwick.desktop (${desktop:-generic} desktop, data folders $arrangement)"
    done
  done
done

appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli refuses the AppStream data"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli refuses the installed tree"
echo "the six types are known to the desktop in $prefix"
