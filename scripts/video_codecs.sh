#!/usr/bin/env bash
# The engine's video export writes WebM (VP8 video, Vorbis audio) with the
# reference libraries: libvpx, libwebm's muxer, libvorbis and libogg,
# cross-built for 32-bit Windows (MinGW-w64, static) from Debian's source
# packages, once per machine, into the cache outside the clone keyed by the
# package versions, as libopenmpt.sh does for the decoders.
#   scripts/video_codecs.sh            builds into the cache unless it is there
#   scripts/video_codecs.sh --prefix   prints the cache folder (what CMake uses)
set -euo pipefail
. "$(dirname "$0")/debian_source.sh"

versions=$(package_versions versions-video libvpx7 libwebm1 libvorbis0a libogg0)
version_of() { awk -v p="$1" '$1 == p { print $2 }' <<<"$versions"; }
vpx_version=$(version_of libvpx7)
webm_version=$(version_of libwebm1)
vorbis_version=$(version_of libvorbis0a)
ogg_version=$(version_of libogg0)
if [ -z "$vpx_version" ] || [ -z "$webm_version" ] || [ -z "$vorbis_version" ] || [ -z "$ogg_version" ]; then
  rm -f "$cache_root/versions-video"
  echo "video_codecs.sh: no libvpx7, libwebm1, libvorbis0a or libogg0 in the package lists (apt-get update first)" >&2
  exit 1
fi
prefix=$cache_root/video-vpx-${vpx_version}_webm-${webm_version}_vorbis-${vorbis_version}_ogg-${ogg_version}-$host
begin_cache_build "$prefix" "$@"

staging=$work/prefix
mkdir -p "$staging/lib/pkgconfig" "$staging/include"
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar
flags="-O2 -msse2 -mfpmath=sse"
jobs=$(nproc)
fail() { tail -20 "$work"/"$1"-*.log >&2; exit 1; }

# libvpx with the VP8 encoder only; its SIMD code (nasm) is chosen at run time
# by what the processor offers, so the emulator's older CPU runs it too.
src=$(fetch_source "$work" libvpx "$vpx_version")
mkdir -p "$work/vpx-build"
(cd "$work/vpx-build" && "$src/configure" --target=x86-win32-gcc --prefix="$staging" --as=nasm \
  --enable-static --disable-shared --disable-vp9 --disable-vp8-decoder --enable-vp8-encoder \
  --enable-runtime-cpu-detect --disable-examples --disable-tools --disable-docs --disable-unit-tests \
  --size-limit=16384x16384 >"$work/vpx-configure.log" 2>&1 &&
  make -j"$jobs" >"$work/vpx-make.log" 2>&1 && make install >"$work/vpx-install.log" 2>&1) || fail vpx

# libwebm's muxer (and the parser it includes), compiled as a plain archive:
# its own CMake build also makes tools and tests the engine does not need.
src=$(fetch_source "$work" libwebm "$webm_version")
mkdir -p "$work/webm-build" "$staging/include/webm/mkvmuxer" "$staging/include/webm/mkvparser" \
  "$staging/include/webm/common"
(for f in mkvmuxer/mkvmuxer mkvmuxer/mkvmuxerutil mkvmuxer/mkvwriter mkvparser/mkvparser; do
  $CXX -O2 -std=c++11 -I"$src" -c "$src/$f.cc" -o "$work/webm-build/$(basename $f).o" || exit 1
done && $AR rcs "$staging/lib/libwebm.a" "$work"/webm-build/*.o) >"$work/webm-make.log" 2>&1 || fail webm
cp "$src"/mkvmuxer/*.h "$staging/include/webm/mkvmuxer/"
cp "$src"/mkvparser/mkvparser.h "$staging/include/webm/mkvparser/"
cp "$src"/common/webmids.h "$staging/include/webm/common/"

src=$(fetch_source "$work" libogg "$ogg_version")
(cd "$src" && ./configure --host=$host --prefix="$staging" --enable-static --disable-shared \
  CFLAGS="$flags" >"$work/ogg-configure.log" 2>&1 &&
  make -j"$jobs" -C src >"$work/ogg-make.log" 2>&1 && make -C src install >"$work/ogg-install.log" 2>&1 &&
  make -C include install >>"$work/ogg-install.log" 2>&1 && cp ogg.pc "$staging/lib/pkgconfig/") || fail ogg

src=$(fetch_source "$work" libvorbis "$vorbis_version")
(cd "$src" && PKG_CONFIG_LIBDIR="$staging/lib/pkgconfig" ./configure --host=$host --prefix="$staging" \
  --enable-static --disable-shared --disable-docs --disable-examples --disable-oggtest \
  --with-ogg="$staging" CFLAGS="$flags" >"$work/vorbis-configure.log" 2>&1 &&
  make -j"$jobs" -C lib >"$work/vorbis-make.log" 2>&1 && make -C lib install >"$work/vorbis-install.log" 2>&1 &&
  make -C include install >>"$work/vorbis-install.log" 2>&1) || fail vorbis

rm -rf "$prefix"
mkdir -p "$prefix/lib"
cp -r "$staging/include" "$prefix/"
cp "$staging"/lib/*.a "$prefix/lib/"
echo "libvpx $vpx_version, libwebm $webm_version, libvorbis $vorbis_version, libogg $ogg_version: built in $((SECONDS - started)) s" >"$prefix/done"
cat "$prefix/done"
