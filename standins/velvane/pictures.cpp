// GDI+ is started lazily on the first picture, never in DllMain, and stays
// started for the life of the process. Files are read and checked whole
// before GDI+ decodes them from memory.
#include "pictures.h"
#include "common/picture_file.h"

#include <objidl.h>

#include <gdiplus.h>

static ULONG_PTR GdiplusToken;

static int StartGdiplus()
{
    if (GdiplusToken) return 1;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&GdiplusToken, &input, 0) == Gdiplus::Ok;
}

HBITMAP LoadPictureBitmap(const char *path, COLORREF background, int *width, int *height)
{
    *width = *height = 0;
    if (!path || !*path || !StartGdiplus()) return 0;
    IStream *file = OpenPictureStream(path);
    if (!file) return 0;
    Gdiplus::GpBitmap *bitmap = 0;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(file, &bitmap) != Gdiplus::Ok) {
        file->Release();
        return 0;
    }
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &h);
    HBITMAP result = 0;
    Gdiplus::ARGB back =
        0xFF000000 | (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    if (Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(bitmap, &result, back) != Gdiplus::Ok) result = 0;
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    file->Release();
    if (result) {
        *width = (int)w;
        *height = (int)h;
    }
    return result;
}

HBITMAP LoadKeyedPictureBitmap(const char *path, COLORREF key, int *width, int *height)
{
    *width = *height = 0;
    if (!path || !*path || !StartGdiplus()) return 0;
    IStream *file = OpenPictureStream(path);
    if (!file) return 0;
    Gdiplus::GpBitmap *bitmap = 0;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(file, &bitmap) != Gdiplus::Ok) {
        file->Release();
        return 0;
    }
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &h);
    HBITMAP result = 0;
    Gdiplus::GpRect all(0, 0, (INT)w, (INT)h);
    Gdiplus::BitmapData data = {};
    if (w && h &&
        Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = (LONG)w;
        bi.bmiHeader.biHeight = -(LONG)h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void *bits = 0;
        result = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        const DWORD keyPixel = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
        for (UINT y = 0; result && y < h; ++y) {
            const DWORD *from = (const DWORD *)((const BYTE *)data.Scan0 + (size_t)y * data.Stride);
            DWORD *to = (DWORD *)bits + (size_t)y * w;
            for (UINT x = 0; x < w; ++x) {
                DWORD colour = from[x] & 0xFFFFFF;
                if ((from[x] >> 24) < 128)
                    colour = keyPixel;
                else if (colour == keyPixel)
                    colour ^= 1;
                to[x] = colour;
            }
        }
        Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
    }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    file->Release();
    if (result) {
        *width = (int)w;
        *height = (int)h;
    }
    return result;
}
