#!/usr/bin/env bash
# libopenmpt for the engine stand-in: cross-built for 32-bit Windows (MinGW-w64
# with posix threads, static) from Debian's source packages, once per machine,
# into a cache outside the clone keyed by the package versions. MO3 modules
# with compressed samples decode through mpg123 (built the same way) and
# stb_vorbis (Debian's libstb-dev).
#   scripts/libopenmpt.sh            builds into the cache unless it is there
#   scripts/libopenmpt.sh --prefix   prints the cache folder (what CMake uses)
set -euo pipefail

. "$(dirname "$0")/debian_source.sh"

versions=$(package_versions versions libopenmpt0 libmpg123-0)
openmpt_version=$(awk '$1 == "libopenmpt0" { print $2 }' <<<"$versions")
mpg123_version=$(awk '$1 == "libmpg123-0" { print $2 }' <<<"$versions")
if [ -z "$openmpt_version" ] || [ -z "$mpg123_version" ]; then
  rm -f "$cache_root/versions"
  echo "libopenmpt.sh: no libopenmpt0 or libmpg123-0 in the package lists (apt-get update first)" >&2
  exit 1
fi
prefix=$cache_root/libopenmpt-${openmpt_version}_mpg123-${mpg123_version}-$host
begin_cache_build "$prefix" "$@"

staging=$work/prefix
mkdir -p "$staging/lib/pkgconfig" "$staging/include" "$staging/stb/stb_vorbis"
export CC=$host-gcc-posix CXX=$host-g++-posix
flags="-O2 -msse2 -mfpmath=sse"

# libmpg123 alone, without assembly (the emulator and every CPU run it)
src=$(fetch_source "$work" mpg123 "$mpg123_version")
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
src=$(fetch_source "$work" libopenmpt "$openmpt_version")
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
