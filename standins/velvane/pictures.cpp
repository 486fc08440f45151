// GDI+ is started lazily on the first picture, never in DllMain, and stays
// started for the life of the process. Files are read and checked whole
// before GDI+ decodes them from memory.
#include "pictures.h"
#include "velvane_state.h"
#include "common/dib_section.h"
#include "common/gdiplus_start.h"
#include "common/picture_file.h"

// A decoded picture and the memory stream it was decoded from, which GDI+
// reads from for as long as the bitmap lives.
struct OpenPicture {
    IStream *file;
    Gdiplus::GpBitmap *bitmap;
    UINT width, height;
};

// 1 when the file was read, passed its checks and decoded; CloseOpenPicture
// releases both again.
static int OpenPictureFile(const char *path, OpenPicture *picture)
{
    *picture = OpenPicture();
    if (!path || !*path || !StartGdiplusOnce(&GdiplusToken)) return 0;
    picture->file = OpenPictureStream(path);
    if (!picture->file) return 0;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(picture->file, &picture->bitmap) != Gdiplus::Ok) {
        picture->file->Release();
        *picture = OpenPicture();
        return 0;
    }
    Gdiplus::DllExports::GdipGetImageWidth(picture->bitmap, &picture->width);
    Gdiplus::DllExports::GdipGetImageHeight(picture->bitmap, &picture->height);
    return 1;
}

static void CloseOpenPicture(OpenPicture *picture)
{
    Gdiplus::DllExports::GdipDisposeImage(picture->bitmap);
    picture->file->Release();
    *picture = OpenPicture();
}

HBITMAP LoadPictureBitmap(const char *path, COLORREF background, int *width, int *height)
{
    *width = *height = 0;
    OpenPicture picture;
    if (!OpenPictureFile(path, &picture)) return 0;
    HBITMAP result = 0;
    Gdiplus::ARGB back =
        0xFF000000 | (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    if (Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(picture.bitmap, &result, back) != Gdiplus::Ok)
        result = 0;
    if (result) {
        *width = (int)picture.width;
        *height = (int)picture.height;
    }
    CloseOpenPicture(&picture);
    return result;
}

HBITMAP LoadKeyedPictureBitmap(const char *path, COLORREF key, int *width, int *height)
{
    *width = *height = 0;
    OpenPicture picture;
    if (!OpenPictureFile(path, &picture)) return 0;
    Gdiplus::GpBitmap *bitmap = picture.bitmap;
    UINT w = picture.width, h = picture.height;
    HBITMAP result = 0;
    Gdiplus::GpRect all(0, 0, (INT)w, (INT)h);
    Gdiplus::BitmapData data = {};
    if (w && h &&
        Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        void *bits = 0;
        result = CreateTopDownDib((int)w, (int)h, &bits);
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
    if (result) {
        *width = (int)w;
        *height = (int)h;
    }
    CloseOpenPicture(&picture);
    return result;
}
