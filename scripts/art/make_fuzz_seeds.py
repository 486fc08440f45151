"""Writes the fuzz tool's seed corpus: small ordinary files for every entry
point it drives. The folder a seed lies in names the target that takes it:

    pictures/   PNG, JPEG, BMP, GIF, TIFF, ICO     the plug-in's texture, PICTORA
                (ImageMagick's, and the layouts of make_hostile_pictures.py)
    music/      WAV, MP3, Ogg, MOD, XM, S3M, IT, MO3   the engine's "PLAY,"
    commands/   engine command texts                the engine's window
    spectrum/   256 floats and two levels           PLUGIN_RENDER

Music seeds are handed to the engine by path whatever their format, so a
format the engine learns later is fuzzed by dropping a seed into music/.

    make_fuzz_seeds.py OUTPUT_FOLDER
"""
import math
import os
import struct
import subprocess
import sys

from make_hostile_pictures import formats
from png import write_png

CONVERT = "/usr/bin/convert"  # ImageMagick's, not a stand-in of the same name


def pictures(out):
    source = os.path.join(out, "seed.png")
    write_png(source, 24, 16, lambda x, y: (x * 10, y * 15, 128, 255 if x < 20 else 96))
    for ext in ("jpg", "bmp", "gif", "tif", "ico"):
        subprocess.run([CONVERT, source, os.path.join(out, "seed." + ext)], check=True)
    # every layout whose offsets and lengths the reader walks: strips and
    # tiles, both byte orders, pages, palettes, icon bitmaps, local tables
    for name, data in formats().items():
        with open(os.path.join(out, "layout-" + name), "wb") as f:
            f.write(data)


def mod():
    samples = [b"\0" * 22 + struct.pack(">HBBHH", 16, 0, 64, 0, 16)]
    samples += [b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)] * 30
    pattern = bytearray(64 * 4 * 4)
    pattern[0:4] = bytes([0x01, 0xAC, 0x10, 0x00])  # sample 1, C-2
    data = bytes([100] * 16 + [156] * 16)
    return (b"fuzz seed".ljust(20, b"\0") + b"".join(samples) + bytes([1, 127]) + bytes(128) + b"M.K." +
            bytes(pattern) + data)


def xm():
    header = struct.pack("<HHHHHHHH", 1, 0, 2, 1, 1, 1, 6, 125) + bytes(256)
    packed = bytes([0x83, 49, 1, 0x80]) + bytes([0x80, 0x80]) * 63
    pattern = struct.pack("<IBHH", 9, 0, 64, len(packed)) + packed
    instrument = struct.pack("<I", 263) + b"tone".ljust(22, b"\0") + struct.pack("<BHI", 0, 1, 40)
    instrument = instrument.ljust(263, b"\0")
    wave = [int(40 * math.sin(i * math.pi / 8)) for i in range(32)]
    deltas = bytes(((wave[i] - (wave[i - 1] if i else 0)) & 0xFF) for i in range(32))
    sample = struct.pack("<IIIBbBBbB", 32, 0, 32, 64, 0, 1, 128, 0, 0) + b"wave".ljust(22, b"\0")
    return (b"Extended Module: " + b"fuzz seed".ljust(20, b"\0") + b"\x1a" + b"seed script".ljust(20, b"\0") +
            struct.pack("<HI", 0x0104, 276) + header + pattern + instrument + sample + deltas)


def s3m():
    orders = bytes([0, 255])
    head = (b"fuzz seed".ljust(28, b"\0") + bytes([0x1A, 16, 0, 0]) +
            struct.pack("<HHHHHH", len(orders), 1, 1, 0, 0x1320, 2) + b"SCRM" + bytes([64, 6, 125, 0xB0, 0, 0]) +
            bytes(8) + struct.pack("<H", 0) + bytes([0] + [255] * 31))
    table_end = len(head) + len(orders) + 4
    instrument_at = (table_end + 15) // 16 * 16
    pattern_at = instrument_at + 0x50
    sample_at = (pattern_at + 200 + 15) // 16 * 16
    rows = bytes([0x20, 0x40, 1, 0]) + bytes(63)
    pattern = struct.pack("<H", len(rows) + 2) + rows
    instrument = (bytes([1]) + b"tone".ljust(12, b"\0") + bytes([(sample_at >> 20) & 0xFF]) +
                  struct.pack("<HIII", (sample_at >> 4) & 0xFFFF, 32, 0, 32) + bytes([64, 0, 0, 1]) +
                  struct.pack("<I", 8363) + bytes(12) + b"tone".ljust(28, b"\0") + b"SCRS")
    data = head + orders + struct.pack("<HH", instrument_at >> 4, pattern_at >> 4)
    data = data.ljust(instrument_at, b"\0") + instrument + pattern
    return data.ljust(sample_at, b"\0") + bytes([160] * 16 + [96] * 16)


def it():
    orders = bytes([0, 255])
    head = (b"IMPM" + b"fuzz seed".ljust(26, b"\0") + struct.pack("<HHHHHHHHH", 0x0410, len(orders), 0, 1, 1,
                                                                  0x0214, 0x0214, 0x09, 0) +
            bytes([128, 48, 6, 125, 128, 0]) + struct.pack("<HII", 0, 0, 0) + bytes([32] + [160] * 63) +
            bytes([64] * 64))
    sample_at = len(head) + len(orders) + 8
    pattern_at = sample_at + 0x50
    rows = bytes([0x81, 0x03, 60, 1, 0]) + bytes(63)
    pattern = struct.pack("<HH", len(rows), 64) + bytes(4) + rows
    data_at = pattern_at + len(pattern)
    sample = (b"IMPS" + b"tone".ljust(12, b"\0") + bytes([0, 64, 0x11, 64]) + b"tone".ljust(26, b"\0") +
              bytes([1, 0]) + struct.pack("<IIIIIII", 32, 0, 32, 8363, 0, 0, data_at) + bytes(4))
    wave = bytes((int(60 * math.sin(i * math.pi / 8)) & 0xFF) for i in range(32))
    return head + orders + struct.pack("<II", sample_at, pattern_at) + sample + pattern + wave


def mo3():
    """Only the container's head: what the engine must refuse or decode
    without harm once it reads this format."""
    body = mod()
    return b"MO3\x05" + struct.pack("<I", len(body)) + body[:64]


def music(out):
    wav = os.path.join(out, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "0.4", "sine", "440"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-b", "32", wav, os.path.join(out, "tone.mp3")], check=True)
    subprocess.run(["sox", wav, "-r", "8000", os.path.join(out, "tone.ogg")], check=True)
    for name, make in (("tone.mod", mod), ("tone.xm", xm), ("tone.s3m", s3m), ("tone.it", it),
                       ("tone.mo3", mo3)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


COMMANDS = ["PLAY,Z:\\no\\such\\file.mp3", "STOP", "PLUGIN,Z:\\no\\such\\plugin.dll", "PARENT, 0, 1010",
            "DESTROY", ""]


def commands(out):
    for i, text in enumerate(COMMANDS):
        with open(os.path.join(out, "command-%d.txt" % i), "wb") as f:
            f.write(text.encode("ascii"))


def spectra(out):
    def write(name, values, level1, level2):
        with open(os.path.join(out, name), "wb") as f:
            f.write(struct.pack("<256f", *values) + struct.pack("<HH", level1, level2))

    write("silence.bin", [0.0] * 256, 0, 0)
    write("ramp.bin", [i / 255 for i in range(256)], 4900, 350)
    write("loud.bin", [1.0e6 * (i % 7) for i in range(256)], 65535, 65535)


def main():
    out = sys.argv[1]
    for folder, make in (("pictures", pictures), ("music", music), ("commands", commands),
                         ("spectrum", spectra)):
        path = os.path.join(out, folder)
        os.makedirs(path, exist_ok=True)
        make(path)


if __name__ == "__main__":
    main()
