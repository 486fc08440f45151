"""Writers of small, valid pictures in the six formats the suite decodes
(PNG, JPEG, BMP, GIF, TIFF, ICO), with every offset and length laid out here,
so that the hostile picture set and the fuzz seeds can move exactly one
region of a picture past the end of its file. No dependencies."""
import struct
import zlib

from png import SIGNATURE, chunk


def colour(x, y):
    """The pictures' pattern: (red, green, blue) at (x, y)."""
    return (x * 16) & 0xFF, (y * 16) & 0xFF, 0x80 if (x // 4 + y // 4) % 2 else 0x20


def rgb_png(width, height, extra=b""):
    """An 8-bit RGB PNG of the pattern; extra chunks go before the pixel data."""
    rows = b"".join(b"\0" + b"".join(bytes(colour(x, y)) for x in range(width)) for y in range(height))
    return (SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) + extra +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# TIFF -------------------------------------------------------------------

TIFF_BYTE, TIFF_SHORT, TIFF_LONG, TIFF_SSHORT = 1, 3, 4, 8
STRIP_OFFSETS, ROWS_PER_STRIP, STRIP_BYTE_COUNTS = 273, 278, 279
TILE_WIDTH, TILE_LENGTH, TILE_OFFSETS, TILE_BYTE_COUNTS = 322, 323, 324, 325


def tiff_page(width, height, rows=None, tile=None, kind=TIFF_LONG):
    """One uncompressed RGB page: strips of rows rows (all in one by
    default) or square tiles of tile pixels, their offsets and byte counts of
    the field type kind (SHORT or LONG)."""
    return {"width": width, "height": height, "rows": rows or height, "tile": tile, "kind": kind}


def _blocks(page):
    """The page's strips or tiles as pixel bytes, in file order."""
    w, h = page["width"], page["height"]
    if page["tile"]:
        t = page["tile"]
        return [b"".join(bytes(colour(tx + x, ty + y)) if tx + x < w and ty + y < h else bytes(3)
                         for y in range(t) for x in range(t))
                for ty in range(0, h, t) for tx in range(0, w, t)]
    rows = page["rows"]
    return [b"".join(bytes(colour(x, y)) for y in range(top, min(top + rows, h)) for x in range(w))
            for top in range(0, h, rows)]


def _fields(page, offsets, counts):
    """The page's directory as tag -> [type, values]."""
    kind = page["kind"]
    fields = {256: [TIFF_SHORT, [page["width"]]], 257: [TIFF_SHORT, [page["height"]]],
              258: [TIFF_SHORT, [8, 8, 8]], 259: [TIFF_SHORT, [1]], 262: [TIFF_SHORT, [2]],
              277: [TIFF_SHORT, [3]], 284: [TIFF_SHORT, [1]]}
    if page["tile"]:
        fields.update({TILE_WIDTH: [TIFF_SHORT, [page["tile"]]], TILE_LENGTH: [TIFF_SHORT, [page["tile"]]],
                       TILE_OFFSETS: [kind, offsets], TILE_BYTE_COUNTS: [kind, counts]})
    else:
        fields.update({ROWS_PER_STRIP: [TIFF_SHORT, [page["rows"]]], STRIP_OFFSETS: [kind, offsets],
                       STRIP_BYTE_COUNTS: [kind, counts]})
    return fields


def tiff(pages, big=False, patch=None, loop=False, data_last=False):
    """A TIFF of the pages ("MM" when big). The pixel data comes first (or,
    with data_last, after every directory, so that the last strip ends where
    the file does); then each page's directory with its values that do not
    fit in an entry right behind it. patch(page, fields) may change the
    directories before they are written; loop points the last page back at
    the first."""
    order = ">" if big else "<"
    fields_of = []
    data = b""
    start = 8
    if data_last:
        # the directories' size does not depend on the offsets' values
        sizes = [_directory(order, _fields(p, [0] * len(_blocks(p)), [0] * len(_blocks(p))), 0, 0)
                 for p in pages]
        start = 8 + sum(len(s) for s in sizes)
    for page in pages:
        blocks = _blocks(page)
        offsets = []
        for block in blocks:
            offsets.append(start + len(data))
            data += block
        fields_of.append(_fields(page, offsets, [len(b) for b in blocks]))
    for i, fields in enumerate(fields_of):
        if patch:
            patch(i, fields)
    at = 8 if data_last else 8 + len(data)
    directories = []
    for i, fields in enumerate(fields_of):
        size = len(_directory(order, fields, at, 0))
        directories.append((at, fields))
        at += size
    out = b""
    for i, (place, fields) in enumerate(directories):
        following = directories[i + 1][0] if i + 1 < len(directories) else (directories[0][0] if loop else 0)
        out += _directory(order, fields, place, following)
    head = (b"MM\0*" if big else b"II*\0") + struct.pack(order + "I", directories[0][0])
    return head + out + data if data_last else head + data + out


def _pack_values(order, kind, values):
    """Values of a field; a signed SHORT is written as its 16 bits."""
    code = {TIFF_BYTE: "B", TIFF_SHORT: "H", TIFF_LONG: "I", TIFF_SSHORT: "H"}[kind]
    return struct.pack(order + code * len(values), *values)


def _tag(key):
    """A field's tag: its key, or the key's first item for a second entry of
    a tag, keyed (tag, 2)."""
    return key[0] if isinstance(key, tuple) else key


def _directory(order, fields, at, following):
    """One directory written at at, its out-of-line values after it."""
    keys = sorted(fields, key=lambda k: (_tag(k), isinstance(k, tuple)))
    rest_at = at + 2 + 12 * len(keys) + 4
    entries, rest = b"", b""
    for key in keys:
        tag = _tag(key)
        kind, values = fields[key]
        packed = _pack_values(order, kind, values)
        if len(packed) <= 4:
            entries += struct.pack(order + "HHI", tag, kind, len(values)) + packed.ljust(4, b"\0")
        else:
            entries += struct.pack(order + "HHII", tag, kind, len(values), rest_at + len(rest))
            rest += packed + (b"\0" if len(packed) % 2 else b"")
    return struct.pack(order + "H", len(keys)) + entries + struct.pack(order + "I", following) + rest


# BMP and the bitmaps inside icons -----------------------------------------

BI_RGB, BI_RLE8, BI_BITFIELDS = 0, 1, 3
PALETTE = [colour(i % 16, i // 16) for i in range(256)]


def _rows(width, height, bits):
    """Bottom-up rows of the pattern, each padded to four bytes."""
    out = b""
    stride = (width * bits + 31) // 32 * 4
    for y in reversed(range(height)):
        if bits == 24:
            row = b"".join(bytes(reversed(colour(x, y))) for x in range(width))
        elif bits == 32:
            row = b"".join(bytes(reversed(colour(x, y))) + b"\xff" for x in range(width))
        elif bits == 16:
            row = b"".join(struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                           for r, g, b in (colour(x, y) for x in range(width)))
        elif bits == 8:
            row = bytes((x + y * 16) & 0xFF for x in range(width))
        else:  # 4 and 1 bits: the palette's first entries
            per = 8 // bits
            row = bytes(sum(((x + y) % (1 << bits)) << (8 - bits * (k + 1)) for k in range(per))
                        for x in range(0, width, per))
        out += row.ljust(stride, b"\0")
    return out


def _rle8(width, height):
    """The 8-bit rows run-length coded: one run per pixel pair, a line end
    after each row and the bitmap's end."""
    out = b""
    for y in reversed(range(height)):
        for x in range(0, width, 2):
            out += bytes([min(2, width - x), (x + y * 16) & 0xFF])
        out += b"\0\0"
    return out + b"\0\1"


def dib(width, height, bits=24, compression=BI_RGB, header=40, mask_rows=0):
    """A device-independent bitmap without file header: its info header (40
    bytes, or the 12-byte core one), the colour masks or table, the pixels
    and mask_rows rows of a 1-bit mask (an icon's). An icon's bitmap says
    twice its height."""
    if compression == BI_RLE8:
        pixels = _rle8(width, height)
    else:
        pixels = _rows(width, height, bits)
    colours = 1 << bits if bits <= 8 else 0
    told_height = height + mask_rows
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, told_height, 1, bits)
        table = b"".join(bytes(reversed(c)) for c in PALETTE[:colours])
    else:
        size_image = len(pixels) if compression != BI_RGB else 0
        info = struct.pack("<IiiHHIIiiII", 40, width, told_height, 1, bits, compression, size_image, 2835, 2835,
                           colours if bits <= 8 else 0, 0)
        table = b"".join(bytes(reversed(c)) + b"\0" for c in PALETTE[:colours])
        if compression == BI_BITFIELDS:
            table = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    mask = bytes((width + 31) // 32 * 4 * mask_rows)
    return info + table + pixels + mask


# Fixed places in a BMP file: the file header's pixel offset, the info
# header's fields.
BMP_PIXEL_OFFSET, BMP_HEADER_SIZE, BMP_WIDTH, BMP_HEIGHT = 10, 14, 18, 22
BMP_COMPRESSION, BMP_SIZE_IMAGE, BMP_COLOURS_USED = 30, 34, 46


def bmp(width, height, bits=24, compression=BI_RGB, header=40):
    """A BMP file: file header, then dib(); the pixels right after the table."""
    body = dib(width, height, bits, compression, header)
    colours = 1 << bits if bits <= 8 else 0
    table = colours * (3 if header == 12 else 4) + (12 if compression == BI_BITFIELDS else 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + header + table) + body


def icon(images):
    """An icon file of the images, (width, height, data) each: a PNG file or
    a bitmap from dib() with its mask; the entries' data in directory order
    after the directory."""
    at = 6 + 16 * len(images)
    directory, data = b"", b""
    for width, height, image in images:
        directory += struct.pack("<BBBBHHII", width & 0xFF, height & 0xFF, 0, 0, 1, 32, len(image), at + len(data))
        data += image
    return struct.pack("<HHH", 0, 1, len(images)) + directory + data


def icon_entry(i):
    """Where the size and offset of an icon's entry i lie."""
    return 6 + 16 * i + 8, 6 + 16 * i + 12


# GIF ---------------------------------------------------------------------


def _lzw_uncompressed(indices, code_size=8):
    """LZW data that a decoder reads back as the indices: a clear code before
    each run short enough that the code width never grows."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    codes = []
    run = (1 << code_size) - 2
    for i in range(0, len(indices), run):
        codes.append(clear)
        codes.extend(indices[i:i + run])
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data, size=255):
    """Data as GIF sub-blocks of at most size bytes and the terminator."""
    return b"".join(bytes([len(data[i:i + size])]) + data[i:i + size] for i in range(0, len(data), size)) + b"\0"


def gif(width, height, local=False, comment=None, frames=1):
    """A GIF of the pattern on a 256-colour table (global, or local to each
    frame), a graphic control extension before each frame and an optional
    comment after them. Returns the bytes and the places of its parts:
    "frames" (each frame's image descriptor, after its 0x2C), "data" (each
    frame's sub-block lengths), "comment" (its first sub-block length)."""
    table = b"".join(bytes(c) for c in PALETTE)
    places = {"frames": [], "data": []}
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x00 if local else 0xF7, 0, 0)
    if not local:
        out += table
    for _ in range(frames):
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"
        out += b"\x2c"
        places["frames"].append(len(out))
        out += struct.pack("<HHHHB", 0, 0, width, height, 0x87 if local else 0)
        if local:
            out += table
        out += b"\x08"
        blocks = sub_blocks(_lzw_uncompressed([(x + y * 16) & 0xFF for y in range(height) for x in range(width)]))
        at, lengths = 0, []
        while blocks[at]:
            lengths.append(len(out) + at)
            at += 1 + blocks[at]
        places["data"].append(lengths)
        out += blocks
    if comment is not None:
        out += b"\x21\xfe"
        places["comment"] = len(out)
        out += sub_blocks(comment)
    return out + b"\x3b", places


# JPEG --------------------------------------------------------------------


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg(width, height, before=(), between=(), after=()):
    """A baseline grey JPEG of width x height (multiples of 8), all blocks
    mid-grey: one quantisation table, one-symbol Huffman tables, and two bits
    of scan per block. (marker, payload) segments go before the frame,
    between the frame and the scan, and after the scan. Returns the bytes
    and the places of those segments' length fields, in file order."""
    places = []

    def segments(pairs):
        out = b""
        for marker, payload in pairs:
            places.append(len(head) + len(out) + 2)
            out += segment(marker, payload)
        return out

    head = b"\xff\xd8"
    head += segments(before)
    head += segment(0xDB, b"\0" + bytes([1] * 64))
    head += segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    head += segments(between)
    one_symbol = bytes([1] + [0] * 15) + b"\0"
    head += segment(0xC4, b"\x00" + one_symbol) + segment(0xC4, b"\x10" + one_symbol)
    head += segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    blocks = (width // 8) * (height // 8)
    head += bytes((blocks * 2 + 7) // 8)  # each block: DC difference 0, end of block
    head += segments(after)
    return head + b"\xff\xd9", places
