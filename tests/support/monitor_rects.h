// The monitors' rectangles as the engine numbers its monitors: the primary
// first, then the others in the system's order.
#pragma once
#include <windows.h>
#include <vector>

inline BOOL CALLBACK AddMonitorRect(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    std::vector<RECT> *rects = (std::vector<RECT> *)data;
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        rects->insert(rects->begin(), info.rcMonitor);
    else
        rects->push_back(info.rcMonitor);
    return TRUE;
}

inline std::vector<RECT> MonitorRects()
{
    std::vector<RECT> rects;
    EnumDisplayMonitors(0, 0, AddMonitorRect, (LPARAM)&rects);
    return rects;
}
