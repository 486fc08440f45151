// Finding another process's top-level window by its class, as the tests that
// start the real programs need it.
#pragma once
#include <windows.h>

struct TopWindowSearch {
    DWORD pid;       // the owning process, 0 for any
    const char *cls; // class name, compared without regard to case
    HWND found;
};

inline BOOL CALLBACK MatchTopWindow(HWND w, LPARAM lp)
{
    TopWindowSearch *f = (TopWindowSearch *)lp;
    DWORD pid = 0;
    char cls[64] = {};
    GetWindowThreadProcessId(w, &pid);
    GetClassNameA(w, cls, sizeof cls);
    if ((f->pid == 0 || pid == f->pid) && lstrcmpiA(cls, f->cls) == 0) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// The first top-level window of that class (of that process, unless pid is
// 0), hidden ones included; 0 when there is none.
inline HWND TopWindowOf(DWORD pid, const char *cls)
{
    TopWindowSearch f = {pid, cls, 0};
    EnumWindows(MatchTopWindow, (LPARAM)&f);
    return f.found;
}
