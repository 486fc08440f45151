#!/usr/bin/env bash
# Plays a scripted session of the suite on the bench's virtual display with
# real input (xdotool) and records the window's part of the screen with
# ffmpeg: start, visual on with the sample music, Transparent HUD mode, a
# zoom, a knob turned, visual off, close.
#   scripts/demo.sh [demo.mp4] [--gif demo.gif] [--still still.png] [--short] [--built]
# The whole demo goes to demo.mp4 (H.264), by default in the system's
# temporary folder; the GIF for a web page (under 5 MB: a palette made for
# the clip, a lower rate and size) beside it with the same name unless
# --gif names it; --still also saves a frame of the visual under the HUD as a
# small PNG. --short cuts the session after that frame (the test command
# runs it so); --built skips the build (the test command has built).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ "${BENCH_EMULATE:-}" != 1 ] || [ -n "${BENCH_EMULATION_READY:-}" ] || exec "$root/scripts/emulated" "$0" "$@"
out=""
gif=""
still=""
short=0
built=0
while [ $# -gt 0 ]; do
  case "$1" in
  --gif) gif=$(realpath -m "$2"); shift 2 ;;
  --still) still=$(realpath -m "$2"); shift 2 ;;
  --short) short=1; shift ;;
  --built) built=1; shift ;;
  *) out=$(realpath -m "$1"); shift ;;
  esac
done
out=${out:-${TMPDIR:-/tmp}/tessaro-demo.mp4}
gif=${gif:-${out%.*}.gif}
inset_left=8 inset_top=30 # Corvel.sks
rate=15                   # frames a second recorded; the GIF keeps fewer
gif_limit=5000000         # bytes: a GIF a web page shows without a wait
# the GIF's frames a second and width, tried in turn until one fits the limit
gif_steps=("10 480" "8 400" "6 320" "5 256")

if [ "$built" = 1 ]; then "$root/scripts/setup.sh"; else BUILD_DIR=$build "$root/scripts/build.sh"; fi
bench=$build/wine-demo
work=$(mktemp -d)
recorder=""
finish() {
  [ -z "$recorder" ] || kill "$recorder" 2>/dev/null || true
  "$root/scripts/wine-bench.sh" stop "$bench"
  rm -rf "$work"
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
left=$X top=$Y
# H.264 in 4:2:0 wants even sides
width=$((WIDTH / 2 * 2)) height=$((HEIGHT / 2 * 2))
window_area=(-video_size "${width}x$height" -i "$DISPLAY+$left,$top")

# the recorder: the window's part of the screen on the display's own clock,
# losslessly (the palette and the still are made from it later); a "q" on
# its input ends its file cleanly (a signal would leave its exit status
# meaningless)
mkfifo "$work/keys"
exec 3<>"$work/keys"
ffmpeg -loglevel error -f x11grab -framerate "$rate" "${window_area[@]}" -c:v libx264rgb -preset ultrafast -qp 0 \
  -r "$rate" "$work/recorded.mkv" <&3 &
recorder=$!
# recording once the file has its first frame
for _ in $(seq 100); do
  [ -s "$work/recorded.mkv" ] && break
  sleep 0.1
done

# A click at client coordinates (x, y) of the main window.
click() {
  xdotool mousemove $((left + inset_left + $1)) $((top + inset_top + $2)) click 1
  sleep 0.6 # two clicks in a row are no double click
}
pause() { sleep "$1"; }
# Whether the visual (the engine's window) is shown.
shown() { xdotool search --onlyvisible --name '^ORVANEHOST$' >/dev/null 2>&1; }
# Waits until the visual is shown (1) or hidden (0), at most half a minute:
# a busy or emulated machine takes its time, and the show goes on either way.
visual() {
  local now
  for _ in $(seq 120); do
    now=0
    shown && now=1
    [ "$now" = "$1" ] && return 0
    sleep 0.25
  done
}
# Waits until the middle of the picture stops changing, at most half a
# minute: each zoom step and knob move redraws the picture, and a busy
# machine is still drawing them when the next step would start.
settle() {
  local last="" now
  for _ in $(seq 60); do
    now=$(ffmpeg -nostdin -loglevel error -f x11grab -video_size 120x90 \
      -i "$DISPLAY+$((left + inset_left + 330)),$((top + inset_top + 200))" -frames:v 1 -f rawvideo - | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.5
  done
}
# The still: the window as it is on the screen now, whole, without the
# pointer.
shoot() {
  [ -z "$still" ] || ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 "${window_area[@]}" -frames:v 1 \
    -y "$work/still.png"
}
close() { xdotool mousemove $((left + WIDTH - 23)) $((top + 15)) click 1; }

# ---- the scripted session (what the demo shows, step by step) ----
session() {
  pause 2
  click 133 550 # Use visual plugin: the visual plays the sample music
  visual 1
  pause 2
  # a double-click on the visual: full screen, then Escape brings it back
  xdotool mousemove $((left + inset_left + 40)) $((top + inset_top + 300)) click --repeat 2 --delay 80 1
  pause 3
  xdotool key Escape
  pause 3
  click 506 550 # Transparent HUD mode: the controls float over the visual
  pause 2
  shoot
  [ "$short" = 0 ] || return 0
  pause 1
  click 744 50 # the zoom trackbar, then its keys
  xdotool key --delay 60 --repeat 30 Down
  settle
  pause 1
  xdotool mousemove $((left + inset_left + 366)) $((top + inset_top + 498)) mousedown 1 # a knob, dragged up
  for _ in $(seq 12); do
    xdotool mousemove_relative -- 0 -8
    sleep 0.08
  done
  xdotool mouseup 1
  settle
  pause 2
  # visual off, unless the piece (half a minute) has ended on a busy
  # machine and turned it off already
  if shown; then click 133 550; fi
  visual 0
  pause 2
}
# ---- end of the scripted session ----

session
close
# the suite ends with its window; should a slow suite miss the click, the
# bench's stop on the way out ends it
for _ in $(seq 240); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.5
done
pause 1
echo q >&3
wait "$recorder" || { echo "demo: the recording failed" >&2; exit 1; }
recorder=""

ffmpeg -nostdin -loglevel error -i "$work/recorded.mkv" -r "$rate" -c:v libx264 -preset slow -crf 24 \
  -pix_fmt yuv420p -movflags +faststart -y "$out"
echo "demo: $out ($(stat -c %s "$out") bytes)"
for step in "${gif_steps[@]}"; do
  read -r fps gif_width <<<"$step"
  ffmpeg -nostdin -loglevel error -i "$work/recorded.mkv" -filter_complex \
    "fps=$fps,scale=$gif_width:-1:flags=lanczos,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=3:diff_mode=rectangle" \
    -loop 0 -y "$gif"
  [ "$(stat -c %s "$gif")" -lt "$gif_limit" ] && break
done
size=$(stat -c %s "$gif")
[ "$size" -lt "$gif_limit" ] || { echo "demo: no GIF under $gif_limit bytes ($size)" >&2; exit 1; }
echo "gif: $gif ($size bytes, $fps frames a second, $gif_width wide)"
if [ -n "$still" ]; then
  # half size, in a palette of its own
  ffmpeg -nostdin -loglevel error -i "$work/still.png" -filter_complex \
    "scale=iw/2:-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none" -y "$still"
  echo "still: $still ($(stat -c %s "$still") bytes)"
fi
