#!/usr/bin/env python3
"""Makes the sample pieces in data/Audio beside Tessaro_Dusk.mp3, so that the
music list offers more than one format:

  Chime.xm   a tracker piece written byte by byte: a soft sine chime playing
             an A minor arpeggio over two channels, about 31 s
  Dusk.ogg   the Dusk piece of make_music.py, encoded with oggenc

    python3 scripts/art/make_pieces.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import tracker_modules as tm  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
AUDIO = os.path.join(ROOT, "data", "Audio")

# XM notes: 1 = C-0, so A-3 = 46, C-4 = 49, E-4 = 53, A-4 = 58
ARPEGGIO = [58, 53, 49, 53, 56, 53, 49, 46]  # A E C E G# E C A, then answered a fifth up
notes = {}
for i, note in enumerate(ARPEGGIO * 2):
    row = i * 4
    notes[(row, 0)] = note
    if i % 2 == 0:
        notes[(row + 2, 1)] = note + 7 if i < 8 else note + 12
with open(os.path.join(AUDIO, "Chime.xm"), "wb") as f:
    f.write(tm.xm_module(1, 32, repeats=4, name=b"Chime", notes=notes, speed=6, fadeout=400))

with tempfile.TemporaryDirectory() as tmp:
    wav = os.path.join(tmp, "dusk.mp3")
    subprocess.run([sys.executable, os.path.join(HERE, "make_music.py"), wav, "--wav"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["oggenc", "-Q", "-q", "3", "-o", os.path.join(AUDIO, "Dusk.ogg"), wav + ".wav"], check=True)
print(AUDIO)
