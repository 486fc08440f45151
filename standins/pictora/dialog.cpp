// The open-picture dialog. The chosen path comes back as 8-bit text in an
// OLE string (SysAllocStringByteLen) that the caller frees with
// SysFreeString; a cancelled dialog gives an empty string. The dialog opens
// centred over its owner.
#include "library.h"

#include <commdlg.h>

static const char PICTURE_FILTER[] = "Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff)\0"
                                     "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff\0"
                                     "All files (*.*)\0*.*\0";

// Centres the dialog over its owner's window rectangle, kept on the screen.
static void CentreOverOwner(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) return;
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    int w = d.right - d.left, h = d.bottom - d.top;
    int x = o.left + (o.right - o.left - w) / 2, y = o.top + (o.bottom - o.top - h) / 2;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The explorer-style dialog's hook: its window is the child of the dialog.
static UINT_PTR CALLBACK DialogHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    if (message == WM_NOTIFY && ((const NMHDR *)lParam)->code == CDN_INITDONE)
        CentreOverOwner(GetParent(child));
    return 0;
}

extern "C" BSTR WINAPI ZI_LoadDialog(HWND owner)
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner && IsWindow(owner) ? owner : 0;
    ofn.lpstrFilter = PICTURE_FILTER;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "Open picture";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    ofn.lpfnHook = DialogHook;
    if (!GetOpenFileNameA(&ofn)) path[0] = 0;
    return SysAllocStringByteLen(path, (UINT)lstrlenA(path));
}
