#!/usr/bin/env bash
# Builds the suite and starts Tessaro.exe from the staged program folder under
# Wine: on the user's own display when DISPLAY names one that answers,
# otherwise on the bench's virtual display, where a screenshot is saved once
# the window stands in its place. The command ends with the suite.
#   scripts/run.sh [--quit-after-shot] [shot.png]
# The screenshot goes to shot.png, by default to the system's temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ "${BENCH_EMULATE:-}" != 1 ] || [ -n "${BENCH_EMULATION_READY:-}" ] || exec "$root/scripts/emulated" "$0" "$@"
quit=0
[ "${1:-}" = "--quit-after-shot" ] && { quit=1; shift; }
shot=$(realpath -m "${1:-${TMPDIR:-/tmp}/tessaro-screen.png}")

BUILD_DIR=$build "$root/scripts/build.sh"

# The user's display, when there is one that answers; its window manager
# then manages Wine's windows (a prefix of its own, not the bench's).
user_display=""
if [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
  user_display=$DISPLAY
fi
bench=$build/wine-run
[ -z "$user_display" ] || bench=$build/wine-desktop
trap '"$root/scripts/wine-bench.sh" stop "$bench"' EXIT
BENCH_DISPLAY=$user_display "$root/scripts/wine-bench.sh" start "$bench"
# shellcheck disable=SC1091
. "$bench/env.sh"
cd "$build/stage"
"$root/scripts/wine-run" "$bench" Tessaro.exe &
app=$!
if [ -n "$user_display" ]; then
  echo "Tessaro runs on your display $DISPLAY; closing it ends this command."
  wait "$app" || true
  exit 0
fi

"$root/scripts/wait-window" Tessaro >/dev/null
import -window root -display "$DISPLAY" "$shot"
echo "screenshot: $shot"
if [ "$quit" = 1 ]; then
  # closed as a user closes it: the engine is told and ends too
  "$root/scripts/wine-run" "$bench" taskkill /im Tessaro.exe >/dev/null 2>&1 || true
  wait "$app" || true
  exit 0
fi
echo "Tessaro runs on the virtual display $DISPLAY; Ctrl-C ends it."
wait "$app" || true
