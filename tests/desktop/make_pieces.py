#!/usr/bin/env python3
"""Makes the desktop tests' music, two tracker pieces of a steady tone:

  Long.xm   its pattern played 250 times, about 32 minutes: a visual that
            plays through any test
  Short.xm  its pattern played once at a brisk speed, about 4 s: a piece
            that ends while a test watches

    make_pieces.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "art"))
import tracker_modules as tm  # noqa: E402

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, repeats, speed in [("Long", 250, 6), ("Short", 1, 3)]:
    with open(os.path.join(out, name + ".xm"), "wb") as f:
        f.write(tm.xm_module(5, 32, repeats=repeats, name=name.encode(), speed=speed))
