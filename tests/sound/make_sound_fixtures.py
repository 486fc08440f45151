#!/usr/bin/env python3
"""Makes the sound tests' pieces and what Debian's reference decoders make of
them, as 16-bit stereo at the bench device's 44100 Hz (NAME.ref.raw):

  piece.it, piece.s3m, piece.mod   Debian's game music (scripts/game-music.sh),
                                   openmpt123 --render
  piece.ogg                        Debian's game music, oggdec
  piece.mp3                        lame's MP3 of piece.ogg, mpg123
  melody.xm                        our own: a melody on a decaying tone, openmpt123
  mono-22050.wav                   our own: mono at 22.05 kHz, sox
  eight-bit.wav                    our own: 8-bit stereo at 44.1 kHz, sox
  rate-48000.wav                   our own: stereo at 48 kHz, sox
  rate-768000.wav                  our own: half a second of a tone at 768 kHz,
                                   above what the sound server takes (no
                                   reference: the engine does not play it)
  counter.wav                      our own: every frame a different number
                                   (left: its low 16 bits, right: the rest + 1),
                                   so that a gap or a slip shows exactly
  clicks.wav                       our own: silence and a 250 ms burst every
                                   second from 1 s on (the sync benchmark)

    make_sound_fixtures.py OUTPUT_FOLDER GAME_MUSIC_FOLDER
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "art"))
import tracker_modules as tm  # noqa: E402

out, games = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
RATE = 44100
SECONDS = 30  # the longest stretch a test plays
RAW = ["-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-r", str(RATE)]


def path(name):
    return os.path.join(out, name)


def run(*command, **kw):
    subprocess.run(list(command), check=True, **kw)


for name in ["piece.it", "piece.s3m", "piece.mod", "piece.ogg", "piece.mp3"]:
    shutil.copyfile(os.path.join(games, name), path(name))

# a melody of eight notes a beat apart on a tone that dies away, both channels
notes = {}
for beat, note in enumerate([49, 53, 56, 61, 56, 53, 51, 58] * 8):
    notes[(beat * 4 % 64, 0)] = note
    notes[(beat * 4 % 64 + 2, 1)] = note + 12
with open(path("melody.xm"), "wb") as f:
    f.write(tm.xm_module(1, 32, repeats=8, name=b"Melody", notes=notes, speed=3, fadeout=800))

# the WAVs: a sweep over the audible band with pink noise, not periodic, so
# that an alignment can be only one
source = path("source.wav")
# (below 8 kHz: two resamplers differ by a fraction of a sample at the top
# of the band, which is no fault of the engine)
run("sox", "-n", "-r", "48000", "-c", "2", "-b", "16", source, "synth", str(SECONDS), "sine", "60-7000",
    "pinknoise", "remix", "1,2", "1v0.5,2", "sinc", "-8k", "vol", "0.4")
run("sox", source, "-r", "22050", "-c", "1", path("mono-22050.wav"), "rate", "-v")
run("sox", source, "-r", str(RATE), "-b", "8", "-e", "unsigned", path("eight-bit.wav"), "rate", "-v")
run("sox", source, path("rate-48000.wav"))
run("sox", "-n", "-r", "768000", "-c", "2", "-b", "16", path("rate-768000.wav"), "synth", "0.5", "sine", "1000",
    "vol", "0.4")
os.remove(source)

# the counter: 32 s
frames = 32 * RATE
with wave.open(path("counter.wav"), "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(RATE)
    step = RATE
    for start in range(0, frames, step):
        w.writeframes(b"".join(struct.pack("<HH", n & 0xFFFF, (n >> 16) + 1)
                               for n in range(start, min(start + step, frames))))

# clicks: silence with a burst of 1 kHz, a quarter of a second long (longer
# than a frame of a slow drawing, so that a frame falls into it), every
# second from 1 s on, for the distance between a burst heard and the first
# frame that shows it
with wave.open(path("clicks.wav"), "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(RATE)
    burst = [int(16000 * math.sin(2 * math.pi * 1000 * i / RATE)) for i in range(RATE // 4)]
    period = RATE
    for start in range(0, SECONDS * RATE, period):
        block = [0] * period
        if start >= RATE:
            block[:len(burst)] = burst
        w.writeframes(b"".join(struct.pack("<hh", v, v) for v in block))

# the references
for name in ["piece.it", "piece.s3m", "piece.mod", "melody.xm"]:
    run("openmpt123", "-q", "--render", "--samplerate", str(RATE), "--no-float", "--output-type", "raw",
        "--end-time", str(SECONDS), "--force", path(name), stdin=subprocess.DEVNULL)
    os.replace(path(name) + ".raw", path(name + ".ref.raw"))
run("oggdec", "-Q", "-R", "-o", path("piece.ogg.ref.raw"), path("piece.ogg"))
# the system's codec decodes every frame as it comes, so the reference does
# not trim the encoder's delay either
with open(path("piece.mp3.ref.raw"), "wb") as f:
    run("mpg123", "-q", "--no-gapless", "-s", path("piece.mp3"), stdout=f)
for name in ["mono-22050.wav", "eight-bit.wav", "rate-48000.wav"]:
    run("sox", path(name), *RAW, path(name + ".ref.raw"), "rate", "-v")
