// The engine window lies over the main window's inner area, just behind the
// controller (or its region window) in the Z order.
#include "docking.h"
#include "controller_state.h"
#include "engine_link.h"
#include "outside/velvane.h"

static const UINT BEHIND_ANCHOR = SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOACTIVATE;

static void OrderBehindAnchor(HWND engine)
{
    HWND anchor = skGetDWMregion(MainWindow);
    if (!anchor) anchor = MainWindow;
    // with no window behind the anchor, a null handle would mean HWND_TOP and
    // lift the engine window over the controller: it goes to the bottom then
    HWND after = GetWindow(anchor, GW_HWNDNEXT);
    if (!after) after = HWND_BOTTOM;
    SetWindowPos(engine, after, 0, 0, 0, 0, BEHIND_ANCHOR);
}

// Re-ordering the engine's window waits for the engine, and a move of the
// main window sent meanwhile by any process is handled, and docked, inside
// that wait. The main window's rectangle is therefore read after the
// re-order: read before it, it would put the engine window back over the
// place the main window just left.
void DockEngineWindow()
{
    int left = skGetSystemMetrics(SK_INSET_LEFT);
    int top = skGetSystemMetrics(SK_INSET_TOP);
    int right = skGetSystemMetrics(SK_INSET_RIGHT);
    int bottom = skGetSystemMetrics(SK_INSET_BOTTOM);
    HWND engine = FindEngineWindow();
    OrderBehindAnchor(engine);
    RECT r = {};
    GetWindowRect(MainWindow, &r);
    int x = r.left + left, y = r.top + top;
    MoveWindow(engine, x, y, r.right - right - x, r.bottom - bottom - y, FALSE);
}

void ShowVisual(const char *path)
{
    int left = skGetSystemMetrics(SK_INSET_LEFT);
    int right = skGetSystemMetrics(SK_INSET_RIGHT);
    int bottom = skGetSystemMetrics(SK_INSET_BOTTOM);
    HWND engine = FindEngineWindow();
    OrderBehindAnchor(engine);
    RECT r = {}; // after the re-order, as in DockEngineWindow
    GetWindowRect(MainWindow, &r);
    int x = r.left + left;
    MoveWindow(engine, x, PRE_PLACE_TOP, r.right - right - x, r.bottom - bottom - PRE_PLACE_TOP, FALSE);
    DockEngineWindow();
    SendPlay(path);
    ShowWindow(engine, SW_SHOW);
}

void HideVisual()
{
    ShowWindow(FindEngineWindow(), SW_HIDE);
    SendStop();
}
