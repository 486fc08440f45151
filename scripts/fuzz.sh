#!/usr/bin/env bash
# Fuzzes the suite's real entry points under Wine for a while (60 s unless
# told otherwise) with a fresh seed, on a bench of its own; inputs that
# crashed, hung or grew are kept in build/fuzz/kept/. Targets (all unless
# named): picture-plugin, picture-pictora, spectrum, music, command.
#   scripts/fuzz.sh [seconds] [seed] [target,target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ "${BENCH_EMULATE:-}" != 1 ] || [ -n "${BENCH_EMULATION_READY:-}" ] || exec "$root/scripts/emulated" "$0" "$@"
seconds=${1:-60}
seed=${2:-$(date +%s)}
targets=${3:-}

BUILD_DIR=$build "$root/scripts/build.sh" fuzz_case
bench=$build/fuzz-wine
trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
"$root/scripts/wine-bench.sh" start "$bench"
python3 "$root/scripts/fuzz.py" --bench "$bench" --case-program "$build/tests/fuzz/fuzz_case.exe" \
  --work "$build/fuzz" --seed "$seed" --seconds "$seconds" --targets "$targets"
