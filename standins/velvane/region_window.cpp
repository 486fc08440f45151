// The head-up inner area and its region window. A skinned main window is
// layered with a colour key and its inner area is painted in that key, so
// that it shows whatever lies behind it; only the frame and the controls
// stay solid. Directly behind it in the Z order the skin keeps a companion
// window, the region window, which fills the inner area with the skin's
// background. The controller hides the region window while the engine's
// visual lies behind, and shows it again afterwards (skGetDWMregion).
#include <windows.h>

#include "common/window_order.h"
#include "region_window.h"
#include "velvane_state.h"
#include "velvane_exports.h"

const char REGION_CLASS[] = "VelvaneRegionWindow";
const char REGION_PROP[] = "VelvaneRegionWindow";
const char REGION_RESTORE_PROP[] = "VelvaneRegionRestore"; // hidden by a minimise, shown on restore
const UINT REGION_FOLLOW = SWP_NOACTIVATE | SWP_NOOWNERZORDER;

static void OnRegionEraseBackground(HWND window, HDC dc)
{
    RECT c;
    GetClientRect(window, &c);
    FillColor(dc, &c, Skin.controlColor);
}

static HWND MainOf(HWND region)
{
    HWND main = (HWND)GetWindowLongPtrA(region, GWLP_USERDATA);
    return IsWindow(main) ? main : 0;
}

// 1 when no other program's window lies in front of main: only the region
// window, main's own popups and windows that stay on top of all.
static int MainInFront(HWND main, HWND region)
{
    for (HWND w = GetWindow(main, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        if (w == region || !IsWindowVisible(w) || (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) continue;
        if (GetWindow(w, GW_OWNER) != main) return 0;
    }
    return 1;
}

// Whoever shows the region window, it ends directly behind the main window:
// ShowWindow puts a shown window on top of the Z order, and a window manager
// on Wine raises what it maps (KeepInFront).
static void OnRegionPosChanged(HWND window, const WINDOWPOS *pos)
{
    HWND main = MainOf(window);
    if (!main || !(pos->flags & SWP_SHOWWINDOW) || KeepingInFront) return;
    ++KeepingInFront;
    if (IsWindowVisible(main) && !IsIconic(main) && MainInFront(main, window)) KeepInFront(main, window);
    SetWindowPos(window, main, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | REGION_FOLLOW);
    --KeepingInFront;
}

// The region window never keeps the activation: ShowWindow activates a
// shown window whatever its styles on Wine, and Wine raises an activated
// window over all others in the X stack. The main window takes it back.
static void OnRegionActivate(HWND window, WPARAM state)
{
    HWND main = MainOf(window);
    if (main && LOWORD(state) != WA_INACTIVE && IsWindowVisible(main) && !IsIconic(main))
        SetActiveWindow(main);
}

static LRESULT CALLBACK RegionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: OnRegionEraseBackground(window, (HDC)wParam); return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ACTIVATE: OnRegionActivate(window, wParam); return 0;
    case WM_WINDOWPOSCHANGED: OnRegionPosChanged(window, (const WINDOWPOS *)lParam); break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND RegionWindowOf(HWND main)
{
    HWND region = (HWND)GetPropA(main, REGION_PROP);
    return IsWindow(region) ? region : 0;
}

static RECT InnerArea(HWND main)
{
    RECT r = {};
    GetWindowRect(main, &r);
    r.left += Skin.insets[SKIN_LEFT];
    r.top += Skin.insets[SKIN_TOP];
    r.right -= Skin.insets[SKIN_RIGHT];
    r.bottom -= Skin.insets[SKIN_BOTTOM];
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

int StartRegionWindow(HWND main)
{
    if (RegionWindowOf(main)) return 1;
    if (!RegisterSkinClass(REGION_CLASS, RegionProc, 0)) return 0;
    // not owned by the main window: an owned window always stays in front
    // of its owner, and this one must stay behind
    RECT r = InnerArea(main);
    HWND region =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, REGION_CLASS, 0, WS_POPUP | WS_DISABLED, r.left,
                        r.top, r.right - r.left, r.bottom - r.top, 0, 0, SkinModule(), 0);
    if (!region) return 0;
    SetWindowLongPtrA(region, GWLP_USERDATA, (LONG_PTR)main);
    SetPropA(main, REGION_PROP, region);
    // the inner area shows what lies behind it
    SetWindowLongPtrA(main, GWL_EXSTYLE, GetWindowLongPtrA(main, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(main, SKIN_SEE_THROUGH, 255, LWA_COLORKEY);
    // shown behind the main window, which is kept in front (OnRegionPosChanged)
    if (IsWindowVisible(main)) ShowWindow(region, SW_SHOWNOACTIVATE);
    return 1;
}

void RegionFollowMain(HWND main)
{
    HWND region = RegionWindowOf(main);
    // the main window's own re-ordering is under way: not followed
    if (!region || KeepingInFront) return;
    RECT r = InnerArea(main);
    SetWindowPos(region, main, r.left, r.top, r.right - r.left, r.bottom - r.top, REGION_FOLLOW);
}

static void ShowBehindMain(HWND main, HWND region)
{
    RegionFollowMain(main);
    ShowWindow(region, SW_SHOWNOACTIVATE);
}

void RegionMainShown(HWND main, int shown)
{
    HWND region = RegionWindowOf(main);
    if (!region) return;
    if (shown)
        ShowBehindMain(main, region);
    else
        ShowWindow(region, SW_HIDE);
}

void RegionMainSized(HWND main, UINT kind)
{
    HWND region = RegionWindowOf(main);
    if (!region) return;
    if (kind == SIZE_MINIMIZED) {
        if (IsWindowVisible(region)) {
            SetPropA(main, REGION_RESTORE_PROP, (HANDLE)1);
            ShowWindow(region, SW_HIDE);
        }
    } else if (RemovePropA(main, REGION_RESTORE_PROP)) {
        ShowBehindMain(main, region);
    }
}

void EndRegionWindow(HWND main)
{
    HWND region = RegionWindowOf(main);
    RemovePropA(main, REGION_PROP);
    RemovePropA(main, REGION_RESTORE_PROP);
    if (region) DestroyWindow(region);
}

int IsSeeThrough(HWND window)
{
    HWND root = GetAncestor(window, GA_ROOT);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!root || !(GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_LAYERED)) return 0;
    return GetLayeredWindowAttributes(root, &key, &alpha, &flags) && (flags & LWA_COLORKEY) &&
           key == SKIN_SEE_THROUGH;
}

extern "C" HWND WINAPI skGetDWMregion(HWND window)
{
    return IsWindow(window) ? RegionWindowOf(window) : 0;
}
