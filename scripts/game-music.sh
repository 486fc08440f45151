#!/usr/bin/env bash
# Real-world music for the sound tests, written by nobody here: Debian's game
# data packages pingus-data (IT, S3M), tecnoballz-data (MOD) and
# frozen-bubble-data (Ogg Vorbis), fetched with apt-get download and unpacked
# with dpkg -x (never installed), once per machine, into a cache outside the
# clone keyed by the package versions; beside them an MP3 that Debian's lame
# makes from the Ogg piece. Nothing of them is committed.
#   scripts/game-music.sh            fetches into the cache unless it is there
#   scripts/game-music.sh --prefix   prints the cache folder (what CMake uses)
# The folder then holds the pieces under short names (piece.it, piece.s3m,
# piece.mod, piece.ogg, piece.mp3).
set -euo pipefail

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-suite
packages=(pingus-data tecnoballz-data frozen-bubble-data)

# The versions the machine's package lists offer, kept until the lists change.
mkdir -p "$cache_root"
lists_stamp=$(stat -c %Y /var/lib/apt/lists 2>/dev/null || echo 0)
memo=$cache_root/game-music-versions
if [ "$(sed -n 1p "$memo" 2>/dev/null)" != "$lists_stamp" ]; then
  versions=$(apt-cache show --no-all-versions "${packages[@]}" 2>/dev/null |
    awk '/^Package:/ { p = $2 } /^Version:/ { print p, $2 }')
  printf '%s\n%s\n' "$lists_stamp" "$versions" >"$memo"
fi
key=""
for p in "${packages[@]}"; do
  v=$(awk -v p="$p" '$1 == p { print $2 }' "$memo")
  if [ -z "$v" ]; then
    rm -f "$memo"
    echo "game-music.sh: no $p in the package lists (apt-get update first)" >&2
    exit 1
  fi
  key=$key${key:+_}$p-$v
done
prefix=$cache_root/game-music-$key
if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$prefix/done" ] && exit 0

work=$(mktemp -d "$cache_root/game-music.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS
# the machine's own sources, as its apt configuration names them; the
# download runs as root here, so apt's sandbox user is not asked to write
(cd "$work" && apt-get -qq -o APT::Sandbox::User=root download \
  "$(awk '$1 == "pingus-data" { print $1 "=" $2 }' "$memo")" \
  "$(awk '$1 == "tecnoballz-data" { print $1 "=" $2 }' "$memo")" \
  "$(awk '$1 == "frozen-bubble-data" { print $1 "=" $2 }' "$memo")" >/dev/null)
for deb in "$work"/*.deb; do
  dpkg -x "$deb" "$work/tree"
done

# one piece of each format: a few minutes of real music each, with
# instruments, stereo and loops of their own
staging=$work/pieces
mkdir -p "$staging"
games=$work/tree/usr/share/games
cp "$games/pingus/data/music/gd-cancn.it" "$staging/piece.it"
cp "$games/pingus/data/music/gd-giirm.s3m" "$staging/piece.s3m"
cp "$games/tecnoballz/musics/area1-game.mod" "$staging/piece.mod"
cp "$games/frozen-bubble/snd/introzik.ogg" "$staging/piece.ogg"
# the MP3: the Ogg piece decoded and encoded again at 192 kbit/s
oggdec -Q -o "$work/piece.wav" "$staging/piece.ogg"
lame --quiet -b 192 "$work/piece.wav" "$staging/piece.mp3"

rm -rf "$prefix"
mkdir -p "$prefix"
cp "$staging"/* "$prefix/"
echo "${packages[*]} ($key): fetched in $((SECONDS - started)) s" >"$prefix/done"
cat "$prefix/done"
