// The declared size of the six picture formats the platform decodes, read
// with every offset checked against the data, and the file read whole into
// a stream on memory.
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

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// IHDR first; then every chunk is walked: each must lie within the data, and
// the chunks besides the pixel data are counted (thousands of text chunks
// cost the decoder seconds). A file cut after a whole chunk passes.
static int PngSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 33 || Be32(d + 8) != 13 || memcmp(d + 12, "IHDR", 4) != 0) return 0;
    unsigned long w = Be32(d + 16), h = Be32(d + 20);
    int parts = 0;
    size_t at = 8;
    while (n - at >= 12) {
        unsigned long length = Be32(d + at);
        if (memcmp(d + at + 4, "IDAT", 4) != 0 && ++parts > PICTURE_MAX_PARTS) return 0;
        if (memcmp(d + at + 4, "IEND", 4) == 0) break;
        // the platform's decoder reads a chunk by its declared length: one
        // that runs past the file's end makes it read wild memory
        if (length > n - at - 12) return 0;
        at += 12 + length;
    }
    return Accept(w, h, width, height);
}

// Segments up to the end: the first frame header gives the size; scans are
// counted with the rest (a progressive file of thousands of scans decodes
// for minutes).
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
        if (length < 2 || length > n - at) break;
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

static int BmpSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 26) return 0;
    unsigned long header = Le32(d + 14);
    if (header == 12) return Accept(Le16(d + 18), Le16(d + 20), width, height);
    if (header < 16) return 0;
    long w = (long)Le32(d + 18), h = (long)Le32(d + 22);
    if (w <= 0 || h == LONG_MIN) return 0;
    return Accept((unsigned long)w, (unsigned long)(h < 0 ? -h : h), width, height);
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

// The logical screen and every frame: the platform decodes all of them.
static int GifSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 13) return 0;
    unsigned long long pixels = 0;
    unsigned w = Le16(d + 6), h = Le16(d + 8);
    if (!CountFrame(w, h, &pixels)) return 0;
    pixels = 0;
    size_t at = 13;
    if (d[10] & 0x80) at += 3u << ((d[10] & 7) + 1);
    int parts = 0;
    while (at < n && d[at] != 0x3B) {
        if (++parts > PICTURE_MAX_PARTS) return 0;
        unsigned char block = d[at++];
        if (block == 0x21) {
            if (at >= n) break;
            ++at; // label
        } else if (block == 0x2C) {
            if (n - at < 10) break;
            if (!CountFrame(Le16(d + at + 4), Le16(d + at + 6), &pixels)) return 0;
            unsigned char flags = d[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            ++at; // code size
        } else {
            break;
        }
        if (at > n || !SkipSubBlocks(d, n, &at)) break;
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
    if (bytes == 2) return t.big ? Be16(t.d + at) : Le16(t.d + at);
    return t.big ? Be32(t.d + at) : Le32(t.d + at);
}

// Bytes per value of a TIFF field type; 0 for types a reader skips.
static unsigned TiffTypeSize(unsigned type)
{
    static const unsigned char SIZES[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof SIZES ? SIZES[type] : 0;
}

// Every page is checked, and their number bounded (offsets may loop).
static int TiffSize(const unsigned char *d, size_t n, int *width, int *height)
{
    TiffReader t = {d, n, d[0] == 'M'};
    if (n < 8 || TiffWord(t, 2, 2) != 42) return 0;
    unsigned long long firstW = 0, firstH = 0;
    unsigned long offset = TiffWord(t, 4, 4);
    for (int page = 0; offset; ++page) {
        if (page >= PICTURE_MAX_PARTS || offset > n - 2 || offset < 8) return 0;
        unsigned long entries = TiffWord(t, offset, 2);
        if (entries * 12 + 6 > n - offset) return 0;
        unsigned long long w = 0, h = 0;
        for (unsigned long e = 0; e < entries; ++e) {
            size_t at = offset + 2 + e * 12;
            unsigned tag = (unsigned)TiffWord(t, at, 2), type = (unsigned)TiffWord(t, at + 2, 2);
            // values too large for the entry lie elsewhere in the file, and
            // must lie within it: the platform's decoder allocates and keeps
            // what a count claims
            unsigned long long bytes = (unsigned long long)TiffWord(t, at + 4, 4) * TiffTypeSize(type);
            if (bytes > 4 && (TiffWord(t, at + 8, 4) > n || bytes > n - TiffWord(t, at + 8, 4))) return 0;
            unsigned long value = type == 3 ? TiffWord(t, at + 8, 2) : type == 4 ? TiffWord(t, at + 8, 4) : 0;
            if (tag == 256) w = value;
            if (tag == 257) h = value;
        }
        unsigned long long none = 0;
        if (!CountFrame(w, h, &none)) return 0;
        if (page == 0) {
            firstW = w;
            firstH = h;
        }
        offset = TiffWord(t, offset + 2 + entries * 12, 4);
    }
    return Accept(firstW, firstH, width, height);
}

// Each entry holds a PNG or a bitmap of twice its height (with the mask).
static int IconSize(const unsigned char *d, size_t n, int *width, int *height)
{
    if (n < 6) return 0;
    unsigned count = Le16(d + 4);
    if (count == 0 || count > (unsigned)PICTURE_MAX_PARTS || n - 6 < count * 16u) return 0;
    unsigned long long firstW = 0, firstH = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char *entry = d + 6 + i * 16;
        unsigned long length = Le32(entry + 8), offset = Le32(entry + 12);
        if (offset > n || length > n - offset || length < 16) return 0;
        const unsigned char *data = d + offset;
        int w = 0, h = 0;
        if (length >= 8 && memcmp(data, PNG_SIGNATURE, 8) == 0) {
            if (!PngSize(data, length, &w, &h)) return 0;
        } else {
            long bw = (long)Le32(data + 4), bh = (long)Le32(data + 8);
            if (Le32(data) < 16 || bw <= 0 || bh <= 0 || !Accept(bw, (unsigned long)bh / 2, &w, &h)) return 0;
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
