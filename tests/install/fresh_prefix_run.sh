#!/usr/bin/env bash
# Runs the install tests as on a Windows machine where the suite was never
# installed: the portable zip unpacked into a folder with blanks, then the
# test program on a new, empty Wine prefix of its own (not the bench's), on
# the bench's display and with its emulation settings. The prefix's server
# is started detached from the caller's pipes and ended afterwards.
#   fresh_prefix_run.sh BENCH WORK ZIP UNPACK_FOLDER_NAME program.exe
set -euo pipefail
bench=${1:?bench state folder}
work=${2:?work folder}
zip=${3:?portable zip}
unpack=$work/${4:?unpack folder name}
program=${5:?test program}

rm -rf "$work"
mkdir -p "$unpack"
(cd "$unpack" && cmake -E tar xf "$zip")

# shellcheck disable=SC1091
. "$bench/env.sh"
export WINEPREFIX=$work/prefix
# shortcuts made inside the prefix make no menu entries on the host
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
# persistent between the programs, gone a minute after the last even if
# this script is killed
setsid "$WINESERVER" -p60 </dev/null >/dev/null 2>&1 &
"$WINELOADER" wineboot </dev/null >/dev/null 2>&1 || true
"$WINELOADER" "$program"
