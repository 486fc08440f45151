#!/usr/bin/env bash
# libopenmpt for the engine stand-in: cross-built for 32-bit Windows (MinGW-w64
# with posix threads, static) from Debian's source packages, once per machine,
# into a cache outside the clone keyed by the package versions. MO3 modules
# with compressed samples decode through mpg123 (built the same way) and
# stb_vorbis (Debian's libstb-dev).
#   scripts/libopenmpt.sh            builds into the cache unless it is there
#   scripts/libopenmpt.sh --prefix   prints the cache folder (what CMake uses)
set -euo pipefail

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-suite
host=i686-w64-mingw32

# The versions the machine's own package lists offer (binary packages, so no
# source index is needed to find the cache); a binary rebuild suffix is
# dropped. Reading the lists takes seconds, so the answer is kept until the
# lists change.
mkdir -p "$cache_root"
lists_stamp=$(stat -c %Y /var/lib/apt/lists 2>/dev/null || echo 0)
memo=$cache_root/versions
if [ "$(sed -n 1p "$memo" 2>/dev/null)" != "$lists_stamp" ]; then
  versions=$(apt-cache show --no-all-versions libopenmpt0 libmpg123-0 2>/dev/null |
    awk '/^Package:/ { p = $2 } /^Version:/ { sub(/\+b[0-9]+$/, "", $2); print p, $2 }')
  printf '%s\n%s\n' "$lists_stamp" "$versions" >"$memo"
fi
openmpt_version=$(awk '$1 == "libopenmpt0" { print $2 }' "$memo")
mpg123_version=$(awk '$1 == "libmpg123-0" { print $2 }' "$memo")
if [ -z "$openmpt_version" ] || [ -z "$mpg123_version" ]; then
  rm -f "$memo"
  echo "libopenmpt.sh: no libopenmpt0 or libmpg123-0 in the package lists (apt-get update first)" >&2
  exit 1
fi
prefix=$cache_root/libopenmpt-${openmpt_version}_mpg123-${mpg123_version}-$host
if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$prefix/done" ] && exit 0

work=$(mktemp -d "$cache_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS

# A private apt configuration with the deb-src twins of the machine's own
# sources, so that nothing of the system's configuration changes.
apt_dir=$work/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] || continue
  sed -n -E 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
apt-get "${apt_opts[@]}" -qq update

# Downloads a source package and unpacks it as dpkg-source does (the original
# tarball, then the debian folder and its patch series). Only files whose
# checksum matches the package's signed description are used: some archives
# lack an optional upstream signature file, which makes apt-get report failure.
fetch_source() {
  local name=$1 version=$2 dir=$work/src/$1
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" -qq source --download-only "$name=$version" >/dev/null 2>&1) || true
  local dsc
  dsc=$(ls "$dir"/*.dsc)
  (cd "$dir" && awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f && $3 !~ /\.asc$/ { print $1 "  " $3 }' \
    "$dsc" | sha256sum -c --quiet)
  mkdir -p "$dir/tree"
  tar -xf "$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$')" -C "$dir/tree" --strip-components=1
  tar -xf "$(ls "$dir"/*.debian.tar.*)" -C "$dir/tree"
  if [ -f "$dir/tree/debian/patches/series" ]; then
    local p
    for p in $(grep -v '^#' "$dir/tree/debian/patches/series"); do
      patch -d "$dir/tree" -p1 -s <"$dir/tree/debian/patches/$p"
    done
  fi
  echo "$dir/tree"
}

staging=$work/prefix
mkdir -p "$staging/lib/pkgconfig" "$staging/include" "$staging/stb/stb_vorbis"
export CC=$host-gcc-posix CXX=$host-g++-posix
flags="-O2 -msse2 -mfpmath=sse"

# libmpg123 alone, without assembly (the emulator and every CPU run it)
src=$(fetch_source mpg123 "$mpg123_version")
(cd "$src" && ./configure --host=$host --prefix="$staging" --enable-static --disable-shared \
  --with-cpu=generic_fpu --disable-modules --with-audio=dummy --enable-network=no --enable-ipv6=no \
  CFLAGS="$flags" >"$work/mpg123-configure.log" 2>&1 &&
  make -j"$(nproc)" src/libmpg123/libmpg123.la libmpg123.pc >"$work/mpg123-make.log" 2>&1) ||
  { tail -20 "$work"/mpg123-*.log >&2; exit 1; }
cp "$src/src/libmpg123/.libs/libmpg123.a" "$staging/lib/"
cp "$src/src/libmpg123/mpg123.h" "$src/src/libmpg123/fmt123.h" "$staging/include/"
sed "s|^prefix=.*|prefix=$staging|" "$src/libmpg123.pc" >"$staging/lib/pkgconfig/libmpg123.pc"

# libopenmpt finds stb_vorbis as <stb_vorbis/stb_vorbis.c>, declarations only;
# the engine compiles the implementation from the same Debian header
printf '#include "/usr/include/stb/stb_vorbis.h"\n' >"$staging/stb/stb_vorbis/stb_vorbis.c"
src=$(fetch_source libopenmpt "$openmpt_version")
(cd "$src" && PKG_CONFIG_LIBDIR="$staging/lib/pkgconfig" ./configure --host=$host --prefix="$staging" \
  --enable-static --disable-shared --without-zlib --with-mpg123 --without-ogg --without-vorbis \
  --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile \
  --without-flac --without-sdl2 --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
  CPPFLAGS="-DMPT_WITH_STBVORBIS -I$staging/stb" CFLAGS="$flags" CXXFLAGS="$flags" \
  >"$work/openmpt-configure.log" 2>&1 &&
  make -j"$(nproc)" >"$work/openmpt-make.log" 2>&1 && make install >"$work/openmpt-install.log" 2>&1) ||
  { tail -20 "$work"/openmpt-*.log >&2; exit 1; }

rm -rf "$prefix"
mkdir -p "$prefix"
cp -r "$staging/include" "$prefix/"
mkdir -p "$prefix/lib"
cp "$staging"/lib/*.a "$prefix/lib/"
echo "libopenmpt $openmpt_version, mpg123 $mpg123_version: built in $((SECONDS - started)) s" >"$prefix/done"
cat "$prefix/done"
