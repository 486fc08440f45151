#!/usr/bin/env bash
# Builds the suite and runs the benchmarks under Wine: the plug-in's frames,
# then the engine, the landed build (before) beside this one (after).
#   scripts/bench.sh [frames [width height]]
#   scripts/bench.sh --stop [rounds [samples]]
#   scripts/bench.sh --sound [runs [seconds]]
# --stop runs only the "STOP" round trip of this build's engine, hidden and
# while it draws at 800 x 600, in rounds of a fresh engine each (default 5
# of 21), with its frames per second, CPU and threads meanwhile.
# --sound runs the sound benchmark on the bench's device: the engine as it
# was before it took care of its sound device (SOUND_BASELINE_REF) beside
# this build, runs of a counting piece (default 10 of 30 s each) drawn at
# 800 x 600 and hidden under two busy loops, then the distance between sound
# and picture.
# BASELINE_REF picks the "before" engine (default: the last commit before
# the engine became a streaming player).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
stop_only=0
if [ "${1:-}" = --stop ]; then
  stop_only=1
  shift
fi

# An engine of an earlier commit, built from its own sources once into
# build/NAME.
baseline() {
  local name=$1 ref=$2 base=$build/$1
  if [ "$(cat "$base/ref" 2>/dev/null)" != "$(git -C "$root" rev-parse "$ref")" ]; then
    rm -rf "$base"
    mkdir -p "$base/src"
    git -C "$root" archive "$ref" | tar -x -C "$base/src"
    BUILD_DIR=$base/build "$base/src/scripts/build.sh" Orvane Vortiq stage_data >/dev/null
    git -C "$root" rev-parse "$ref" >"$base/ref"
  fi
}

if [ "${1:-}" = --sound ]; then
  BUILD_DIR=$build "$root/scripts/build.sh" sound_bench Orvane stage_data
  first=$(git -C "$root" log --format=%H -S ENGINE_EXTRA_DEVICE -- standins/orvane/engine_state.h | tail -n 1)
  baseline sound-baseline "${SOUND_BASELINE_REF:-$first^}"
  bench=$build/wine-bench
  trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
  "$root/scripts/wine-bench.sh" start "$bench"
  echo "machine: $(uptime)"
  "$root/scripts/wine-run" "$bench" "$build/bench/sound_bench.exe" "Z:$build/tests/work/sound" "${2:-10}" \
    "${3:-30}" "Z:$build/sound-baseline/build/stage" "Z:$build/stage" 2>/dev/null
  echo "machine: $(uptime)"
  exit 0
fi
BUILD_DIR=$build "$root/scripts/build.sh" vortiq_bench engine_bench Orvane stage_data

if [ "$stop_only" = 1 ]; then
  music=$build/bench-music
  mkdir -p "$music"
  [ -f "$music/tone.wav" ] || sox -n -r 22050 -c 1 -b 16 "$music/tone.wav" synth 60 sine 1722.65625 vol 0.5
  bench=$build/wine-bench
  trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
  "$root/scripts/wine-bench.sh" start "$bench"
  "$root/scripts/wine-run" "$bench" "$build/bench/engine_bench.exe" --stop "Z:$music" "${1:-5}" "${2:-21}" \
    "Z:$build/stage" 2>/dev/null
  exit 0
fi

# the "before" engine, built from its own sources in the build folder
ref=${BASELINE_REF:-$(git -C "$root" rev-list -1 HEAD -- standins/orvane/decoder.cpp)^}
baseline baseline "$ref"
base=$build/baseline

# pieces of 1, 8 and 60 minutes (MP3 frames joined end to end) and a tone
music=$build/bench-music
if [ ! -f "$music/piece-60.mp3" ]; then
  mkdir -p "$music"
  sox -n -r 44100 -c 1 -b 16 "$music/minute.wav" synth 60 sine 1722.65625 vol 0.5
  lame --quiet -t -b 64 "$music/minute.wav" "$music/piece-1.mp3"
  for n in 8 60; do
    for _ in $(seq "$n"); do cat "$music/piece-1.mp3"; done >"$music/piece-$n.mp3"
  done
  sox -n -r 22050 -c 1 -b 16 "$music/tone.wav" synth 60 sine 1722.65625 vol 0.5
  rm -f "$music/minute.wav"
fi

bench=$build/wine-bench
trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
"$root/scripts/wine-bench.sh" start "$bench"
"$root/scripts/wine-run" "$bench" "$build/bench/vortiq_bench.exe" "${1:-30}" ${2:-} ${3:-} 2>/dev/null
echo
"$root/scripts/wine-run" "$bench" "$build/bench/engine_bench.exe" "Z:$base/build/stage" "Z:$build/stage" \
  "Z:$music" 2>/dev/null
