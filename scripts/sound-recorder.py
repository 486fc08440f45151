#!/usr/bin/env python3
"""Records what the bench's sound device played: reads the pipe sink's FIFO
from before the sink starts until it is ended (sound-server.sh stop).

    sound-recorder.py FIFO HEARD TIMELINE

The sink writes 32-bit samples (sound-server.sh says why); HEARD gets their
upper 16 bits, the 16-bit stereo the bench's programs play, exactly: byte
4 * n is sample n of the device's own timeline, silence included.
Silence is skipped as a hole in the file (a sparse file), so hours of an idle
device cost no disk. TIMELINE gets one line per read: the bytes recorded so
far and the moment of the read on the two Unix clocks that matter,
CLOCK_MONOTONIC_RAW (what Wine's QueryPerformanceCounter counts, in 100 ns)
and CLOCK_MONOTONIC (the sound server's clock), both in nanoseconds.
"""
import os
import sys
import time

fifo, heard_path, timeline_path = sys.argv[1:4]
out = os.open(heard_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
# opened for writing too, so that the open does not wait for the sound
# server: the timeline file tells sound-server.sh that the recorder reads,
# and the sink's first write is read at once (a sink that finds no reader
# drops what does not fit the pipe, and its timeline would start late)
source = os.open(fifo, os.O_RDWR)
timeline = open(timeline_path, "w", buffering=1)
total = 0
rest = b""  # a sample split between two reads
while True:
    got = rest + os.read(source, 1 << 16)
    whole = len(got) - len(got) % 4
    rest = got[whole:]
    # the upper halves of the little-endian 32-bit samples
    chunk = bytearray(whole // 2)
    chunk[0::2] = got[2:whole:4]
    chunk[1::2] = got[3:whole:4]
    raw = time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)
    mono = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    if chunk.count(0) == len(chunk):
        os.ftruncate(out, total + len(chunk))
    else:
        os.pwrite(out, chunk, total)
    total += len(chunk)
    timeline.write(f"{total} {raw} {mono}\n")
