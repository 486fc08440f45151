// The menu a right-click on the visual opens. Every item is one row of the
// table below, in the menu's order; its command id is a named constant of
// visual_menu.h, and choosing it calls the row's procedure with that id.
#include "engine_state.h"
#include <wchar.h>

struct MenuRow {
    UINT id;                           // command id; a row of monitors: the first monitor's
    const wchar_t *text;               // the item's text; a row of monitors: each one's format
    int perMonitor;                    // 1: one item per monitor, numbered from 1
    int (*checked)(UINT id);           // 1 when the item shows a tick; 0 for never
    int (*enabled)(UINT id);           // 0 when the item is greyed; 0 for always enabled
    void (*run)(HWND window, UINT id); // what choosing the item does
};

static int IsFullScreen(UINT)
{
    return Engine.fullScreen.monitor != 0;
}

static int IsFullScreenOn(UINT id)
{
    return Engine.fullScreen.monitor == (int)(id - MENU_MONITOR_FIRST + 1);
}

static void ChooseFullScreen(HWND window, UINT)
{
    ToggleFullScreen(window);
}

static void ChooseMonitor(HWND window, UINT id)
{
    EnterFullScreen(window, (int)(id - MENU_MONITOR_FIRST + 1));
}

// A piece is heard: there is something to save.
static int HasPiece(UINT)
{
    return PieceHeard(0, 0);
}

static void ChooseSaveVideo(HWND window, UINT)
{
    SaveVideoOfPiece(window);
}

// The texts are wide: the ellipsis is one character whatever the code page.
static const MenuRow VisualMenu[] = {
    {MENU_FULL_SCREEN, L"Full screen", 0, IsFullScreen, 0, ChooseFullScreen},
    {MENU_MONITOR_FIRST, L"Full screen on monitor %d (%ld x %ld)", 1, IsFullScreenOn, 0, ChooseMonitor},
    {MENU_SAVE_VIDEO, L"Save video of this piece\u2026", 0, 0, HasPiece, ChooseSaveVideo},
};

static void AddItem(HMENU menu, const MenuRow &row, UINT id, const wchar_t *text)
{
    UINT flags = MF_STRING;
    if (row.checked && row.checked(id)) flags |= MF_CHECKED;
    if (row.enabled && !row.enabled(id)) flags |= MF_GRAYED;
    AppendMenuW(menu, flags, id, text);
}

HMENU BuildVisualMenu()
{
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const MenuRow &row : VisualMenu) {
        if (!row.perMonitor) {
            AddItem(menu, row, row.id, row.text);
            continue;
        }
        Monitor monitors[MONITORS_MAX];
        int count = ListMonitors(monitors);
        for (int i = 0; i < count; ++i) {
            const RECT &r = monitors[i].rect;
            wchar_t text[96];
            swprintf(text, sizeof text / sizeof text[0], row.text, i + 1, r.right - r.left, r.bottom - r.top);
            AddItem(menu, row, row.id + (UINT)i, text);
        }
    }
    return menu;
}

// At a point of the screen; (-1, -1) from the keyboard puts it at the pointer.
void ShowVisualMenu(HWND window, int x, int y)
{
    if (x == -1 && y == -1) {
        POINT at = {};
        GetCursorPos(&at);
        x = at.x;
        y = at.y;
    }
    HMENU menu = BuildVisualMenu();
    if (!menu) return;
    // a menu closes on a click elsewhere only when its window is the
    // foreground one, and once closed it needs a message to end its loop
    SetForegroundWindow(window);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, window, 0);
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void RunMenuCommand(HWND window, UINT id)
{
    for (const MenuRow &row : VisualMenu) {
        UINT last = row.perMonitor ? row.id + MONITORS_MAX - 1 : row.id;
        if (id >= row.id && id <= last) {
            row.run(window, id);
            return;
        }
    }
}
