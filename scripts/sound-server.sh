#!/usr/bin/env bash
# A sound device of the bench's own: a private PulseAudio daemon whose only
# sink is a pipe paced by the system clock in real time, as a sound card
# plays, and a recorder (sound-recorder.py) that keeps everything the sink
# played. Wine's winepulse.drv gives the programs a waveOut device through it.
#   sound-server.sh start DIR   starts them (DIR/heard.raw, DIR/timeline) and
#                               prints the environment lines that point the
#                               bench's programs at this daemon alone
#                               (SOUND_SINK=none: a daemon without the sink,
#                               whose device will not open, for the tests)
#                               DIR/stalls lists the moments the machine
#                               itself stood still (stall-watcher.py)
#   sound-server.sh stop DIR    ends the daemon, the recorder and the watcher
# Every daemon keeps its socket, runtime and state folders in DIR, so two
# benches never share one.
set -euo pipefail
cmd=${1:-}
case "$cmd" in
start | stop) ;;
*)
  echo "usage: sound-server.sh start|stop DIR" >&2
  exit 2
  ;;
esac
dir=$(mkdir -p "${2:?folder}" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# the device's format: CD sound, what most pieces are; others are resampled
# by the daemon with its best resampler. The sink writes it as 32-bit samples
# (the recorder keeps their upper 16 bits): the sink's own share of the
# latency is a pipe's worth of bytes (4096), 11.6 ms at 32 bits instead of
# 23.2 ms at 16, and that share plays on after STOP
rate=44100
channels=2
# The latency the bench's programs ask of the daemon, through its client
# library's own setting. Wine 8's sound driver keeps about 100 ms of a
# program's sound but hands the daemon only three of its 10 ms periods (25 ms
# granted), refilled by a timer that waits, every period and under a lock its
# program's threads share, for the daemon's answer and for the wineserver:
# one refill late by the 15 ms it has to spare and the daemon runs dry, and
# Wine fills it with silence (gaps of 5 to 45 ms under two busy loops). Asked
# for 150 ms, the daemon takes up to 138 ms and holds most of what Wine keeps
# (the timer's period becomes 20 ms): the sound is heard no later than
# before, it only waits where a late timer cannot starve it. The sink's own
# share stays a pipe's worth, so STOP is still heard within 30 ms.
latency_ms=150
# the clients' own way to the daemon: its runtime folder (a server string
# would break at a blank in the path)
client_env() {
  env -u PULSE_SERVER XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime/pulse" "$@"
}

stop() {
  local pid
  pid=$(cat "$dir/daemon.pid" 2>/dev/null || true)
  rm -f "$dir/daemon.pid"
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  pid=$(cat "$dir/keeper.pid" 2>/dev/null || true)
  rm -f "$dir/keeper.pid"
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  pid=$(cat "$dir/recorder.pid" 2>/dev/null || true)
  rm -f "$dir/recorder.pid"
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  pid=$(cat "$dir/watcher.pid" 2>/dev/null || true)
  rm -f "$dir/watcher.pid"
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
}

start() {
  stop
  # real-time scheduling where this user may have it (not in a user
  # namespace of its own, as on the emulated bench)
  local realtime="chrt -r 5"
  chrt -r 5 true 2>/dev/null || realtime=""
  rm -rf "$dir/runtime" "$dir/state" "$dir/sink.fifo" "$dir/heard.raw" "$dir/timeline" "$dir/stalls"
  mkdir -p "$dir/runtime" "$dir/state"
  chmod 700 "$dir/runtime"
  mkfifo "$dir/sink.fifo"
  # the recorder reads the FIFO before the sink exists, so that it has the
  # sink's first sample; in real time, as a sound card's own clock,
  # for a reader that falls behind by a pipe's worth loses sound
  setsid $realtime python3 "$here/sound-recorder.py" "$dir/sink.fifo" "$dir/heard.raw" "$dir/timeline" \
    </dev/null >/dev/null 2>"$dir/recorder.log" &
  echo $! >"$dir/recorder.pid"
  for _ in $(seq 100); do
    [ -e "$dir/timeline" ] && break
    sleep 0.05
  done
  local sink="module-pipe-sink file='$dir/sink.fifo' sink_name=bench format=s32le rate=$rate channels=$channels use_system_clock_for_timing=yes"
  [ "${SOUND_SINK:-}" != none ] || sink=""
  # -n: no default configuration, only these modules; real-time scheduling
  # and a raised priority, as a desktop's sound server runs
  XDG_RUNTIME_DIR=$dir/runtime PULSE_STATE_PATH=$dir/state PULSE_RUNTIME_PATH=$dir/runtime/pulse \
    setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --realtime=yes --high-priority=yes --resample-method=soxr-vhq --log-target=stderr \
    ${sink:+-L "$sink"} \
    -L "module-native-protocol-unix auth-anonymous=1" \
    </dev/null >/dev/null 2>"$dir/daemon.log" &
  echo $! >"$dir/daemon.pid"
  for _ in $(seq 100); do
    client_env pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  client_env pactl info >/dev/null 2>&1 || {
    echo "sound-server.sh: the sound server did not start (see $dir/daemon.log)" >&2
    stop
    exit 1
  }
  # the daemon's threads, its sink's included, at the real-time priority a
  # desktop's sound server gets from its session (the sink's thread does
  # not ask for it itself)
  local pid task
  pid=$(cat "$dir/daemon.pid")
  for task in /proc/"$pid"/task/*; do
    chrt -r -p 5 "${task##*/}" >/dev/null 2>&1 || true
  done
  echo "unset PULSE_SERVER"
  # the sound threads of the bench's programs at the same priority, as
  # Windows runs the threads it marks time-critical (sound-keeper.py says
  # why and how); the keeper itself in real time too, so that it acts at once
  setsid $realtime python3 "$here/sound-keeper.py" "PULSE_RUNTIME_PATH=$dir/runtime/pulse" \
    </dev/null >/dev/null 2>"$dir/keeper.log" &
  echo $! >"$dir/keeper.pid"
  # the machine's own stalls, for the benchmark to put beside what it hears
  setsid $realtime python3 "$here/stall-watcher.py" "$dir/stalls" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/watcher.pid"
  printf 'export XDG_RUNTIME_DIR=%q PULSE_RUNTIME_PATH=%q PULSE_LATENCY_MSEC=%d\n' "$dir/runtime" "$dir/runtime/pulse" \
    "$latency_ms"
  # where the tests find what the device played
  printf 'export BENCH_SOUND=%q\n' "$dir"
}

"$cmd"
