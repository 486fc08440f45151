// The picture files that scripts/art/make_hostile_pictures.py writes for the
// picture tests.
#pragma once
#include <string>

// Files that claim or hold more than a picture may: each one aborted, stalled
// or drained the platform's decoder.
static const char *const HOSTILE_PICTURES[] = {
    "claims-32768.png", "claims-65536.png", "valid-10000.png",   "text-chunks-20000.png",
    "valid-16384.png",  "claims-65535.jpg", "claims-40000.bmp",  "claims-65535.gif",
    "claims-65536.tif", "claims-32768.ico", "overrun-chunk.png",
};
// A 64 x 64 picture whose header passes and whose pixel data is damaged.
static const char DAMAGED_PICTURE[] = "damaged-64.png";

// Pictures in regions/ whose header sends the decoder to one region that
// lies past the end of the file (or of the icon entry that holds it), one
// file per region and format.
static const char *const REGION_PICTURES[] = {
    "tiff-strip-inline.tif",
    "tiff-strips-listed-mm.tif",
    "tiff-strips-short.tif",
    "tiff-strip-count.tif",
    "tiff-strip-counts-short-mm.tif",
    "tiff-strip-without-count.tif",
    "tiff-strip-counts-fewer.tif",
    "tiff-strip-offsets-signed.tif",
    "tiff-strip-offsets-twice.tif",
    "tiff-tile-mm.tif",
    "tiff-tile-count.tif",
    "tiff-second-page.tif",
    "tiff-page-loop.tif",
    "bmp-pixel-offset.bmp",
    "bmp-pixels-cut.bmp",
    "bmp-core-pixels-cut.bmp",
    "bmp-declared-size.bmp",
    "bmp-rle-size.bmp",
    "bmp-rle-without-size.bmp",
    "bmp-colour-table.bmp",
    "bmp-header.bmp",
    "ico-entry-offset.ico",
    "ico-entry-size.ico",
    "ico-bitmap-header.ico",
    "ico-bitmap-table.ico",
    "ico-bitmap-pixels.ico",
    "ico-bitmap-mask.ico",
    "ico-png-chunk.ico",
    "gif-global-table.gif",
    "gif-local-table.gif",
    "gif-descriptor.gif",
    "gif-image-data.gif",
    "gif-comment.gif",
    "gif-unterminated.gif",
    "jpeg-segment-before-scan.jpg",
    "jpeg-segment-after-scan.jpg",
    "jpeg-segment-short.jpg",
    "png-chunk-frame.png",
    "png-end-chunk.png",
};

// Valid pictures in formats/ of every format and of each layout the region
// checks walk (strips and tiles, both byte orders, SHORT and LONG offsets,
// pages; palettes, run lengths and colour masks; icon bitmaps and PNGs;
// local tables and comments; segments around the scan), with their size.
struct SizedPicture {
    const char *file;
    int width, height;
};
static const SizedPicture FORMAT_PICTURES[] = {
    {"rgb.png", 24, 16},
    {"strips.tif", 24, 16},
    {"strips-short-mm.tif", 24, 16},
    {"strip-inline-mm.tif", 16, 16},
    {"strip-at-end.tif", 24, 16},
    {"tiles-mm.tif", 32, 32},
    {"pages.tif", 24, 16},
    {"rgb24.bmp", 24, 16},
    {"palette8.bmp", 24, 16},
    {"palette4.bmp", 24, 16},
    {"mono.bmp", 24, 16},
    {"rle8.bmp", 24, 16},
    {"bitfields16.bmp", 24, 16},
    {"core8.bmp", 24, 16},
    {"global.gif", 24, 16},
    {"local-comment.gif", 24, 16},
    {"frames.gif", 24, 16},
    {"plain.jpg", 24, 16},
    {"segments.jpg", 24, 16},
    {"bitmap32.ico", 16, 16},
    {"bitmap8.ico", 16, 16},
    {"png.ico", 24, 16},
    {"two.ico", 24, 16},
};

inline std::string HostilePicture(const std::string &name)
{
    std::string p = std::string(TEST_PICTURE_DIR) + "\\" + name;
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

inline std::string BoundsPicture(const std::string &name)
{
    return HostilePicture("bounds\\" + name);
}

inline std::string RegionPicture(const std::string &name)
{
    return HostilePicture("regions\\" + name);
}

inline std::string FormatPicture(const std::string &name)
{
    return HostilePicture("formats\\" + name);
}
