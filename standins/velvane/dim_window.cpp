// skCreateDW and skDestroyDW: a dimming window laid over the owner while a
// modal dialog is up. It shows a darkened copy of what lay on the screen
// beneath it when it was made, so it dims without any help from the
// desktop: a window with constant alpha shows opaque where nothing
// composites (Wine without a compositing manager).
#include <windows.h>

#include "common/dib_section.h"
#include "skin.h"
#include "velvane_exports.h"

const char DIM_CLASS[] = "VelvaneDimWindow";
const int DIM_KEEP = 145; // of 255: what is left of each colour under the dimming
const char DIM_PICTURE_PROP[] = "VelvaneDimPicture";

// The screen's pixels in r, darkened; 0 when they cannot be read.
static HBITMAP DarkenedScreen(const RECT *r)
{
    int w = r->right - r->left, h = r->bottom - r->top;
    if (w <= 0 || h <= 0) return 0;
    void *bits = 0;
    HBITMAP picture = CreateTopDownDib(w, h, &bits);
    if (!picture) return 0;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, w, h, screen, r->left, r->top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    GdiFlush();
    BYTE *p = (BYTE *)bits;
    for (size_t i = 0, n = (size_t)w * (size_t)h * 4; i < n; ++i)
        p[i] = (BYTE)(p[i] * DIM_KEEP / 255);
    return picture;
}

static void OnDimPaint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HBITMAP picture = (HBITMAP)GetPropA(window, DIM_PICTURE_PROP);
    RECT c;
    GetClientRect(window, &c);
    if (picture) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, picture);
        BitBlt(dc, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else {
        FillRect(dc, &c, (HBRUSH)GetStockObject(BLACK_BRUSH));
    }
    EndPaint(window, &ps);
}

static void OnDimNcDestroy(HWND window)
{
    DeleteObject((HBITMAP)RemovePropA(window, DIM_PICTURE_PROP));
}

static LRESULT CALLBACK DimProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: return 1; // the paint covers every pixel
    case WM_PAINT: OnDimPaint(window); return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCDESTROY: OnDimNcDestroy(window); break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" {
int WINAPI skCreateDW(HWND window)
{
    if (!IsWindow(window) || IsIconic(window)) return 0;
    if (!RegisterSkinClass(DIM_CLASS, DimProc, 0)) return 0;
    RECT r;
    GetWindowRect(window, &r);
    HBITMAP picture = DarkenedScreen(&r);
    HWND dim = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, DIM_CLASS, 0, WS_POPUP, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, window, 0, SkinModule(), 0);
    if (!dim) {
        if (picture) DeleteObject(picture);
        return 0;
    }
    if (picture) SetPropA(dim, DIM_PICTURE_PROP, picture);
    ShowWindow(dim, SW_SHOWNOACTIVATE);
    UpdateWindow(dim);
    return (int)(INT_PTR)dim;
}

int WINAPI skDestroyDW(int *dw)
{
    if (!dw) return 0;
    HWND dim = (HWND)(INT_PTR)*dw;
    *dw = 0;
    if (!IsSkinWindow(dim, DIM_CLASS)) return 0;
    DestroyWindow(dim);
    return 1;
}
}
