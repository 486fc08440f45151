// Picture files and bitmaps: GDI+ decodes a file, read and checked whole
// first, into a 32-bit top-down DIB section that keeps the picture's alpha
// (straight, not premultiplied).
#include "library.h"
#include "pictora_state.h"
#include "common/dib_section.h"
#include "common/gdiplus_start.h"
#include "common/picture_file.h"

using namespace Gdiplus;

// An opened picture: the decoded bitmap and the memory stream it reads from,
// which must outlive it.
struct OpenedPicture {
    GpBitmap *bitmap;
    IStream *file;
};

static void ClosePicture(OpenedPicture &p)
{
    if (p.bitmap) DllExports::GdipDisposeImage(p.bitmap);
    if (p.file) p.file->Release();
    p = OpenedPicture();
}

// Opens the picture; no bitmap when the file is missing, refused by its
// header or not a picture GDI+ reads.
static OpenedPicture OpenPicture(const char *path, int *width, int *height)
{
    *width = *height = 0;
    OpenedPicture p = {};
    if (!path || !*path || !StartGdiplusOnce(&GdiplusToken)) return p;
    p.file = OpenPictureStream(path);
    if (!p.file) return p;
    UINT w = 0, h = 0;
    if (DllExports::GdipCreateBitmapFromStream(p.file, &p.bitmap) == Ok) {
        DllExports::GdipGetImageWidth(p.bitmap, &w);
        DllExports::GdipGetImageHeight(p.bitmap, &h);
    }
    if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF) {
        ClosePicture(p);
        return p;
    }
    *width = (int)w;
    *height = (int)h;
    return p;
}

// Decodes the picture at width x height (its own size or smaller) into a new DIB.
static HBITMAP DecodePicture(GpBitmap *picture, int ownWidth, int ownHeight, int width, int height)
{
    void *bits = 0;
    HBITMAP dib = CreateTopDownDib(width, height, &bits);
    if (!dib) return 0;
    GdiFlush();
    int done = 0;
    if (width == ownWidth && height == ownHeight) {
        // at its own size the pixels are copied straight into the DIB's rows
        Rect all(0, 0, width, height);
        BitmapData data = {};
        data.Width = width;
        data.Height = height;
        data.Stride = width * 4;
        data.PixelFormat = PixelFormat32bppARGB;
        data.Scan0 = bits;
        if (DllExports::GdipBitmapLockBits(picture, &all, ImageLockModeRead | ImageLockModeUserInputBuf,
                                           PixelFormat32bppARGB, &data) == Ok) {
            DllExports::GdipBitmapUnlockBits(picture, &data);
            done = 1;
        }
    }
    if (!done) {
        GpBitmap *target = 0;
        GpGraphics *g = 0;
        if (DllExports::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                                  (BYTE *)bits, &target) == Ok) {
            if (DllExports::GdipGetImageGraphicsContext(target, &g) == Ok) {
                DllExports::GdipSetCompositingMode(g, CompositingModeSourceCopy);
                DllExports::GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
                DllExports::GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
                done = DllExports::GdipDrawImageRectRectI(g, picture, 0, 0, width, height, 0, 0, ownWidth,
                                                          ownHeight, UnitPixel, 0, 0, 0) == Ok;
                DllExports::GdipDeleteGraphics(g);
            }
            DllExports::GdipDisposeImage(target);
        }
    }
    if (!done) {
        DeleteObject(dib);
        return 0;
    }
    return dib;
}

// Takes over a caller's bitmap in the library's form: whatever its kind, it
// is copied into a 32-bit top-down DIB section (opaque when it carried no
// alpha) and deleted, since the library owns it from now on. The platform
// does not tell a top-down section from a bottom-up one, so even the
// library's own decodes are copied, which GetDIBits does row by row.
HBITMAP AdoptBitmap(HBITMAP bitmap, void **bits, int *width, int *height)
{
    *bits = 0;
    *width = *height = 0;
    BITMAP bm = {};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return 0;
    int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    void *copyBits = 0;
    HBITMAP copy = CreateTopDownDib(w, h, &copyBits);
    if (!copy) return 0;
    BITMAPINFO info = TopDownDibInfo(w, h);
    HDC dc = GetDC(0);
    int rows = GetDIBits(dc, bitmap, 0, h, copyBits, &info, DIB_RGB_COLORS);
    ReleaseDC(0, dc);
    if (rows != h) {
        DeleteObject(copy);
        return 0;
    }
    DWORD *p = (DWORD *)copyBits;
    int n = w * h, anyAlpha = 0;
    if (bm.bmBitsPixel == 32)
        for (int i = 0; i < n && !anyAlpha; ++i)
            anyAlpha = (p[i] >> 24) != 0;
    if (!anyAlpha)
        for (int i = 0; i < n; ++i)
            p[i] |= 0xFF000000u;
    DeleteObject(bitmap);
    *bits = copyBits;
    *width = w;
    *height = h;
    return copy;
}

extern "C" {
int WINAPI ZI_GetImageSizeFromFile(const char *path, int *width, int *height)
{
    int w = 0, h = 0;
    OpenedPicture picture = OpenPicture(path, &w, &h);
    int found = picture.bitmap != 0;
    ClosePicture(picture);
    if (width) *width = w;
    if (height) *height = h;
    return found;
}

HBITMAP WINAPI ZI_FitBitmapFromFile(const char *path, int width, int height)
{
    int w = 0, h = 0;
    OpenedPicture picture = OpenPicture(path, &w, &h);
    if (!picture.bitmap) return 0;
    int x = 0, y = 0, fw = 0, fh = 0;
    FitInBox(w, h, width, height, &x, &y, &fw, &fh);
    HBITMAP result = fw ? DecodePicture(picture.bitmap, w, h, fw, fh) : 0;
    ClosePicture(picture);
    return result;
}

HBITMAP WINAPI ZI_CreateBitmapFromFile(const char *path, int *width, int *height)
{
    int w = 0, h = 0;
    OpenedPicture picture = OpenPicture(path, &w, &h);
    HBITMAP result = picture.bitmap ? DecodePicture(picture.bitmap, w, h, w, h) : 0;
    ClosePicture(picture);
    if (width) *width = result ? w : 0;
    if (height) *height = result ? h : 0;
    return result;
}

int WINAPI ZI_GetBitmapSize(HBITMAP bitmap, int *width, int *height)
{
    BITMAP bm = {};
    int found = bitmap && GetObjectA(bitmap, sizeof bm, &bm) != 0;
    if (width) *width = found ? bm.bmWidth : 0;
    if (height) *height = found ? (bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight) : 0;
    return found;
}

int WINAPI ZD_ColorARGB(int alpha, int rgb)
{
    // rgb is a GDI colour (0x00BBGGRR); the result is 0xAARRGGBB
    COLORREF c = (COLORREF)rgb;
    return (int)(((DWORD)(alpha & 0xFF) << 24) | ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) |
                 GetBValue(c));
}
}
