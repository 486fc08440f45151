"""Writes the hostile picture set that the suite's decoders must refuse
quickly and without keeping anything, one damaged ordinary picture, and in
the sub-folder bounds/ headers of every format at the edges of what a
picture may declare.

    make_hostile_pictures.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

from png import SIGNATURE, chunk


def gray_png(width, height, rows_zlib=None, extra=b""):
    """An 8-bit grey PNG; rows_zlib defaults to all-black rows."""
    if rows_zlib is None:
        compressor = zlib.compressobj(9)
        row = bytes(width + 1)
        parts = [compressor.compress(row) for _ in range(height)]
        rows_zlib = b"".join(parts) + compressor.flush()
    return (SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) + extra +
            chunk(b"IDAT", rows_zlib) + chunk(b"IEND", b""))


def claimed_png(width, height):
    """A PNG of a few hundred bytes whose header claims width x height."""
    return gray_png(width, height, zlib.compress(bytes(64)) + bytes(140))


def text_chunks_png(count):
    texts = b"".join(chunk(b"tEXt", b"Comment\0%d" % i) for i in range(count))
    return gray_png(64, 64, extra=texts)


def claimed_jpeg(width, height):
    frame = struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00"
    return (b"\xff\xd8" + b"\xff\xc0" + struct.pack(">H", len(frame) + 2) + frame + b"\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00" +
            bytes(64) + b"\xff\xd9")


def claimed_bmp(width, height):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + 64, 0, 0, 14 + len(info)) + info + bytes(64)


def claimed_gif(width, height):
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes(6) +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02\x02\x44\x01\x00\x3b")


def claimed_tiff(width, height):
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 4, 1, height), (279, 4, 1, 64)]
    ifd = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHII", tag, kind, count, value) for tag, kind, count, value in entries) + bytes(4)
    return b"II*\0" + struct.pack("<I", 8 + 64) + bytes(64) + ifd


def icon_of_png(data):
    """An icon whose one entry holds the PNG data (its directory says 256 x 256)."""
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(data), 22) + data


def overrun_png():
    """An ordinary picture followed by a chunk that claims more than the file
    holds (found by the fuzz tool: the decoder read wild memory)."""
    picture = gray_png(24, 16)
    return picture[:-12] + struct.pack(">I", 22017) + b"\x17w}\x82" + bytes(40)


def overrun_tiff():
    """A picture whose strip byte counts claim 32513 values beyond the file's
    end (the fuzz tool found such a field make the decoder keep 3 MB a try)."""
    data = bytearray(claimed_tiff(24, 16))
    ifd = 8 + 64
    for e in range(struct.unpack("<H", data[ifd:ifd + 2])[0]):
        at = ifd + 2 + e * 12
        if struct.unpack("<H", data[at:at + 2])[0] == 279:
            data[at + 4:at + 12] = struct.pack("<II", 32513, 77)
    return bytes(data)


HOSTILE = {
    "claims-32768.png": lambda: claimed_png(32768, 32768),
    "claims-65536.png": lambda: claimed_png(65536, 65536),
    "valid-10000.png": lambda: gray_png(10000, 10000),
    "text-chunks-20000.png": lambda: text_chunks_png(20000),
    "valid-16384.png": lambda: gray_png(16384, 16384),
    "claims-65535.jpg": lambda: claimed_jpeg(65535, 65535),
    "claims-40000.bmp": lambda: claimed_bmp(40000, 40000),
    "claims-65535.gif": lambda: claimed_gif(65535, 65535),
    "claims-65536.tif": lambda: claimed_tiff(65536, 65536),
    "claims-32768.ico": lambda: icon_of_png(claimed_png(32768, 32768)),
    "overrun-chunk.png": overrun_png,
}


CLAIMS = {"png": claimed_png, "jpg": claimed_jpeg, "bmp": claimed_bmp, "gif": claimed_gif, "tif": claimed_tiff,
          "ico": lambda w, h: icon_of_png(claimed_png(w, h))}
EDGES = [(8192, 8192), (16384, 4096), (1, 16384), (8193, 8192), (16385, 1), (4097, 16384)]


def big_endian_tiff(width, height):
    little = claimed_tiff(width, height)
    entries = [(256, 3, width), (257, 4, height)]
    ifd = struct.pack(">H", len(entries)) + b"".join(
        struct.pack(">HHI", tag, kind, 1) + (struct.pack(">HH", value, 0) if kind == 3 else struct.pack(">I", value))
        for tag, kind, value in entries) + bytes(4)
    return b"MM\0*" + struct.pack(">I", 8) + ifd + little[8:]


def write_bounds(out):
    os.makedirs(out, exist_ok=True)
    for ext, make in CLAIMS.items():
        for w, h in EDGES:
            with open(os.path.join(out, "edge-%dx%d.%s" % (w, h, ext)), "wb") as f:
                f.write(make(w, h))
    extras = {
        "texts-1000.png": text_chunks_png(1000),
        "texts-1025.png": text_chunks_png(1025),
        "motorola-300x200.tif": big_endian_tiff(300, 200),
        "motorola-20000x2.tif": big_endian_tiff(20000, 2),
        "cut-header.png": gray_png(64, 64)[:30],
        "cut-after-idat.png": gray_png(64, 64)[:-12],
        "overrun-strips.tif": overrun_tiff(),
        "empty.png": b"",
        "riff.png": b"RIFF" + bytes(60),
    }
    for name, data in extras.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bounds(os.path.join(out, "bounds"))
    for name, make in HOSTILE.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
    # an ordinary 64 x 64 picture whose pixel data is damaged: the header
    # passes and the decoder fails
    with open(os.path.join(out, "damaged-64.png"), "wb") as f:
        f.write(gray_png(64, 64, b"\x78\x9c" + bytes(range(200, 256)) * 4))


if __name__ == "__main__":
    main()
