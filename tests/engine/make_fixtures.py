#!/usr/bin/env python3
"""Makes the engine tests' music: one short piece per format, each a steady
tone whose strongest band (of a 512-point transform at the piece's rate) the
tests know:

  tone.mp3  band 20  sine of 1722.66 Hz at 44100 Hz, lame 128 kbit/s (30 s)
  tone.ogg  band 48  sine of 4134.38 Hz at 44100 Hz, oggenc (30 s)
  tone.mod  band 24  4 cycles in 32 bytes at 16574.3 Hz: 2071.8 Hz
  tone.s3m  band 32  8 cycles in 64 bytes at 22050 Hz: 2756.25 Hz
  tone.xm   band 30  5 cycles in 32 bytes at 16726 Hz: 2613.4 Hz
  tone.it   band 80  10 cycles in 64 bytes at 44100 Hz: 6890.6 Hz
  tone.mo3  band 56  an MP3 sample (lame) of a 4823.4 Hz sine, 2 s looped,
                     played by C-5 at 44100 Hz
  tone-vorbis.mo3  band 64  the same with an Ogg Vorbis sample of 5512.5 Hz
(trackers render at 44100 Hz). Each tracker piece plays its pattern 4 times
(about 30 s).

    make_fixtures.py OUTPUT_FOLDER
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "art"))
import tracker_modules as tm  # noqa: E402

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
RATE = 44100


def band_frequency(band):
    return band * RATE / 512


with tempfile.TemporaryDirectory() as tmp:
    sample_wav, sample_mp3 = os.path.join(tmp, "sample.wav"), os.path.join(tmp, "sample.mp3")
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", sample_wav, "synth", "2", "sine",
                    str(band_frequency(56)), "vol", "0.5"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", "-t", sample_wav, sample_mp3], check=True)
    with open(sample_mp3, "rb") as f:
        mo3_sample = f.read()
    sample_ogg = os.path.join(tmp, "sample.ogg")
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", sample_wav, "synth", "2", "sine",
                    str(band_frequency(64)), "vol", "0.5"], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "4", "-o", sample_ogg, sample_wav], check=True)
    with open(sample_ogg, "rb") as f:
        mo3_vorbis_sample = f.read()
    for name, band, encode in [
        ("tone.mp3", 20, lambda src, dst: ["lame", "--quiet", "-b", "128", src, dst]),
        ("tone.ogg", 48, lambda src, dst: ["oggenc", "-Q", "-q", "4", "-o", dst, src]),
    ]:
        source = os.path.join(tmp, name + ".wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", source, "synth", "30", "sine",
                        str(band_frequency(band)), "vol", "0.5"], check=True)
        subprocess.run(encode(source, os.path.join(out, name)), check=True)

modules = {
    "tone.mod": tm.mod_module(4, 32, repeats=4),
    "tone.s3m": tm.s3m_module(8, 64, 22050, repeats=4),
    "tone.xm": tm.xm_module(5, 32, repeats=4),
    "tone.it": tm.it_module(10, 64, 44100, repeats=4),
    "tone.mo3": tm.mo3_module(mo3_sample, RATE, 2 * RATE, repeats=4),
    "tone-vorbis.mo3": tm.mo3_module(mo3_vorbis_sample, RATE, 2 * RATE, repeats=4, compression=tm.MO3_OGG),
}
for name, data in modules.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
