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
# shellcheck source=debian_source.sh
. "$(dirname "$0")/debian_source.sh"

packages=(pingus-data tecnoballz-data frozen-bubble-data)
# (packages for all architectures: their versions carry no binary rebuild
# suffix for package_versions to drop, so they name the files to download)
versions=$(package_versions game-music-versions "${packages[@]}")
key="" wanted=()
for p in "${packages[@]}"; do
  v=$(awk -v p="$p" '$1 == p { print $2 }' <<<"$versions")
  if [ -z "$v" ]; then
    rm -f "$cache_root/game-music-versions"
    echo "game-music.sh: no $p in the package lists (apt-get update first)" >&2
    exit 1
  fi
  key=$key${key:+_}$p-$v
  wanted+=("$p=$v")
done
prefix=$cache_root/game-music-$key
begin_cache "$prefix" "$@"

# the machine's own sources, as its apt configuration names them; the
# download runs as root here, so apt's sandbox user is not asked to write
(cd "$work" && apt-get -qq -o APT::Sandbox::User=root download "${wanted[@]}" >/dev/null)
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
