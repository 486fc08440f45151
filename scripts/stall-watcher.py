#!/usr/bin/env python3
"""Logs the moments the machine itself stood still: a thread in real time,
at the sound threads' priority, sleeps 2 ms at a time and notes every wake-up
more than 10 ms late, with the virtual machine's steal time over the same
stretch (what the host took of our processors). A stall that long outlasts
any scheduling inside the machine; the sound benchmark puts each gap it hears
beside these lines.

    stall-watcher.py STALLS

STALLS gets one line per late wake-up: its moment on CLOCK_MONOTONIC (the
sound server's clock) in nanoseconds, how late it was and the steal time
since the line before, both in milliseconds.
"""
import os
import sys
import time

SLEEP_S = 0.002
LATE_MS = 10.0
# /proc/stat counts in the kernel's clock ticks
TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")


def steal_ticks():
    """The steal time of every processor together (the eighth field)."""
    with open("/proc/stat") as f:
        return sum(int(line.split()[8]) for line in f if line.startswith("cpu") and not line.startswith("cpu "))


out = open(sys.argv[1], "w", buffering=1)
stolen = steal_ticks()
last = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
while True:
    time.sleep(SLEEP_S)
    now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    late = (now - last) / 1e6 - SLEEP_S * 1000
    if late > LATE_MS:
        s = steal_ticks()
        out.write(f"{now} {late:.1f} {(s - stolen) * TICK_MS:.0f}\n")
        stolen = s
    last = now
