// Picture files as every library of the suite decodes them: read whole into
// memory once (no file stays open), and checked against what the header
// declares before any decoder sees a byte. The platform's decoder aborts the
// process, or spends seconds and keeps hundreds of megabytes, on pictures
// that declare huge sizes or carry thousands of extra chunks.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <stddef.h>

const int PICTURE_MAX_SIDE = 16384; // pixels on either side
// Pixels in all, summed over every frame a decoder reads (8192 x 8192)
const unsigned long long PICTURE_MAX_PIXELS = 1ull << 26;
// Bytes: an uncompressed 32-bit picture of the whole pixel budget, with room
// for its headers
const unsigned long long PICTURE_MAX_FILE = PICTURE_MAX_PIXELS * 4 + (1u << 20);
// Chunks or segments besides the pixel data (PNG chunks other than IDAT, JPEG
// segments, TIFF pages, GIF blocks, icon entries): real pictures carry tens
const int PICTURE_MAX_PARTS = 1024;

// The picture size that the data's header declares; 0 when the data is no
// PNG, JPEG, BMP, GIF, TIFF or ICO file, declares no size, or declares more
// than the bounds above allow.
int ReadPictureSize(const unsigned char *data, size_t size, int *width, int *height);

// Reads the file (8-bit path in the ANSI code page) whole, checks it with
// ReadPictureSize and hands it out as a stream on memory, which the caller
// releases once the decoded picture is gone; 0 when the file is missing,
// unreadable or refused. The file is closed before this returns.
IStream *OpenPictureStream(const char *path);
