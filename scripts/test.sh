#!/usr/bin/env bash
# Builds everything and runs every test under Wine. On a fresh machine it
# installs what it needs first.  Usage: scripts/test.sh [ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ "${BENCH_EMULATE:-}" != 1 ] || [ -n "${BENCH_EMULATION_READY:-}" ] || exec "$root/scripts/emulated" "$0" "$@"

BUILD_DIR=$build "$root/scripts/build.sh"

bench=$build/wine
trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
"$root/scripts/wine-bench.sh" start "$bench"
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
# GoogleTest's skipped tests with their reasons (an emulated bench skips some):
# ctest counts their programs as passed and shows no output of those
awk '/^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { sub(/^\[  SKIPPED \] /, ""); sub(/ \([0-9]+ ms\)$/, "")
  print "skipped: " $0 ": " reason } { reason = $0 }' "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true
exit "$status"
