#!/usr/bin/env python3
"""Makes the video export tests' pieces:

  sweep.ogg   2.5 s (110333 frames, not a whole number of video frames at
              any rate) of stereo at 44100 Hz: a sine gliding from 100 Hz to
              4 kHz (the visual's bands) on the left and a 1 kHz sine on the right, swelling and
              fading, so that the spectrum, the levels and the two channels
              differ from frame to frame (oggenc quality 4)
  glide.ogg   4 s of a glide from 100 Hz to 4 kHz, stereo at 44100 Hz: the
              menu's export, of the piece that plays, at the default size;
              it still plays when the item is clicked on a busy machine
  long.ogg    10 minutes of the same glide, mono at 22050 Hz (oggenc quality
              0): a piece that plays on through an export however slow
  broken.mp3  a text under a music file's name: no decoder takes it

    make_fixtures.py OUTPUT_FOLDER
"""
import os
import subprocess
import sys
import tempfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
with tempfile.TemporaryDirectory() as tmp:
    wav = os.path.join(tmp, "sweep.wav")
    # the length in seconds: sox counts a length in samples at its own default rate
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "%.9f" % (110333 / 44100),
                    "sine", "100:4000", "sine", "1000", "vol", "0.6", "fade", "t", "0.8", "-0", "1.2"], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "4", "-o", os.path.join(out, "sweep.ogg"), wav], check=True)
    glide = os.path.join(tmp, "glide.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", glide, "synth", "4", "sine", "100:4000",
                    "vol", "0.6"], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "4", "-o", os.path.join(out, "glide.ogg"), glide], check=True)
    long = os.path.join(tmp, "long.wav")
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", long, "synth", "600", "sine", "100:4000",
                    "vol", "0.6"], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "0", "-o", os.path.join(out, "long.ogg"), long], check=True)
with open(os.path.join(out, "broken.mp3"), "w") as f:
    f.write("This is a text file, not music.\n" * 40)
