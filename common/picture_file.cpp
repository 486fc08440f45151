// The declared size of the six picture formats the platform decodes, read
// with every region the header sends a decoder to checked against the data,
// and the file read whole into a stream on memory.
//
// The platform's stream on memory hands out wild memory when a decoder reads
// from a position past its end (a TIFF strip at 0x7FFFFFF0 ended the process
// inside the C runtime), and its decoders make a picture of whatever a
// region that runs past the end brings: so every region lies within the file.
#include "picture_file.h"
#include <limits.h>
#include <string.h>

static unsigned Be16(const unsigned char *p)
{
    return (unsigned)p[0] << 8 | p[1];
}
static unsigned long Be32(const unsigned char *p)
{
    return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}
static unsigned Le16(const unsigned char *p)
{
    return (unsigned)p[1] << 8 | p[0];
}
static unsigned long Le32(const unsigned char *p)
{
    return (unsigned long)p[3] << 24 | (unsigned long)p[2] << 16 | (unsigned long)p[1] << 8 | p[0];
}

// Adds one frame of w x h to the pixels a decoder will make; 0 past a bound.
static int CountFrame(unsigned long long w, unsigned long long h, unsigned long long *pixels)
{
    if (w == 0 || h == 0 || w > (unsigned)PICTURE_MAX_SIDE || h > (unsigned)PICTURE_MAX_SIDE) return 0;
    *pixels += w * h;
    return *pixels <= PICTURE_MAX_PIXELS;
}

static int Accept(unsigned long long w, unsigned long long h, int *width, int *height)
{
    unsigned long long pixels = 0;
    if (!CountFrame(w, h, &pixels)) return 0;
    *width = (int)w;
    *height = (int)h;
    return 1;
}

// The region of length bytes at offset lies within the first n bytes.
static int Within(unsigned long long offset, unsigned long long length, size_t n)
{
    return offset <= n && length <= n - offset;
}

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// IHDR first; then every chunk up to IEND is walked: each, with its length,
// type and check value, must lie within the data, and the chunks besides
// the pixel data are counted (thousands of text chunks cost the decoder
// seconds). A file cut after a whole chunk passes.
static int PngSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 33 || Be32(d + 8) != 13 || memcmp(d + 12, "IHDR", 4) != 0) return 0;
    unsigned long w = Be32(d + 16), h = Be32(d + 20);
    int parts = 0;
    for (size_t at = 8; at < n;) {
        if (!Within(at, 12, n) || !Within(at + 12, Be32(d + at), n)) return 0;
        if (memcmp(d + at + 4, "IDAT", 4) != 0 && ++parts > PICTURE_MAX_PARTS) return 0;
        if (memcmp(d + at + 4, "IEND", 4) == 0) break;
        at += 12 + Be32(d + at);
    }
    return Accept(w, h, width, height);
}

// Segments up to the end, before and between the scans, each within the
// data: the first frame header gives the size; scans are counted with the
// rest (a progressive file of thousands of scans decodes for minutes). A
// file cut inside a scan's coded data passes.
static int JpegSize(const unsigned char *d, size_t n, int *width, int *height)
{
    unsigned long long w = 0, h = 0;
    int found = 0, parts = 0;
    size_t at = 2;
    for (;;) {
        while (at < n && d[at] != 0xFF)
            ++at; // entropy-coded data of a scan
        while (at < n && d[at] == 0xFF)
            ++at; // fill bytes
        if (at >= n) break;
        unsigned char marker = d[at++];
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        if (marker == 0xD9) break;
        if (++parts > PICTURE_MAX_PARTS || n - at < 2) return 0;
        unsigned length = Be16(d + at);
        if (length < 2 || !Within(at, length, n)) return 0;
        int frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && !found) {
            if (length < 7) return 0;
            h = Be16(d + at + 3); // 0 would leave the size to a later marker: refused
            w = Be16(d + at + 5);
            found = 1;
        }
        at += length;
    }
    return found && Accept(w, h, width, height);
}

#ifndef BI_ALPHABITFIELDS
#define BI_ALPHABITFIELDS 6 // MinGW's headers lack it
#endif
// Colour masks that follow a 40-byte bitmap header: red, green and blue, and
// alpha too for BI_ALPHABITFIELDS.
static const unsigned BITFIELDS_BYTES = 12, ALPHABITFIELDS_BYTES = 16;
// The deepest pixels a bitmap header may declare (64-bit colour); the
// pixels' length is reckoned only within it.
static const unsigned MOST_BITS_PER_PIXEL = 64;

// A device-independent bitmap, its info header at `at` in d, which it must
// not leave before `end` (the file's end, or its icon entry's): the header,
// the colour masks and table after it, and the pixels, at `pixels` or (in an
// icon) right after the table, for the size that the width, height and bit
// depth imply (and the one the header declares, if any), or that the header
// declares when they are compressed; an icon's bitmap, twice its height,
// carries a 1-bit mask after the pixels.
static int DibSize(const unsigned char *d, size_t end, size_t at, unsigned long pixels, int icon, int *width,
                   int *height)
{
    if (!Within(at, 4, end)) return 0;
    unsigned long header = Le32(d + at);
    if (header < 12 || !Within(at, header, end)) return 0;
    unsigned long long w, h, sizeImage = 0, colours = 0;
    unsigned bits, entryBytes = 4;
    unsigned long compression = BI_RGB;
    if (header == 12) { // the core header: 16-bit sizes, 3-byte colours
        w = Le16(d + at + 4);
        h = Le16(d + at + 6);
        bits = Le16(d + at + 10);
        entryBytes = 3;
    } else {
        if (header < 16) return 0;
        long sw = (long)Le32(d + at + 4), sh = (long)Le32(d + at + 8);
        if (sw <= 0 || sh == LONG_MIN || (icon && sh < 0)) return 0;
        w = (unsigned long)sw;
        h = (unsigned long)(sh < 0 ? -sh : sh);
        bits = Le16(d + at + 14);
        if (header >= 20) compression = Le32(d + at + 16);
        if (header >= 24) sizeImage = Le32(d + at + 20);
        if (header >= 36) colours = Le32(d + at + 32);
    }
    if (icon) h /= 2;
    if (!Accept(w, h, width, height) || bits > MOST_BITS_PER_PIXEL) return 0;
    if (colours == 0 && bits >= 1 && bits <= 8) colours = 1u << bits;
    unsigned long long table = at + header;
    if (header == 40 && compression == BI_BITFIELDS) table += BITFIELDS_BYTES;
    if (header == 40 && compression == BI_ALPHABITFIELDS) table += ALPHABITFIELDS_BYTES;
    if (!Within(table, colours * entryBytes, end)) return 0;
    unsigned long long start = icon ? table + colours * entryBytes : pixels;
    unsigned long long length = sizeImage;
    if (compression == BI_RGB || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        length = (w * bits + 31) / 32 * 4 * h;
        if (!Within(start, sizeImage, end)) return 0;
    } else if (sizeImage == 0) {
        return 0; // compressed pixels are only as long as the header says
    }
    if (!Within(start, length, end)) return 0;
    return !icon || Within(start + length, (w + 31) / 32 * 4 * h, end);
}

static const size_t BMP_FILE_HEADER = 14;

static int BmpSize(const unsigned char *d, size_t n, int *width, int *height)
{
    return n >= BMP_FILE_HEADER && DibSize(d, n, BMP_FILE_HEADER, Le32(d + 10), 0, width, height);
}

// Skips a chain of data sub-blocks; 0 when the data ends first.
static int SkipSubBlocks(const unsigned char *d, size_t n, size_t *at)
{
    while (*at < n) {
        unsigned char length = d[(*at)++];
        if (length == 0) return 1;
        if (length > n - *at) return 0;
        *at += length;
    }
    return 0;
}

// Steps over a colour table when the flags say one follows; 0 when it runs
// past the data's end.
static int SkipColourTable(unsigned char flags, size_t n, size_t *at)
{
    if (!(flags & 0x80)) return 1;
    size_t table = 3u << ((flags & 7) + 1);
    if (!Within(*at, table, n)) return 0;
    *at += table;
    return 1;
}

// The logical screen and every frame: the platform decodes all of them. The
// colour tables, image descriptors, extension labels and every chain of
// sub-blocks up to its terminator lie within the data; a file may end
// without its trailer after a whole block.
static int GifSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 13) return 0;
    unsigned long long pixels = 0;
    unsigned w = Le16(d + 6), h = Le16(d + 8);
    if (!CountFrame(w, h, &pixels)) return 0;
    pixels = 0;
    size_t at = 13;
    if (!SkipColourTable(d[10], n, &at)) return 0;
    int parts = 0;
    while (at < n && d[at] != 0x3B) {
        if (++parts > PICTURE_MAX_PARTS) return 0;
        unsigned char block = d[at++];
        if (block == 0x21) {
            ++at; // label
        } else if (block == 0x2C) {
            if (!Within(at, 9, n)) return 0;
            if (!CountFrame(Le16(d + at + 4), Le16(d + at + 6), &pixels)) return 0;
            unsigned char flags = d[at + 8];
            at += 9;
            if (!SkipColourTable(flags, n, &at)) return 0;
            ++at; // code size
        } else {
            break; // no block the decoder reads on from
        }
        // a label or code size past the end leaves no chain: refused there
        if (!SkipSubBlocks(d, n, &at)) return 0;
    }
    return Accept(w, h, width, height);
}

struct TiffReader {
    const unsigned char *d;
    size_t n;
    int big; // "MM": big-endian
};
static unsigned long TiffWord(const TiffReader &t, size_t at, int bytes)
{
    if (bytes == 1) return t.d[at];
    if (bytes == 2) return t.big ? Be16(t.d + at) : Le16(t.d + at);
    return t.big ? Be32(t.d + at) : Le32(t.d + at);
}

// Bytes per value of a TIFF field type; 0 for types a reader skips.
static unsigned TiffTypeSize(unsigned type)
{
    static const unsigned char SIZES[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof SIZES ? SIZES[type] : 0;
}

// TIFF field types and tags the walk reads.
static const unsigned TIFF_BYTE = 1, TIFF_SHORT = 3, TIFF_LONG = 4;
static const unsigned TAG_WIDTH = 256, TAG_HEIGHT = 257;
static const unsigned TAG_STRIP_OFFSETS = 273, TAG_STRIP_BYTE_COUNTS = 279;
static const unsigned TAG_TILE_OFFSETS = 324, TAG_TILE_BYTE_COUNTS = 325;
static const size_t TIFF_ENTRY = 12;

// Where value i of the field whose entry is at `entry` lies: in the entry
// itself when all its values fit in four bytes, else at the entry's offset.
static size_t TiffValueAt(const TiffReader &t, size_t entry, unsigned long i)
{
    unsigned size = TiffTypeSize((unsigned)TiffWord(t, entry + 2, 2));
    unsigned long long bytes = (unsigned long long)TiffWord(t, entry + 4, 4) * size;
    return (bytes <= 4 ? entry + 8 : TiffWord(t, entry + 8, 4)) + i * size;
}

static int IsTiffNumber(unsigned type)
{
    return type == TIFF_BYTE || type == TIFF_SHORT || type == TIFF_LONG;
}

// The pixel data of a page: strips or tiles, each at its offset for its
// byte count (BYTE, SHORT or LONG values, in the entry or not), within the
// data. Offsets without byte counts are refused: the decoder then guesses a
// length from the picture's size.
static int TiffBlocksFit(const TiffReader &t, size_t offsets, size_t counts)
{
    if (!offsets && !counts) return 1;
    if (!offsets || !counts) return 0;
    unsigned offsetType = (unsigned)TiffWord(t, offsets + 2, 2),
             countType = (unsigned)TiffWord(t, counts + 2, 2);
    unsigned long blocks = TiffWord(t, offsets + 4, 4);
    if (blocks != TiffWord(t, counts + 4, 4)) return 0;
    if (!IsTiffNumber(offsetType) || !IsTiffNumber(countType)) return 0;
    for (unsigned long i = 0; i < blocks; ++i) {
        unsigned long offset = TiffWord(t, TiffValueAt(t, offsets, i), TiffTypeSize(offsetType));
        unsigned long count = TiffWord(t, TiffValueAt(t, counts, i), TiffTypeSize(countType));
        if (!Within(offset, count, t.n)) return 0;
    }
    return 1;
}

// Every page is checked, and their number bounded (offsets may loop). Each
// page's directory and every field's values lie within the data (the
// platform's decoder allocates and keeps what a count claims), and so does
// its pixel data.
static int TiffSize(const unsigned char *d, size_t n, int *width, int *height)
{
    TiffReader t = {d, n, d[0] == 'M'};
    if (n < 8 || TiffWord(t, 2, 2) != 42) return 0;
    unsigned long long firstW = 0, firstH = 0;
    unsigned long offset = TiffWord(t, 4, 4);
    for (int page = 0; offset; ++page) {
        if (page >= PICTURE_MAX_PARTS || offset > n - 2 || offset < 8) return 0;
        unsigned long entries = TiffWord(t, offset, 2);
        if (!Within(offset + 2, entries * TIFF_ENTRY + 4, n)) return 0;
        unsigned long long w = 0, h = 0;
        size_t strips[2] = {0, 0}, tiles[2] = {0, 0}; // entries of the offsets and byte counts
        for (unsigned long e = 0; e < entries; ++e) {
            size_t at = offset + 2 + e * TIFF_ENTRY;
            unsigned tag = (unsigned)TiffWord(t, at, 2), type = (unsigned)TiffWord(t, at + 2, 2);
            unsigned long long bytes = (unsigned long long)TiffWord(t, at + 4, 4) * TiffTypeSize(type);
            if (bytes > 4 && !Within(TiffWord(t, at + 8, 4), bytes, n)) return 0;
            unsigned long value = type == TIFF_SHORT  ? TiffWord(t, at + 8, 2)
                                  : type == TIFF_LONG ? TiffWord(t, at + 8, 4)
                                                      : 0;
            size_t *block = tag == TAG_STRIP_OFFSETS       ? &strips[0]
                            : tag == TAG_STRIP_BYTE_COUNTS ? &strips[1]
                            : tag == TAG_TILE_OFFSETS      ? &tiles[0]
                            : tag == TAG_TILE_BYTE_COUNTS  ? &tiles[1]
                                                           : 0;
            if (block && *block) return 0; // twice: which one a decoder takes is its own choice
            if (block) *block = at;
            if (tag == TAG_WIDTH) w = value;
            if (tag == TAG_HEIGHT) h = value;
        }
        unsigned long long none = 0;
        if (!CountFrame(w, h, &none)) return 0;
        if (!TiffBlocksFit(t, strips[0], strips[1]) || !TiffBlocksFit(t, tiles[0], tiles[1])) return 0;
        if (page == 0) {
            firstW = w;
            firstH = h;
        }
        offset = TiffWord(t, offset + 2 + entries * TIFF_ENTRY, 4);
    }
    return Accept(firstW, firstH, width, height);
}

// Each entry's data lies within the file and holds a PNG or a bitmap
// without file header, of twice its height (with the mask), whose own
// regions lie within the entry.
static int IconSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 6) return 0;
    unsigned count = Le16(d + 4);
    if (count == 0 || count > (unsigned)PICTURE_MAX_PARTS || n - 6 < count * 16u) return 0;
    unsigned long long firstW = 0, firstH = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char *entry = d + 6 + i * 16;
        unsigned long length = Le32(entry + 8), offset = Le32(entry + 12);
        if (!Within(offset, length, n) || length < 16) return 0;
        int w = 0, h = 0;
        if (memcmp(d + offset, PNG_SIGNATURE, 8) == 0) {
            if (!PngSize(d + offset, length, &w, &h)) return 0;
        } else if (!DibSize(d, offset + length, offset, 0, 1, &w, &h)) {
            return 0;
        }
        if (i == 0) {
            firstW = w;
            firstH = h;
        }
    }
    return Accept(firstW, firstH, width, height);
}

int ReadPictureSize(const unsigned char *data, size_t size, int *width, int *height)
{
    int w = 0, h = 0, ok = 0;
    if (!data || size < 8 || size > PICTURE_MAX_FILE)
        ok = 0;
    else if (memcmp(data, PNG_SIGNATURE, 8) == 0)
        ok = PngSize(data, size, &w, &h);
    else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        ok = JpegSize(data, size, &w, &h);
    else if (data[0] == 'B' && data[1] == 'M')
        ok = BmpSize(data, size, &w, &h);
    else if (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0)
        ok = GifSize(data, size, &w, &h);
    else if (memcmp(data, "II*\0", 4) == 0 || memcmp(data, "MM\0*", 4) == 0)
        ok = TiffSize(data, size, &w, &h);
    else if (Le16(data) == 0 && (Le16(data + 2) == 1 || Le16(data + 2) == 2))
        ok = IconSize(data, size, &w, &h);
    if (width) *width = ok ? w : 0;
    if (height) *height = ok ? h : 0;
    return ok;
}

IStream *OpenPictureStream(const char *path)
{
    if (!path || !*path) return 0;
    WCHAR wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return 0;
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size = {};
    HGLOBAL memory = 0;
    DWORD read = 0;
    int whole = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 8 &&
        (unsigned long long)size.QuadPart <= PICTURE_MAX_FILE)
        memory = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)size.QuadPart);
    if (memory) {
        unsigned char *bytes = (unsigned char *)GlobalLock(memory);
        whole = bytes && ReadFile(file, bytes, (DWORD)size.QuadPart, &read, NULL) &&
                read == (DWORD)size.QuadPart && ReadPictureSize(bytes, read, NULL, NULL);
        GlobalUnlock(memory);
    }
    CloseHandle(file);
    IStream *stream = 0;
    if (whole && CreateStreamOnHGlobal(memory, TRUE, &stream) == S_OK) {
        // the block may be larger than the file: the stream ends where it does
        ULARGE_INTEGER end;
        end.QuadPart = read;
        stream->SetSize(end);
        return stream;
    }
    if (stream) stream->Release();
    if (memory) GlobalFree(memory);
    return 0;
}
