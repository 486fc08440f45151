#!/usr/bin/env python3
"""Runs the sound threads of the bench's programs in real time, as Windows
runs the threads a program marks time-critical, from the moment they have
their names.

    sound-keeper.py MARK

MARK is an environment entry (NAME=value) that every program on this bench
carries and no other program has (sound-server.sh passes the entry that
points clients at its own daemon).

Why: Wine 8 records the priority a Windows program gives a thread (winepulse
asks for THREAD_PRIORITY_TIME_CRITICAL for its timer, which hands the sound
server a period every 10 ms, and for its connection's main loop) and leaves
the Unix scheduling as it is; under two busy loops the timer then misses its
periods and the device runs dry. The only mark of such a thread that reaches
Unix is its name: Wine passes a thread's description on to the Unix thread
("winepulse_timer_loop", "winepulse_mainloop", and the engine's player,
"Orvane sound", which feeds the device).

How: the kernel's process events connector tells this keeper of every
thread that is given a name, as it happens; a thread of this bench's programs
whose name marks it for sound is raised at once, before its first period of
sound. No polling: an earlier keeper looked by name every 20 ms after the
sound server saw a new stream, and a stream's first periods, and a thread
started before the stream (winmm's feeding thread), could run at normal
priority meanwhile. Threads that a raised thread starts inherit its
scheduling from their first instruction: the engine's player starts winmm's
feeding thread and, through it, winepulse's threads, so all of them are
real-time before any sound flows.
"""
import ctypes
import os
import socket
import struct
import sys

NETLINK_CONNECTOR = 11
CN_IDX_PROC = 1
CN_VAL_PROC = 1
PROC_CN_MCAST_LISTEN = 1
PROC_EVENT_COMM = 0x200
NLMSG_DONE = 3
SO_ATTACH_FILTER = 26
# the event's place in a message: the netlink header (16 bytes), the
# connector's header (20), then the event: what, cpu, timestamp (16), and for
# a name: the thread, its process and the name (16 bytes)
EVENT = 16 + 20
PRIORITY = 5  # as the sound server's and the recorder's threads

mark = sys.argv[1].encode()


def is_sound_thread(name):
    return name.startswith(b"winepulse") or name.endswith(b" sound")


def on_bench(process):
    try:
        with open(f"/proc/{process}/environ", "rb") as f:
            return mark in f.read().split(b"\0")
    except OSError:
        return False


def raise_thread(thread):
    try:
        os.sched_setscheduler(thread, os.SCHED_RR, os.sched_param(PRIORITY))
    except OSError:
        pass  # it has ended


def only_names(sock):
    """A socket filter: the keeper wakes for names only, not for every
    program started on the machine. Its loads read big-endian words, the
    event's kind is in host order (little-endian)."""
    wanted = struct.unpack(">I", struct.pack("<I", PROC_EVENT_COMM))[0]
    code = [
        (0x20, 0, 0, EVENT),  # A = the event's kind
        (0x15, 0, 1, wanted),  # A == a name? then the next, else skip it
        (0x06, 0, 0, 0xFFFF),  # keep the message
        (0x06, 0, 0, 0),  # drop it
    ]
    program = b"".join(struct.pack("HBBI", *op) for op in code)
    buf = ctypes.create_string_buffer(program)
    fprog = struct.pack("HL", len(code), ctypes.addressof(buf))
    sock.setsockopt(socket.SOL_SOCKET, SO_ATTACH_FILTER, fprog)
    return buf  # kept alive while the filter is set


def listen():
    sock = socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, NETLINK_CONNECTOR)
    sock.bind((os.getpid(), CN_IDX_PROC))
    keep = only_names(sock)
    op = struct.pack("=I", PROC_CN_MCAST_LISTEN)
    cn = struct.pack("=IIIIHH", CN_IDX_PROC, CN_VAL_PROC, 0, 0, len(op), 0) + op
    sock.send(struct.pack("=IHHII", 16 + len(cn), NLMSG_DONE, 0, 0, os.getpid()) + cn)
    return sock, keep


def raise_named_already():
    """The threads named before the keeper listened."""
    for process in filter(str.isdigit, os.listdir("/proc")):
        if not on_bench(process):
            continue
        try:
            tasks = os.listdir(f"/proc/{process}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{process}/task/{task}/comm", "rb") as f:
                    name = f.read().rstrip(b"\n")
            except OSError:
                continue
            if is_sound_thread(name):
                raise_thread(int(task))


def main():
    try:
        sock, keep = listen()
    except OSError as e:
        # no process events here (a user namespace of its own, where no
        # thread may run in real time either)
        print(f"sound-keeper.py: no process events: {e}", file=sys.stderr)
        return
    raise_named_already()
    while True:
        try:
            data = sock.recv(4096)
        except OSError:
            # events lost while the machine was too busy to read them: the
            # threads named meanwhile are found where they stand
            raise_named_already()
            continue
        if len(data) < EVENT + 40:
            continue
        what, = struct.unpack_from("=I", data, EVENT)
        if what != PROC_EVENT_COMM:
            continue
        thread, process = struct.unpack_from("=II", data, EVENT + 16)
        name = data[EVENT + 24:EVENT + 40].split(b"\0")[0]
        if is_sound_thread(name) and on_bench(process):
            raise_thread(thread)


main()
