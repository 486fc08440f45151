#!/usr/bin/env bash
# Installs everything the build, the tests and the art scripts need on a fresh
# Debian 12 machine. Idempotent: when every package is present it only checks.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  cmake ninja-build g++-mingw-w64-i686 googletest
  wine wine32:i386 wine64 xvfb xauth libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
  gcc-multilib imagemagick sox lame python3 xdotool
  nsis libstb-dev vorbis-tools make pkg-config patch bzip2 xz-utils nasm ffmpeg
  xserver-xorg-core xserver-xorg-video-dummy libxrandr2:i386 x11-xserver-utils
  pulseaudio pulseaudio-utils libpulse0:i386 openmpt123 mpg123
)
# Some machines boot with the kernel's 32-bit execution switched off; Wine's
# 32-bit loader then runs under qemu's user-mode emulator. The backported
# qemu is needed: the stock one mishandles the mappings Wine asks for.
qemu_pkg=qemu-user-static

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# two set-ups at once (the tests of two checkouts) wait for each other's
# package work instead of failing on dpkg's lock
apt_wait=(-o DPkg::Lock::Timeout=900)
updated=0
update() {
  [ "$updated" = 1 ] || $SUDO apt-get "${apt_wait[@]}" update -qq
  updated=1
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  update
  $SUDO apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The backports suite of the archive this machine already uses, as its own
# apt configuration names it (one-line and deb822 sources alike).
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
archive_uri() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v s="$codename" '$1 == "deb" { for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $(i + 1) == s) { print $i; exit } }'
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk -v s="$codename" '
      /^[[:space:]]*$/ { if (hit && uri) { print uri; done = 1; exit } hit = 0; uri = ""; next }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == s) hit = 1 }
      END { if (!done && hit && uri) print uri }'
}

# The emulator, only where the kernel refuses 32-bit programs or the bench is
# told to emulate anyway (BENCH_EMULATE=1).
install_emulator() {
  installed "$qemu_pkg" && dpkg-query -W -f='${Version}' "$qemu_pkg" | grep -q bpo && return 0
  if ! grep -qsr -- "$codename-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local uri
    uri=$(archive_uri | head -n 1)
    [ -n "$uri" ] || { echo "setup: no apt source for $codename to take the backports suite from" >&2; exit 1; }
    echo "deb $uri $codename-backports main" | $SUDO tee /etc/apt/sources.list.d/backports.list >/dev/null
    updated=0
  fi
  update
  $SUDO apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends -t "$codename-backports" "$qemu_pkg" >/dev/null
}
if [ "${BENCH_EMULATE:-}" = 1 ] || ! "$here/runs-32bit"; then install_emulator; fi

# libopenmpt for the engine, and the video export's encoders and muxer, built
# once per machine into a cache
"$here/libopenmpt.sh"
"$here/video_codecs.sh"
# real-world music for the sound tests, fetched once per machine into a cache
"$here/game-music.sh"
