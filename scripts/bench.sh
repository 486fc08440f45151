#!/usr/bin/env bash
# Builds the suite and runs the benchmarks under Wine: the plug-in's frames,
# then the engine, the landed build (before) beside this one (after), then
# this build's full screen and video export figures.
#   scripts/bench.sh [frames [width height]]
#   scripts/bench.sh --stop [rounds [samples]]
#   scripts/bench.sh --full-screen [seconds]
#   scripts/bench.sh --video [seconds]
#   scripts/bench.sh --sound [runs [seconds]]
# --stop runs only the "STOP" round trip of this build's engine, hidden and
# while it draws at 800 x 600, in rounds of a fresh engine each (default 5
# of 21), with its frames per second, CPU and threads meanwhile.
# --full-screen runs only this build's frames per second docked and full
# screen on each of the bench's monitors (default 5 s each).
# --video runs only the video export of the first seconds (default 10) of the
# sample piece Dusk.ogg at 640 x 360, 1280 x 720 and 1920 x 1080 beside the
# live visual's drawing rate at the same sizes, and the file size per minute.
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
[ "${BENCH_EMULATE:-}" != 1 ] || [ -n "${BENCH_EMULATION_READY:-}" ] || exec "$root/scripts/emulated" "$0" "$@"
mode=all
case "${1:-}" in
--stop | --full-screen | --video | --sound)
  mode=${1#--}
  shift
  ;;
esac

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

bench=$build/wine-bench
start_bench() {
  trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
  "$root/scripts/wine-bench.sh" start "$bench"
}
run_engine_bench() {
  "$root/scripts/wine-run" "$bench" "$build/bench/engine_bench.exe" "$@" 2>/dev/null
}

if [ "$mode" = sound ]; then
  BUILD_DIR=$build "$root/scripts/build.sh" sound_bench Orvane stage_data
  first=$(git -C "$root" log --format=%H -S ENGINE_EXTRA_DEVICE -- standins/orvane/engine_state.h | tail -n 1)
  baseline sound-baseline "${SOUND_BASELINE_REF:-$first^}"
  start_bench
  echo "machine: $(uptime)"
  "$root/scripts/wine-run" "$bench" "$build/bench/sound_bench.exe" "Z:$build/tests/work/sound" "${1:-10}" \
    "${2:-30}" "Z:$build/sound-baseline/build/stage" "Z:$build/stage" 2>/dev/null
  echo "machine: $(uptime)"
  exit 0
fi
BUILD_DIR=$build "$root/scripts/build.sh" vortiq_bench engine_bench Orvane stage_data

# a tone for the drawing figures
music=$build/bench-music
mkdir -p "$music"
[ -f "$music/tone.wav" ] || sox -n -r 22050 -c 1 -b 16 "$music/tone.wav" synth 60 sine 1722.65625 vol 0.5

# The video export's piece: the start of the shipped sample piece, as WAV.
video_seconds=10
[ "$mode" = video ] && video_seconds=${1:-10}
run_video_bench() {
  local piece=$music/dusk-$video_seconds.wav
  [ -f "$piece" ] || ffmpeg -v error -nostdin -i "$root/data/Audio/Dusk.ogg" -t "$video_seconds" "$piece"
  run_engine_bench --video "Z:$piece" "$video_seconds" "Z:$build/stage"
}

case "$mode" in
stop)
  start_bench
  run_engine_bench --stop "Z:$music" "${1:-5}" "${2:-21}" "Z:$build/stage"
  exit 0
  ;;
full-screen)
  start_bench
  run_engine_bench --full-screen "Z:$build/stage" "Z:$music" "${1:-5}"
  exit 0
  ;;
video)
  start_bench
  run_video_bench
  exit 0
  ;;
esac

# the "before" engine, built from its own sources in the build folder
ref=${BASELINE_REF:-$(git -C "$root" rev-list -1 HEAD -- standins/orvane/decoder.cpp)^}
baseline baseline "$ref"
base=$build/baseline

# pieces of 1, 8 and 60 minutes (MP3 frames joined end to end)
if [ ! -f "$music/piece-60.mp3" ]; then
  sox -n -r 44100 -c 1 -b 16 "$music/minute.wav" synth 60 sine 1722.65625 vol 0.5
  lame --quiet -t -b 64 "$music/minute.wav" "$music/piece-1.mp3"
  for n in 8 60; do
    for _ in $(seq "$n"); do cat "$music/piece-1.mp3"; done >"$music/piece-$n.mp3"
  done
  rm -f "$music/minute.wav"
fi

start_bench
"$root/scripts/wine-run" "$bench" "$build/bench/vortiq_bench.exe" "${1:-30}" ${2:-} ${3:-} 2>/dev/null
echo
run_engine_bench "Z:$base/build/stage" "Z:$build/stage" "Z:$music"
echo
run_engine_bench --full-screen "Z:$build/stage" "Z:$music"
echo
run_video_bench
