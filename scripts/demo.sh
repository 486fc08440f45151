#!/usr/bin/env bash
# Plays a scripted session of the suite on the bench's virtual display with
# real input (xdotool) and records it as an animated picture: start, visual
# on with the sample music, Transparent HUD mode, a zoom, a knob turned,
# visual off, close.
#   scripts/demo.sh [demo.gif] [--still still.png]
# The picture goes to demo.gif, by default to the system's temporary folder;
# --still also saves one frame of the visual as a small PNG.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=""
still=""
while [ $# -gt 0 ]; do
  case "$1" in
  --still) still=$(realpath -m "$2"); shift 2 ;;
  *) out=$(realpath -m "$1"); shift ;;
  esac
done
out=${out:-${TMPDIR:-/tmp}/tessaro-demo.gif}
inset_left=8 inset_top=30 # Corvel.sks

BUILD_DIR=$build "$root/scripts/build.sh"
bench=$build/wine-demo
frames=$(mktemp -d)
recorder=""
finish() {
  [ -z "$recorder" ] || kill "$recorder" 2>/dev/null || true
  "$root/scripts/wine-bench.sh" stop "$bench"
  rm -rf "$frames"
}
trap finish EXIT
"$root/scripts/wine-bench.sh" start "$bench"
# shellcheck disable=SC1091
. "$bench/env.sh"
cd "$build/stage"
"$root/scripts/wine-run" "$bench" Tessaro.exe &
app=$!
window=$("$root/scripts/wait-window" Tessaro)
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y size=${WIDTH}x$HEIGHT

# the recorder: the window's part of the screen, as often as the screen
# can be read (a few times a second), unpacked frames for speed
started=$(date +%s%N)
(
  n=0
  while :; do
    import -window root -crop "$size+$left+$top" +repage "$frames/$(printf %05d $n).miff" 2>/dev/null || true
    n=$((n + 1))
  done
) &
recorder=$!

# A click at client coordinates (x, y) of the main window.
click() {
  xdotool mousemove $((left + inset_left + $1)) $((top + inset_top + $2)) click 1
  sleep 0.6 # two clicks in a row are no double click
}
pause() { sleep "$1"; }

pause 2
click 133 550         # Use visual plugin: the visual plays the sample music
pause 2
xdotool mousemove $((left + inset_left + 40)) $((top + inset_top + 300)) click --repeat 2 --delay 80 1 # full screen
pause 3
xdotool key Escape    # back docked
pause 6
click 506 550         # Transparent HUD mode
pause 3
click 744 50          # the zoom trackbar, then its keys
xdotool key --delay 60 --repeat 30 Down
pause 2
xdotool mousemove $((left + inset_left + 366)) $((top + inset_top + 498)) mousedown 1 # a knob, dragged up
for _ in $(seq 12); do xdotool mousemove_relative -- 0 -8; sleep 0.08; done
xdotool mouseup 1
pause 3
click 133 550         # visual off
pause 2
xdotool mousemove $((left + WIDTH - 23)) $((top + 15)) click 1 # close
wait "$app" || true
pause 1
kill "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
recorder=""

count=$(find "$frames" -name '*.miff' | wc -l)
[ "$count" -gt 0 ] || { echo "demo: no frame was recorded" >&2; exit 1; }
# each frame shown for the time one took to record, in hundredths
delay=$((($(date +%s%N) - started) / 10000000 / count))
convert -delay "$delay" -loop 0 "$frames"/*.miff -resize 60% -layers Optimize "$out"
echo "demo: $out ($count frames)"
if [ -n "$still" ]; then
  # a frame of the visual: a third of the way in
  pick=$(find "$frames" -name '*.miff' | sort | sed -n "$((count / 3 + 1))p")
  convert "$pick" -resize 50% -colors 256 "PNG8:$still"
  echo "still: $still"
fi
