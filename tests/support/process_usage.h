// What a process holds, counted in ways that work on Wine: committed memory
// from PagefileUsage (PrivateUsage answers 0 there) and GDI objects by asking
// GetObjectType about every handle value (GetGuiResources answers 0 there).
#pragma once
#include <windows.h>
#include <psapi.h>

// Under qemu, PagefileUsage is that of the emulator's process: it also holds
// the translated code of every freshly loaded copy of a library (100 to 300
// KB a load here), kept while the emulator's cache has room, so growth per
// library load means nothing there.
static const char GROWTH_PER_LOAD_EMULATED[] =
    "the emulator keeps its translation of each library copy loaded";

inline SIZE_T CommittedBytes(HANDLE process = GetCurrentProcess())
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// GDI objects of this process: the handle table's index lies in the low 16
// bits, and a handle value without its upper half names the entry.
inline int GdiObjectCount()
{
    int count = 0;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType((HGDIOBJ)index)) ++count;
    return count;
}
