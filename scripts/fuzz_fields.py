"""Where a picture file's offsets and lengths lie, for the fuzz tool's
mutations that aim at them. The file is walked as a decoder reads it: PNG
chunks, JPEG segments, BMP and icon bitmap headers, icon entries, GIF colour
tables, image descriptors and sub-blocks, TIFF directories with the offsets
and byte counts of their strips and tiles. Each field is (place, bytes, byte
order); a walk stops quietly where the file stops making sense.

    fields(data) -> [(at, size, "<" or ">"), ...]
    aim(rng, data, fields) -> data with one field set to a value near an edge
"""

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
TIFF_SIZES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8, 13: 4}
# strip and tile offsets and byte counts, and the sizes that imply lengths
TIFF_REGION_TAGS = {256, 257, 273, 278, 279, 322, 323, 324, 325}
MOST_FIELDS = 4096  # a walk of a hostile file stops here


def _u(data, at, size, order):
    return int.from_bytes(data[at:at + size], "big" if order == ">" else "little")


def png_fields(d, base=0, end=None):
    end = len(d) if end is None else end
    out, at = [], base + 8
    while at + 12 <= end and len(out) < MOST_FIELDS:
        out.append((at, 4, ">"))
        if d[at + 4:at + 8] == b"IEND":
            break
        at += 12 + _u(d, at, 4, ">")
    return out


def jpeg_fields(d):
    out, at = [], 2
    while at < len(d) and len(out) < MOST_FIELDS:
        while at < len(d) and d[at] != 0xFF:
            at += 1
        while at < len(d) and d[at] == 0xFF:
            at += 1
        if at + 2 >= len(d):
            break
        marker = d[at]
        at += 1
        if marker in (0x00, 0x01) or 0xD0 <= marker <= 0xD7:
            continue
        if marker == 0xD9:
            break
        out.append((at, 2, ">"))
        if marker in (0xC0, 0xC1, 0xC2) and at + 7 <= len(d):
            out += [(at + 3, 2, ">"), (at + 5, 2, ">")]  # the frame's height and width
        at += max(2, _u(d, at, 2, ">"))
    return out


def dib_fields(d, at, end):
    """A bitmap header's size, width, height, bit depth, compression, pixel
    length and colour count, as far as they lie within end."""
    places = [(0, 4), (4, 4), (8, 4), (14, 2), (16, 4), (20, 4), (32, 4)]
    if at + 4 <= end and _u(d, at, 4, "<") == 12:
        places = [(0, 4), (4, 2), (6, 2), (10, 2)]
    return [(at + p, size, "<") for p, size in places if at + p + size <= end]


def bmp_fields(d):
    return ([(10, 4, "<")] if len(d) >= 14 else []) + dib_fields(d, 14, len(d))


def icon_fields(d):
    out = [(4, 2, "<")] if len(d) >= 6 else []
    count = _u(d, 4, 2, "<") if len(d) >= 6 else 0
    for i in range(min(count, 256)):
        entry = 6 + 16 * i
        if entry + 16 > len(d):
            break
        out += [(entry + 8, 4, "<"), (entry + 12, 4, "<")]
        length, offset = _u(d, entry + 8, 4, "<"), _u(d, entry + 12, 4, "<")
        end = min(len(d), offset + length)
        if d[offset:offset + 8] == PNG_SIGNATURE:
            out += png_fields(d, offset, end)
        else:
            out += dib_fields(d, offset, end)
    return out


def _gif_table(d, flags_at, at):
    if d[flags_at] & 0x80:
        at += 3 << ((d[flags_at] & 7) + 1)
    return at


def gif_fields(d):
    if len(d) < 13:
        return []
    out = [(6, 2, "<"), (8, 2, "<"), (10, 1, "<")]
    at = _gif_table(d, 10, 13)
    while at < len(d) and d[at] != 0x3B and len(out) < MOST_FIELDS:
        block = d[at]
        at += 1
        if block == 0x21:
            at += 1
        elif block == 0x2C and at + 9 <= len(d):
            out += [(at + 4, 2, "<"), (at + 6, 2, "<"), (at + 8, 1, "<")]
            at = _gif_table(d, at + 8, at + 9) + 1
        else:
            break
        while at < len(d) and len(out) < MOST_FIELDS:
            out.append((at, 1, "<"))
            if d[at] == 0:
                at += 1
                break
            at += 1 + d[at]
    return out


def tiff_fields(d):
    order = ">" if d[:2] == b"MM" else "<"
    out = [(4, 4, order)]
    offset, seen = _u(d, 4, 4, order), set()
    while offset and offset + 2 <= len(d) and offset not in seen and len(out) < MOST_FIELDS:
        seen.add(offset)
        entries = _u(d, offset, 2, order)
        out.append((offset, 2, order))
        for e in range(entries):
            at = offset + 2 + 12 * e
            if at + 12 > len(d):
                return out
            tag, kind, count = _u(d, at, 2, order), _u(d, at + 2, 2, order), _u(d, at + 4, 4, order)
            size = TIFF_SIZES.get(kind, 0)
            values = at + 8 if count * size <= 4 else _u(d, at + 8, 4, order)
            if count * size > 4:
                out += [(at + 4, 4, order), (at + 8, 4, order)]  # values held elsewhere: count and place
            if tag in TIFF_REGION_TAGS and size in (1, 2, 4):
                out.append((at + 4, 4, order))
                for i in range(min(count, 64)):
                    if values + (i + 1) * size <= len(d):
                        out.append((values + i * size, size, order))
        next_at = offset + 2 + 12 * entries
        if next_at + 4 > len(d):
            break
        out.append((next_at, 4, order))
        offset = _u(d, next_at, 4, order)
    return out


def fields(data):
    """The offset and length fields of a picture file; none for other files."""
    if data[:8] == PNG_SIGNATURE:
        return png_fields(data)
    if data[:3] == b"\xff\xd8\xff":
        return jpeg_fields(data)
    if data[:2] == b"BM":
        return bmp_fields(data)
    if data[:6] in (b"GIF87a", b"GIF89a"):
        return gif_fields(data)
    if data[:4] in (b"II*\0", b"MM\0*"):
        return tiff_fields(data)
    if len(data) >= 6 and data[:2] == b"\0\0" and data[2:4] in (b"\1\0", b"\2\0"):
        return icon_fields(data)
    return []


def aim(rng, data, found):
    """Sets one of the fields to a value at an edge: around the file's end
    seen from the field, zero, one, the largest, far past any file, the
    value a little off or doubled."""
    at, size, order = rng.choice(found)
    value = _u(data, at, size, order)
    top = (1 << (8 * size)) - 1
    n = len(data)
    choices = [0, 1, top, top - 15, 0x7FFFFFF0, 0x80000000, n, n + 1, n - 1, n - at, n - at + 1, value * 2,
               value + rng.randint(1, 16), value - rng.randint(1, 16), value + n, rng.randrange(top + 1)]
    new = rng.choice(choices) & top
    data = bytearray(data)
    data[at:at + size] = new.to_bytes(size, "big" if order == ">" else "little")
    return bytes(data)
