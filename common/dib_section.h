// 32-bit top-down DIB sections: row 0 first, as GDI+ lays its rows.
#pragma once
#include <windows.h>

// The header that describes such a section of width x height pixels, also
// for reading any bitmap's pixels in that form with GetDIBits.
inline BITMAPINFO TopDownDibInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // negative: top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A new section of width x height pixels and its bits; 0 (and *bits 0) for
// an empty size or when it cannot be made.
inline HBITMAP CreateTopDownDib(int width, int height, void **bits)
{
    *bits = 0;
    if (width <= 0 || height <= 0) return 0;
    BITMAPINFO info = TopDownDibInfo(width, height);
    HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, bits, 0, 0);
    if (!dib) *bits = 0;
    return dib;
}
