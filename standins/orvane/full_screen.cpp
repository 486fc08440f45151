// The visual over the whole of one monitor, above every other window (the
// controller's included), and back docked over the controller's inner area.
// The controller knows nothing of it and keeps docking the window as its
// own window moves: meanwhile its placements are kept, not carried out, and
// leaving full screen carries out the last one. The plug-in follows the
// window's size by itself (WM_SIZE asks the render thread for PLUGIN_SIZE).
#include "engine_state.h"
#include "common/bounded_text.h"
#include "common/window_order.h"

static const UINT OWN_PLACEMENT = SWP_NOOWNERZORDER | SWP_NOACTIVATE;

// The engine's own placements are told apart from the controller's by this
// count: both reach WM_WINDOWPOSCHANGING on the window thread.
static void PlaceSelf(HWND window, HWND after, const RECT &r, UINT flags)
{
    ++Engine.fullScreen.placing;
    SetWindowPos(window, after, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    --Engine.fullScreen.placing;
}

static int FindMonitor(int number, Monitor *found)
{
    Monitor monitors[MONITORS_MAX];
    int count = ListMonitors(monitors);
    if (number < 1 || number > count) return 0;
    *found = monitors[number - 1];
    return 1;
}

static void ShowPointer()
{
    if (!Engine.fullScreen.pointerHidden) return;
    Engine.fullScreen.pointerHidden = 0;
    SetCursor(LoadCursorA(0, (LPCSTR)IDC_ARROW));
}

// Only the shown window goes full screen: the keys and the menu reach it
// only then.
void EnterFullScreen(HWND window, int monitor)
{
    FullScreen *f = &Engine.fullScreen;
    Monitor m;
    if (!IsWindowVisible(window) || !FindMonitor(monitor, &m)) return;
    if (!f->monitor) {
        GetWindowRect(window, &f->docked);
        f->dockedAfter = 0;
        GetCursorPos(&f->pointer);
        f->pointerMoved = GetTickCount();
        SetTimer(window, FULL_SCREEN_TIMER, FULL_SCREEN_TICK_MS, 0);
    }
    f->monitor = monitor;
    CopyText(f->device, sizeof f->device, m.device);
    // activated, so that the keys come here
    PlaceSelf(window, HWND_TOPMOST, m.rect, SWP_NOOWNERZORDER);
    SetForegroundWindow(window);
}

void LeaveFullScreen(HWND window)
{
    FullScreen *f = &Engine.fullScreen;
    if (!f->monitor) return;
    f->monitor = 0;
    KillTimer(window, FULL_SCREEN_TIMER);
    ShowPointer();
    PlaceSelf(window, HWND_NOTOPMOST, f->docked, OWN_PLACEMENT);
    HWND after = f->dockedAfter;
    if (after == HWND_BOTTOM || (after && after != window && IsWindow(after)))
        PlaceSelf(window, after, f->docked, OWN_PLACEMENT | SWP_NOMOVE | SWP_NOSIZE);
    // no longer on top of all, the window lies in front of the controller
    // until the controller is lifted again
    if (IsWindowVisible(window)) KeepInFront(Engine.controller, window);
}

// The monitor that holds most of the window.
void ToggleFullScreen(HWND window)
{
    if (Engine.fullScreen.monitor)
        LeaveFullScreen(window);
    else
        EnterFullScreen(window, MonitorNumberOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)));
}

// To the next (step 1) or previous (step -1) monitor, round the ends.
void StepFullScreen(HWND window, int step)
{
    Monitor monitors[MONITORS_MAX];
    int count = ListMonitors(monitors);
    int now = Engine.fullScreen.monitor;
    if (!now || count < 1) return;
    EnterFullScreen(window, (now - 1 + step % count + count) % count + 1);
}

// A placement that is not the engine's own while full screen: the
// controller docking its window. Its position, size and order (only a
// window to go behind counts: activation brings a window to the top) are
// kept for leaving; the window stays where it is. 1 when it was kept.
int KeepDockingForLater(WINDOWPOS *pos)
{
    FullScreen *f = &Engine.fullScreen;
    if (!f->monitor || f->placing) return 0;
    RECT *d = &f->docked;
    if (!(pos->flags & SWP_NOMOVE)) OffsetRect(d, pos->x - d->left, pos->y - d->top);
    if (!(pos->flags & SWP_NOSIZE)) {
        d->right = d->left + pos->cx;
        d->bottom = d->top + pos->cy;
    }
    HWND after = pos->hwndInsertAfter;
    if (!(pos->flags & SWP_NOZORDER) && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST)
        f->dockedAfter = after;
    pos->flags |= SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    return 1;
}

// The pointer at a point of the screen: shown again when it moved.
void SeePointer(HWND, POINT at)
{
    FullScreen *f = &Engine.fullScreen;
    if (at.x == f->pointer.x && at.y == f->pointer.y) return;
    f->pointer = at;
    f->pointerMoved = GetTickCount();
    ShowPointer();
}

// Each tick while full screen: a minimised or hidden controller ends it,
// the monitors are looked at (Wine sends no WM_DISPLAYCHANGE when one is
// unplugged), and a pointer still over the window for long enough hides.
void WatchFullScreen(HWND window)
{
    FullScreen *f = &Engine.fullScreen;
    HWND controller = Engine.controller;
    if (f->monitor && controller && IsWindow(controller) &&
        (IsIconic(controller) || !IsWindowVisible(controller))) {
        LeaveFullScreen(window);
        return;
    }
    RefitFullScreen(window);
    POINT at;
    if (!f->monitor || !GetCursorPos(&at)) return;
    SeePointer(window, at);
    if (!f->pointerHidden && GetTickCount() - f->pointerMoved >= POINTER_STILL_MS &&
        WindowFromPoint(at) == window) {
        f->pointerHidden = 1;
        SetCursor(0);
    }
}

// The monitors changed: the window follows its monitor, or goes back
// docked when that monitor is gone.
void RefitFullScreen(HWND window)
{
    FullScreen *f = &Engine.fullScreen;
    if (!f->monitor) return;
    Monitor monitors[MONITORS_MAX];
    int count = ListMonitors(monitors);
    for (int i = 0; i < count; ++i)
        if (lstrcmpiA(monitors[i].device, f->device) == 0) {
            RECT now;
            f->monitor = i + 1;
            GetWindowRect(window, &now);
            if (!EqualRect(&now, &monitors[i].rect))
                PlaceSelf(window, HWND_TOPMOST, monitors[i].rect, OWN_PLACEMENT);
            return;
        }
    LeaveFullScreen(window);
}
