// Windows and screen pixels for the stand-in skin engine's tests.
#pragma once
#include <windows.h>

// Handles what is waiting, then lets the X server catch up.
inline void FlushEvents()
{
    for (int round = 0; round < 20; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(25);
    }
}

inline COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(0);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(0, screen);
    return c;
}

inline LRESULT CALLBACK SolidProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(w, &r);
        HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLongPtrA(w, GWLP_USERDATA));
        FillRect((HDC)wp, &r, b);
        DeleteObject(b);
        return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// A window (top-level, or child when parent is given) painted in one colour.
inline HWND Solid(HWND parent, COLORREF colour, int x, int y, int w, int h)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SolidProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = "VELVANETESTSOLID";
    RegisterClassA(&wc);
    HWND s =
        CreateWindowExA(parent ? 0 : WS_EX_NOACTIVATE, "VELVANETESTSOLID", 0,
                        (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, w, h, parent, 0, wc.hInstance, 0);
    SetWindowLongPtrA(s, GWLP_USERDATA, (LONG_PTR)colour);
    InvalidateRect(s, 0, TRUE);
    return s;
}
