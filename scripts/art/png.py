"""Minimal PNG writer for the art scripts: 8-bit RGBA, no dependencies."""
import struct
import zlib


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    """One PNG chunk: length, kind, data and CRC."""
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, pixel):
    """The PNG file of pixel(x, y) -> (r, g, b, a), each 0..255; rows top to bottom."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    png = SIGNATURE
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    return png


def write_png(path, width, height, pixel):
    """Writes the PNG file of pixel(x, y) to path."""
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, pixel))
