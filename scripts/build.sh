#!/usr/bin/env bash
# Installs what is missing, configures the 32-bit Windows build and builds.
#   scripts/build.sh [targets...]      (BUILD_DIR picks the build folder)
# WARNINGS_AS_ERRORS=1 makes every compiler warning stop the build, as CI
# builds (.ci/run); without it warnings are printed and the build goes on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
werror=OFF
[ "${WARNINGS_AS_ERRORS:-0}" = 1 ] && werror=ON
"$root/scripts/setup.sh"
# the switch is passed on every run, so a build folder never keeps it from an
# earlier one
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror >/dev/null
if [ $# -gt 0 ]; then cmake --build "$build" --target "$@"; else cmake --build "$build"; fi
