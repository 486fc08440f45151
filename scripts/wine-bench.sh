#!/usr/bin/env bash
# The Wine test bench: a private prefix, a virtual display and a persistent
# wineserver, all kept in one state folder.
#   wine-bench.sh start STATE   prepares everything and writes STATE/env.sh
#                               (with BENCH_DISPLAY set, that X display is used
#                               as it is, window manager and all, and no
#                               virtual display is started; BENCH_SCREENS sets
#                               the virtual display's monitors)
#   wine-bench.sh stop STATE    ends the server and the display
# Programs then run as:  scripts/wine-run STATE program.exe args...
set -euo pipefail
cmd=${1:-}
case "$cmd" in
start | stop) ;;
*)
  echo "usage: wine-bench.sh start|stop STATE" >&2
  exit 2
  ;;
esac
state=$(mkdir -p "${2:?state folder}" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
loader=/usr/lib/wine/wine

# 1 when this process runs in a user namespace of its own (scripts/emulated),
# whose binfmt_misc instance is its own too
own_user_namespace() {
  ! grep -qE '^ *0 +0 +4294967295$' /proc/self/uid_map
}

# Without the kernel's 32-bit support, or when told to (BENCH_EMULATE=1),
# 32-bit ELF programs go to qemu through binfmt_misc, with the mapping fix
# preloaded into every emulated process.
prepare_emulation() {
  local bm=/proc/sys/fs/binfmt_misc
  [ -e "$bm/register" ] || mount -t binfmt_misc binfmt_misc "$bm"
  # emulation forced where the kernel runs 32-bit programs registers qemu
  # only in a namespace's own instance: in the machine's, every other Wine
  # on the machine would silently turn emulated too
  if [ ! -e "$bm/qemu-i386" ] && ! own_user_namespace && "$here/runs-32bit"; then
    echo "wine-bench.sh: BENCH_EMULATE=1 here runs through scripts/emulated" >&2
    exit 1
  fi
  [ -e "$bm/qemu-i386" ] || printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' >"$bm/register"
  # the fix where the loader's $LIB leads a 32-bit program; the native
  # programs an emulated one starts (sh, xdotool) inherit LD_PRELOAD and
  # find an empty library of their own class there, not an error message
  local so=$state/lib/i386-linux-gnu/qemu-reserve.so empty=$state/lib/x86_64-linux-gnu/qemu-reserve.so
  if [ ! -f "$so" ] || [ "$here/qemu-reserve.c" -nt "$so" ]; then
    mkdir -p "$(dirname "$so")" "$(dirname "$empty")"
    gcc -m32 -O2 -shared -fPIC "$here/qemu-reserve.c" -o "$so" -ldl
    gcc -O2 -shared -fPIC -x c /dev/null -o "$empty"
  fi
  printf 'export QEMU_SET_ENV=%q\n' "LD_PRELOAD=$state/\$LIB/qemu-reserve.so"
  # Mesa's llvmpipe compiles for the CPU it is told of; qemu's default model
  # invites vector instructions its translator mishandles, and drawing crashes
  echo "export QEMU_CPU=Nehalem"
  # tests whose point is a speed skip under emulation (tests/support/bench_emulated.h)
  echo "export BENCH_EMULATED=1"
}

start() {
  stop 2>/dev/null || true
  {
    # paths are quoted for the shell that reads env.sh: a state folder may
    # hold blanks
    printf 'export WINEPREFIX=%q WINEARCH=win32 WINEDEBUG=-all\n' "$state/prefix"
    # no Mono or Gecko installer at prefix creation; a crash ends the process
    # instead of waiting in the debugger
    echo "export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'"
    printf 'export WINESERVER=%q WINELOADER=%q\n' /usr/lib/wine/wineserver64 "$loader"
    if [ "${BENCH_EMULATE:-}" = 1 ] || ! "$here/runs-32bit"; then prepare_emulation; fi
  } >"$state/env.sh"
  if [ -n "${BENCH_DISPLAY:-}" ]; then
    printf 'export DISPLAY=%q\n' "$BENCH_DISPLAY" >>"$state/env.sh"
  else
    # two monitors side by side by default (BENCH_SCREENS, see virtual-display)
    local d
    d=$("$here/virtual-display" "$state")
    echo "export DISPLAY=:$d" >>"$state/env.sh"
    # a sound device of the bench's own beside its display (on a display of
    # the user's own, the user's sound server plays)
    "$here/sound-server.sh" start "$state/sound" >>"$state/env.sh"
  fi
  # shellcheck disable=SC1091
  . "$state/env.sh"
  # the server must not hold any pipe of the caller, or a runner reading
  # that pipe waits for it
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 &
  "$loader" wineboot </dev/null >/dev/null 2>&1 || true
  # The server plays the Windows kernel's part in every wait and event. In
  # real time it wakes a woken thread's wait at once, as a kernel does,
  # instead of after busy programs; sound threads wait on it every period
  # (Wine's staging builds offer the same)
  local p
  for p in $(pgrep -x "$(basename "$WINESERVER")"); do
    # (another user's server, unreadable in the emulated bench's namespace,
    # is not this bench's)
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      chrt -r -p 5 "$p" >/dev/null 2>&1 || true
  done
  # No window manager runs on the virtual display: Wine's windows are left
  # unmanaged, placed, stacked and drawn (captions included) by Wine itself
  # as on Windows, and hiding one no longer waits for a manager's answer
  [ -n "${BENCH_DISPLAY:-}" ] || grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg" ||
    "$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
}

stop() {
  if [ -f "$state/env.sh" ]; then
    # shellcheck disable=SC1091
    . "$state/env.sh"
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
  [ ! -d "$state/sound" ] || "$here/sound-server.sh" stop "$state/sound"
  if [ -f "$state/display.pid" ]; then
    kill "$(cat "$state/display.pid")" 2>/dev/null || true
    rm -f "$state/display.pid"
  fi
}

"$cmd"
