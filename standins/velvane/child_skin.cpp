// skSkinChildCtrl and skBorder: both are drawn by the parent window, which is
// subclassed once. Skinned check boxes and drop-down lists get the skin's
// control colours through the parent's WM_CTLCOLOR* answers; borders are
// painted after the parent's own painting. A border is kept relative to the
// control it frames, so it follows the control when anchors move it.
#include <windows.h>

#include <commctrl.h>

#include "region_window.h"
#include "velvane_state.h"
#include "velvane_exports.h"

const UINT_PTR CHILD_SKIN_SUBCLASS_ID = 0x56430001;
const char CHILD_SKIN_PROP[] = "VelvaneSkinnedChild";
const char BORDERS_PROP[] = "VelvaneBorders";
const int BORDERS_MAX = 8;

struct BorderSet {
    int count;
    HWND control[BORDERS_MAX];
    RECT offset[BORDERS_MAX]; // border edges minus the control's edges (parent coordinates)
    HBRUSH controlBrush;      // the skinned controls' background
    HBRUSH seeThroughBrush;   // a check box's background on a see-through window
    HFONT labelFont;          // check box labels: drawn without smoothing, so no fringe meets the colour key
};

static BorderSet *BordersOf(HWND parent)
{
    return (BorderSet *)GetPropA(parent, BORDERS_PROP);
}

static RECT ChildRect(HWND parent, HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(0, parent, (POINT *)&r, 2);
    return r;
}

static void PaintBorders(HWND parent, BorderSet *b)
{
    HDC dc = GetDC(parent);
    if (!dc) return;
    HBRUSH edge = CreateSolidBrush(Skin.edgeColor);
    for (int i = 0; i < b->count; ++i) {
        if (!IsWindow(b->control[i])) continue;
        RECT c = ChildRect(parent, b->control[i]);
        RECT r = {c.left + b->offset[i].left, c.top + b->offset[i].top, c.right + b->offset[i].right,
                  c.bottom + b->offset[i].bottom};
        FrameRect(dc, &r, edge);
    }
    DeleteObject(edge);
    ReleaseDC(parent, dc);
}

static int IsSkinnedChild(HWND w)
{
    if (GetPropA(w, CHILD_SKIN_PROP)) return 1;
    char cls[16] = {0};
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpiA(cls, "ComboLBox") == 0; // the drop-down part of a list
}

static int IsButton(HWND w)
{
    char cls[16] = {0};
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpiA(cls, "Button") == 0;
}

static LRESULT OnCtlColor(HWND parent, BorderSet *b, WPARAM wParam, LPARAM lParam)
{
    HDC dc = (HDC)wParam;
    SetTextColor(dc, Skin.controlTextColor);
    if (IsButton((HWND)lParam) && IsSeeThrough(parent)) {
        // a check box's label floats over what lies behind the window
        SetBkMode(dc, TRANSPARENT);
        if (!b->seeThroughBrush) b->seeThroughBrush = CreateSolidBrush(SKIN_SEE_THROUGH);
        return (LRESULT)b->seeThroughBrush;
    }
    SetBkColor(dc, Skin.controlColor);
    if (!b->controlBrush) b->controlBrush = CreateSolidBrush(Skin.controlColor);
    return (LRESULT)b->controlBrush;
}

// Borders are painted over what the parent's own painting left.
static LRESULT OnPaint(HWND w, BorderSet *b, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = DefSubclassProc(w, WM_PAINT, wParam, lParam);
    if (b) PaintBorders(w, b);
    return r;
}

static LRESULT CALLBACK ChildSkinParentProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR data);

static void OnNcDestroy(HWND w, BorderSet *b)
{
    RemovePropA(w, BORDERS_PROP);
    if (b) {
        if (b->controlBrush) DeleteObject(b->controlBrush);
        if (b->seeThroughBrush) DeleteObject(b->seeThroughBrush);
        if (b->labelFont) DeleteObject(b->labelFont);
        HeapFree(GetProcessHeap(), 0, b);
    }
    RemoveWindowSubclass(w, ChildSkinParentProc, CHILD_SKIN_SUBCLASS_ID);
}

static LRESULT CALLBACK ChildSkinParentProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR data)
{
    (void)id;
    (void)data;
    BorderSet *b = BordersOf(w);
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (b && IsSkinnedChild((HWND)lParam)) return OnCtlColor(w, b, wParam, lParam);
        break;
    case WM_PAINT: return OnPaint(w, b, wParam, lParam);
    case WM_SIZE: InvalidateRect(w, 0, TRUE); break;
    case WM_NCDESTROY: OnNcDestroy(w, b); break;
    }
    return DefSubclassProc(w, message, wParam, lParam);
}

// The parent's record, made and the parent subclassed on first use.
static BorderSet *AttachParent(HWND parent)
{
    BorderSet *b = BordersOf(parent);
    if (b) return b;
    b = (BorderSet *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *b);
    if (!b) return 0;
    if (!SetPropA(parent, BORDERS_PROP, b) ||
        !SetWindowSubclass(parent, ChildSkinParentProc, CHILD_SKIN_SUBCLASS_ID, 0)) {
        RemovePropA(parent, BORDERS_PROP);
        HeapFree(GetProcessHeap(), 0, b);
        return 0;
    }
    return b;
}

// The control's own font, made once per parent without smoothing.
static void SetLabelFont(BorderSet *b, HWND control)
{
    if (!b->labelFont) {
        HFONT current = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
        LOGFONTA f = {};
        if (!GetObjectA(current ? (HGDIOBJ)current : GetStockObject(SYSTEM_FONT), sizeof f, &f)) return;
        f.lfQuality = NONANTIALIASED_QUALITY;
        b->labelFont = CreateFontIndirectA(&f);
    }
    if (b->labelFont) SendMessageA(control, WM_SETFONT, (WPARAM)b->labelFont, FALSE);
}

extern "C" {
int WINAPI skSkinChildCtrl(HWND control, int style)
{
    (void)style; // one look for every skinned control
    HWND parent = GetParent(control);
    BorderSet *b = IsWindow(control) && parent ? AttachParent(parent) : 0;
    if (!b) return 0;
    SetPropA(control, CHILD_SKIN_PROP, (HANDLE)1);
    if (IsButton(control)) SetLabelFont(b, control);
    InvalidateRect(control, 0, TRUE);
    return 1;
}

int WINAPI skBorder(HWND control, int x, int y, int width, int height, int style, int show)
{
    (void)style; // a one-pixel line in the skin's edge colour
    HWND parent = GetParent(control);
    if (!IsWindow(control) || !parent || width <= 0 || height <= 0) return 0;
    BorderSet *b = AttachParent(parent);
    if (!b) return 0;
    int i = 0;
    while (i < b->count && b->control[i] != control)
        ++i;
    if (!show) { // removes the control's border
        if (i < b->count) b->control[i] = b->control[--b->count], b->offset[i] = b->offset[b->count];
        InvalidateRect(parent, 0, TRUE);
        return 1;
    }
    if (i == b->count) {
        if (b->count == BORDERS_MAX) return 0;
        ++b->count;
    }
    RECT c = ChildRect(parent, control);
    b->control[i] = control;
    b->offset[i].left = x - c.left;
    b->offset[i].top = y - c.top;
    b->offset[i].right = x + width - c.right;
    b->offset[i].bottom = y + height - c.bottom;
    InvalidateRect(parent, 0, TRUE);
    return 1;
}
}
