"""Tracker modules written byte by byte: one looped 8-bit sample holding a few
whole cycles of a sine, struck on the first row of a pattern in two channels
(left and right) and left ringing. Used for the engine's test fixtures and
for the sample pieces.

Each writer takes the number of sine cycles in the looped sample, its length
in bytes and the number of times the pattern is played; the tone's frequency
is the sample's playback rate times cycles / length:
  MOD  period 214 (C-3), Amiga PAL clock: 3546895 / 214 = 16574.3 Hz
  S3M  note C-4 at the sample's C2Spd
  XM   note C-5 with relative note 0: 16726 Hz
  IT   note C-5 at the sample's C5Speed
"""
import math
import struct

ROWS = 64


def sine_cycles(cycles, length, amplitude=120):
    """Signed 8-bit values of `cycles` whole sine cycles in `length` bytes."""
    return [int(round(amplitude * math.sin(2 * math.pi * cycles * i / length))) for i in range(length)]


def signed_bytes(values):
    return bytes(v & 0xFF for v in values)


def mod_module(cycles, length, repeats=1, name=b"tone"):
    samples = bytearray(name.ljust(20, b"\0")[:20])
    words = length // 2
    samples += b"tone".ljust(22, b"\0") + struct.pack(">HBBHH", words, 0, 64, 0, words)
    for _ in range(30):
        samples += b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    orders = bytes([0] * repeats).ljust(128, b"\0")
    samples += bytes([repeats, 127]) + orders + b"M.K."
    period, sample = 214, 1
    note = bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, (sample & 0x0F) << 4, 0])
    pattern = bytearray(note + note + b"\0" * 8)  # channels 1 and 2: left and right
    pattern += b"\0" * 16 * (ROWS - 1)
    return bytes(samples + pattern + signed_bytes(sine_cycles(cycles, length)))


def s3m_module(cycles, length, rate, repeats=1, name=b"tone"):
    orders = bytes([0] * repeats + [255])
    if len(orders) % 2:
        orders += b"\xff"
    header = bytearray(name.ljust(28, b"\0")[:28]) + bytes([0x1A, 16, 0, 0])
    header += struct.pack("<HHHHHH", len(orders), 1, 1, 0, 0x1320, 2) + b"SCRM"
    header += bytes([64, 6, 125, 0x80 | 48, 0, 0]) + b"\0" * 8 + struct.pack("<H", 0)
    header += bytes([0, 8] + [255] * 30)  # left 1, right 1, the rest unused
    tables_end = 0x60 + len(orders) + 4
    instrument_at = (tables_end + 15) // 16 * 16
    pattern_at = instrument_at + 0x50
    rows = bytearray()
    rows += bytes([0x20 | 0, 0x40, 1, 0x20 | 1, 0x40, 1, 0])  # C-4, sample 1, both channels
    rows += b"\0" * (ROWS - 1)
    pattern = struct.pack("<H", len(rows) + 2) + rows
    data_at = (pattern_at + len(pattern) + 15) // 16 * 16
    para = data_at // 16
    instrument = bytes([1]) + b"tone.raw".ljust(12, b"\0") + bytes([para >> 16]) + struct.pack("<H", para & 0xFFFF)
    instrument += struct.pack("<IIIBBBBI", length, 0, length, 64, 0, 0, 1, rate) + b"\0" * 12
    instrument += b"tone".ljust(28, b"\0") + b"SCRS"
    out = bytearray(header + orders + struct.pack("<HH", instrument_at // 16, pattern_at // 16))
    out = out.ljust(instrument_at, b"\0") + instrument + pattern
    out = out.ljust(data_at, b"\0")
    out += bytes((v + 128) & 0xFF for v in sine_cycles(cycles, length))  # unsigned samples
    return bytes(out)


def xm_module(cycles, length, repeats=1, name=b"tone", notes=None, speed=6, fadeout=0):
    """notes: {(row, channel): XM note} struck on the pattern's rows; by
    default C-5 on the first row in both channels."""
    notes = notes if notes is not None else {(0, 0): 61, (0, 1): 61}
    head = b"Extended Module: " + name.ljust(20, b"\0")[:20] + b"\x1a" + b"tessaro".ljust(20, b"\0")
    head += struct.pack("<HIHHHHHHHH", 0x0104, 276, repeats, 0, 2, 1, 1, 1, speed, 125)
    head += bytes([0] * repeats).ljust(256, b"\0")
    cells = bytearray()
    for row in range(ROWS):
        for channel in range(2):
            note = notes.get((row, channel))
            cells += bytes([0x83, note, 1]) if note else b"\x80"
    pattern = struct.pack("<IBHH", 9, 0, ROWS, len(cells)) + cells
    instrument = struct.pack("<I", 263) + b"tone".ljust(22, b"\0") + struct.pack("<BHI", 0, 1, 40)
    instrument = instrument.ljust(263, b"\0")
    if fadeout:
        # a volume envelope that dies away over about a beat, and a fade-out
        envelope = struct.pack("<12H", 0, 64, 8, 40, 24, 16, 48, 4, 96, 0, 0, 0)
        at = 4 + 22 + 1 + 2 + 4 + 96
        instrument = instrument[:at] + envelope.ljust(48, b"\0") + instrument[at + 48:]
        at += 96
        instrument = instrument[:at] + bytes([5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0]) + \
            struct.pack("<H", fadeout) + instrument[at + 16:]
    sample_header = struct.pack("<IIIBbBBbB", length, 0, length, 64, 0, 1, 128, 0, 0) + b"tone".ljust(22, b"\0")
    values = sine_cycles(cycles, length)
    deltas = [values[0]] + [values[i] - values[i - 1] for i in range(1, length)]
    return bytes(head + pattern + instrument + sample_header + signed_bytes(deltas))


def it_module(cycles, length, rate, repeats=1, name=b"tone"):
    orders = bytes([0] * repeats + [255])
    header = bytearray(b"IMPM" + name.ljust(26, b"\0")[:26])
    header += struct.pack("<HHHHHHHHH", 0x1004, len(orders), 0, 1, 1, 0x0214, 0x0214, 1 | 8, 0)
    header += bytes([128, 48, 6, 125, 128, 0]) + struct.pack("<HII", 0, 0, 0)
    header += bytes([0, 64] + [160] * 62) + bytes([64] * 64)
    tables_end = 0xC0 + len(orders) + 8
    sample_at = (tables_end + 15) // 16 * 16
    pattern_at = sample_at + 0x50
    rows = bytes([0x81, 0x03, 60, 1, 0x82, 0x03, 60, 1, 0]) + b"\0" * (ROWS - 1)
    pattern = struct.pack("<HH", len(rows), ROWS) + b"\0" * 4 + rows
    data_at = pattern_at + len(pattern)
    sample = b"IMPS" + b"tone.raw".ljust(12, b"\0") + bytes([0, 64, 0x01 | 0x10, 64])
    sample += b"tone".ljust(26, b"\0") + bytes([1, 0x20])
    sample += struct.pack("<IIIIIII", length, 0, length, rate, 0, 0, data_at) + bytes([0, 0, 0, 0])
    out = bytearray(header + orders + struct.pack("<II", sample_at, pattern_at))
    out = out.ljust(sample_at, b"\0") + sample + pattern
    out += signed_bytes(sine_cycles(cycles, length))
    return bytes(out)


def mo3_pack(data):
    """MO3's LZ scheme with literals only: the first byte as it is, then a
    control byte of eight 0 bits ("copy") before every eight bytes."""
    out = bytearray(data[:1])
    for i in range(1, len(data), 8):
        out += b"\0" + data[i:i + 8]
    return bytes(out)


MO3_MP3 = 0x1000
MO3_OGG = 0x3000


def mo3_module(compressed, rate, frames, repeats=1, compression=MO3_MP3):
    """An S3M-type MO3 (version 5) whose one sample is compressed (a whole
    MP3 or Ogg Vorbis file): note C-5 plays it at `rate`, looped over its
    `frames` frames."""
    orders = bytes([0] * repeats)
    header = struct.pack("<BHHHHHHBBIBBb", 2, len(orders), 0, 1, 1, 0, 1, 6, 125, 0x02 | 0x20000, 64, 128, 0)
    header += bytes([64] * 64) + bytes([128] * 64) + b"\0" * 16 + b"\0" * 256
    track = bytes([0x12, 0x01, 48, 0x02, 0]) + bytes([0xF0] * 4 + [0x30, 0])  # C-5 sample 1, 63 rows on
    flags = compression | 0x10 | 0x01  # compression, loop, 16-bit
    sample = struct.pack("<IbBHIIIHBBBBBIIiH", rate, 0, 64, 0xFFFF, frames, 0, frames, flags, 0, 0, 0, 0, 64, 0, 0,
                         len(compressed), 0)
    music = b"tone\0\0" + header + orders + struct.pack("<HHH", 0, 0, 64)
    music += struct.pack("<I", len(track)) + track + b"\0\0" + sample
    packed = mo3_pack(music)
    return b"MO3" + bytes([5]) + struct.pack("<II", len(music), len(packed)) + packed + compressed
