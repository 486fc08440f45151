#!/usr/bin/env bash
# Builds the suite and makes its two packages in build/dist/: the portable zip
# and the installer (CPack with NSIS). The test command calls it with --built
# before its install tests, after its own build.
#   scripts/package.sh [--built]      (BUILD_DIR picks the build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ "${1:-}" = "--built" ]; then
  "$root/scripts/setup.sh"
else
  BUILD_DIR=$build "$root/scripts/build.sh"
fi
# only this build's two packages in build/dist, CPack's scratch beside it
rm -rf "$build/dist" "$build/cpack"
cpack --config "$build/CPackConfig.cmake" >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log"; exit 1; }
rm -rf "$build/cpack"
ls -l "$build/dist"
