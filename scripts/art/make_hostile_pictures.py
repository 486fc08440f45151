"""Writes the hostile picture set that the suite's decoders must refuse
quickly and without keeping anything, one damaged ordinary picture, in the
sub-folder bounds/ headers of every format at the edges of what a picture
may declare, in regions/ pictures with one region of their data past the end
of the file (or of the icon entry that holds it), and in formats/ valid
pictures of every format and layout whose regions all lie within.

    make_hostile_pictures.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

import picture_formats as pf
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
    """Run-length coded, so that a few bytes of pixels may declare the size:
    one colour, the bitmap's end at once."""
    pixels = b"\0\1" + bytes(62)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, pf.BI_RLE8, len(pixels), 2835, 2835, 1, 0)
    table = bytes(4)
    return (b"BM" + struct.pack("<IHHI", 14 + len(info) + len(table) + len(pixels), 0, 0, 14 + len(info) + len(table)) +
            info + table + pixels)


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


# Far past the end of any picture here: a decoder that reads there reads
# wild memory (the value of the TIFF that crashed the plug-in's host).
FAR = 0x7FFFFFF0


def formats():
    """Valid pictures of every format and layout the region checks walk."""
    strips_short = pf.tiff_page(24, 16, rows=8, kind=pf.TIFF_SHORT)
    return {
        "rgb.png": pf.rgb_png(24, 16),
        "strips.tif": pf.tiff([pf.tiff_page(24, 16, rows=4)]),
        "strips-short-mm.tif": pf.tiff([strips_short], big=True),
        "strip-inline-mm.tif": pf.tiff([pf.tiff_page(16, 16)], big=True),
        "strip-at-end.tif": pf.tiff([pf.tiff_page(24, 16, rows=4)], data_last=True),
        "tiles-mm.tif": pf.tiff([pf.tiff_page(32, 32, tile=16)], big=True),
        "pages.tif": pf.tiff([pf.tiff_page(24, 16), pf.tiff_page(16, 16, rows=2)]),
        "rgb24.bmp": pf.bmp(24, 16),
        "palette8.bmp": pf.bmp(24, 16, bits=8),
        "palette4.bmp": pf.bmp(24, 16, bits=4),
        "mono.bmp": pf.bmp(24, 16, bits=1),
        "rle8.bmp": pf.bmp(24, 16, bits=8, compression=pf.BI_RLE8),
        "bitfields16.bmp": pf.bmp(24, 16, bits=16, compression=pf.BI_BITFIELDS),
        "core8.bmp": pf.bmp(24, 16, bits=8, header=12),
        "global.gif": pf.gif(24, 16)[0],
        "local-comment.gif": pf.gif(24, 16, local=True, comment=b"made by make_hostile_pictures.py")[0],
        "frames.gif": pf.gif(24, 16, frames=2)[0],
        "plain.jpg": pf.jpeg(24, 16)[0],
        "segments.jpg": pf.jpeg(24, 16, before=[(0xE0, b"JFIF\0\1\1\0\0\1\0\1\0\0"), (0xFE, b"before")],
                                between=[(0xFE, b"before the scan")], after=[(0xFE, b"after the scan")])[0],
        "bitmap32.ico": pf.icon([(16, 16, pf.dib(16, 16, bits=32, mask_rows=16))]),
        "bitmap8.ico": pf.icon([(16, 16, pf.dib(16, 16, bits=8, mask_rows=16))]),
        "png.ico": pf.icon([(24, 16, pf.rgb_png(24, 16))]),
        "two.ico": pf.icon([(24, 16, pf.dib(24, 16, bits=24, mask_rows=16)), (16, 16, pf.rgb_png(16, 16))]),
    }


def _put(data, at, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, at, value)
    return bytes(data)


def _tiff_field(tag, index, value):
    """A patch that sets value index of a TIFF field (on the first page only)."""
    def patch(page, fields):
        if page == 0:
            fields[tag][1][index] = value
    return patch


def _tiff_regions():
    strip = pf.tiff_page(16, 16)
    listed = pf.tiff_page(24, 16, rows=4)
    short = pf.tiff_page(24, 16, rows=8, kind=pf.TIFF_SHORT)
    tiles = pf.tiff_page(32, 32, tile=16)
    plain = pf.tiff([strip])

    def second_page(page, fields):
        if page == 1:
            fields[pf.STRIP_OFFSETS][1][0] = FAR

    def no_counts(page, fields):
        del fields[pf.STRIP_BYTE_COUNTS]

    def fewer_counts(page, fields):
        fields[pf.STRIP_BYTE_COUNTS][1].pop()

    def signed(page, fields):
        # the second strip's offset, past 32767, is negative as a signed SHORT
        fields[pf.STRIP_OFFSETS][0] = pf.TIFF_SSHORT

    def twice(page, fields):
        # a decoder takes one of two offsets fields: the one past the end
        # comes first
        fields[(pf.STRIP_OFFSETS, 2)] = [pf.TIFF_LONG, list(fields[pf.STRIP_OFFSETS][1])]
        fields[pf.STRIP_OFFSETS][1][0] = FAR

    return {
        # the file: one strip, its offset held in the entry itself
        "tiff-strip-inline.tif": pf.tiff([strip], patch=_tiff_field(pf.STRIP_OFFSETS, 0, FAR)),
        "tiff-strips-listed-mm.tif": pf.tiff([listed], big=True, patch=_tiff_field(pf.STRIP_OFFSETS, 2, FAR)),
        "tiff-strips-short.tif": pf.tiff([short], patch=_tiff_field(pf.STRIP_OFFSETS, 1, 0xFFF0)),
        "tiff-strip-count.tif": pf.tiff([strip], patch=_tiff_field(pf.STRIP_BYTE_COUNTS, 0, len(plain))),
        "tiff-strip-counts-short-mm.tif": pf.tiff([short], big=True,
                                                   patch=_tiff_field(pf.STRIP_BYTE_COUNTS, 1, 0xFFF0)),
        "tiff-strip-without-count.tif": pf.tiff([strip], patch=no_counts),
        "tiff-strip-counts-fewer.tif": pf.tiff([listed], patch=fewer_counts),
        "tiff-strip-offsets-signed.tif": pf.tiff([pf.tiff_page(200, 120, rows=60, kind=pf.TIFF_SHORT)],
                                                  patch=signed),
        "tiff-strip-offsets-twice.tif": pf.tiff([strip], patch=twice),
        "tiff-tile-mm.tif": pf.tiff([tiles], big=True, patch=_tiff_field(pf.TILE_OFFSETS, 1, FAR)),
        "tiff-tile-count.tif": pf.tiff([tiles], patch=_tiff_field(pf.TILE_BYTE_COUNTS, 3, 0x10000)),
        "tiff-second-page.tif": pf.tiff([strip, strip], patch=second_page),
        # the second page leads back to the first: a walk over every page
        # must end all the same
        "tiff-page-loop.tif": pf.tiff([strip, strip], loop=True),
    }


def _bmp_regions():
    rgb = pf.bmp(16, 16)
    rle = pf.bmp(16, 16, bits=8, compression=pf.BI_RLE8)
    small = pf.bmp(2, 2)
    return {
        "bmp-pixel-offset.bmp": _put(rgb, pf.BMP_PIXEL_OFFSET, "<I", FAR),
        "bmp-pixels-cut.bmp": rgb[:-16 * 3],  # one row short of what 16 x 16 x 24 bits imply
        "bmp-core-pixels-cut.bmp": pf.bmp(16, 16, bits=8, header=12)[:-16],
        "bmp-declared-size.bmp": _put(rgb, pf.BMP_SIZE_IMAGE, "<I", FAR),
        "bmp-rle-size.bmp": _put(rle, pf.BMP_SIZE_IMAGE, "<I", FAR),
        "bmp-rle-without-size.bmp": _put(rle, pf.BMP_SIZE_IMAGE, "<I", 0),
        "bmp-colour-table.bmp": _put(pf.bmp(16, 16, bits=8), pf.BMP_COLOURS_USED, "<I", FAR),
        "bmp-header.bmp": _put(small, pf.BMP_HEADER_SIZE, "<I", 124),
    }


def _icon_regions():
    bitmap = pf.dib(16, 16, bits=32, mask_rows=16)
    one = pf.icon([(16, 16, bitmap)])
    size, offset = pf.icon_entry(0)
    png = pf.rgb_png(16, 16)
    cut_png = pf.icon([(16, 16, png[:-20]), (16, 16, bitmap)])  # the second entry follows the cut one
    palette = pf.dib(16, 16, bits=8, mask_rows=16)
    return {
        "ico-entry-offset.ico": _put(one, offset, "<I", FAR),
        "ico-entry-size.ico": _put(one, size, "<I", len(bitmap) + 1),
        "ico-bitmap-header.ico": pf.icon([(16, 16, bitmap[:30]), (16, 16, bitmap)]),
        "ico-bitmap-table.ico": pf.icon([(16, 16, _put(palette, 32, "<I", FAR))]),
        "ico-bitmap-pixels.ico": pf.icon([(16, 16, _put(bitmap, 8, "<i", 64))]),
        "ico-bitmap-mask.ico": pf.icon([(16, 16, bitmap[:-4])]),  # the mask's last row missing
        "ico-png-chunk.ico": cut_png,
    }


def _gif_regions():
    global_gif, places = pf.gif(16, 16)
    local_gif, local_places = pf.gif(16, 16, local=True)
    comment_gif, comment_places = pf.gif(16, 16, comment=b"x" * 20)
    descriptor = places["frames"][0]
    last_block = places["data"][0][-1]
    return {
        "gif-global-table.gif": global_gif[:13 + 300],
        "gif-local-table.gif": local_gif[:local_places["frames"][0] + 9 + 300],
        "gif-descriptor.gif": global_gif[:descriptor + 5],
        "gif-image-data.gif": _put(global_gif, last_block, "B", 255),
        "gif-comment.gif": _put(comment_gif, comment_places["comment"], "B", 255),
        "gif-unterminated.gif": global_gif[:last_block + 1 + global_gif[last_block]],
    }


def _jpeg_regions():
    # after the frame, so that a walk which stops at the broken segment has
    # found a size already
    between, between_places = pf.jpeg(16, 16, between=[(0xFE, b"before the scan")])
    after, after_places = pf.jpeg(16, 16, after=[(0xFE, b"after the scan")])
    return {
        "jpeg-segment-before-scan.jpg": _put(between, between_places[0], ">H", 0xFFF0),
        "jpeg-segment-after-scan.jpg": _put(after, after_places[0], ">H", 0xFFF0),
        "jpeg-segment-short.jpg": _put(between, between_places[0], ">H", 1),
    }


def _png_regions():
    png = pf.rgb_png(16, 16)
    return {
        "png-chunk-frame.png": png[:-4],  # the end chunk without its check value
        "png-end-chunk.png": _put(png, len(png) - 12, ">I", FAR),
    }


def regions():
    """Pictures with one region past the end of their file or icon entry."""
    out = {}
    for part in (_tiff_regions, _bmp_regions, _icon_regions, _gif_regions, _jpeg_regions, _png_regions):
        out.update(part())
    return out


def write_all(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bounds(os.path.join(out, "bounds"))
    write_all(os.path.join(out, "formats"), formats())
    write_all(os.path.join(out, "regions"), regions())
    for name, make in HOSTILE.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
    # an ordinary 64 x 64 picture whose pixel data is damaged: the header
    # passes and the decoder fails
    with open(os.path.join(out, "damaged-64.png"), "wb") as f:
        f.write(gray_png(64, 64, b"\x78\x9c" + bytes(range(200, 256)) * 4))


if __name__ == "__main__":
    main()
