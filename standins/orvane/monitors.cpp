// The monitors as the engine numbers them for the user: the primary first,
// then the others in the order the system enumerates them.
#include "engine_state.h"
#include "common/bounded_text.h"

struct MonitorWalk {
    Monitor *monitors; // MONITORS_MAX of them
    int count;
};

static BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data)
{
    MonitorWalk *walk = (MonitorWalk *)data;
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (walk->count >= MONITORS_MAX || !GetMonitorInfoA(handle, &info)) return TRUE;
    // the primary goes first, the others keep their order behind it
    int at = walk->count;
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        for (; at > 0; --at)
            walk->monitors[at] = walk->monitors[at - 1];
    }
    Monitor *m = &walk->monitors[at];
    m->rect = info.rcMonitor;
    CopyText(m->device, sizeof m->device, info.szDevice);
    ++walk->count;
    return TRUE;
}

int ListMonitors(Monitor monitors[MONITORS_MAX])
{
    MonitorWalk walk = {monitors, 0};
    EnumDisplayMonitors(0, 0, AddMonitor, (LPARAM)&walk);
    return walk.count;
}

// The number (from 1) of that monitor in ListMonitors' order, 0 for none.
int MonitorNumberOf(HMONITOR handle)
{
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (!handle || !GetMonitorInfoA(handle, &info)) return 0;
    Monitor monitors[MONITORS_MAX];
    int count = ListMonitors(monitors);
    for (int i = 0; i < count; ++i)
        if (lstrcmpiA(monitors[i].device, info.szDevice) == 0) return i + 1;
    return 0;
}
