// Waiting for what must come: a condition looked at until it holds, within a
// bound, so that a slow machine waits longer and a fault still ends the test.
#pragma once
#include <windows.h>

// Waits for a condition this long at most, unless a test says otherwise.
const DWORD WAIT_BOUND_MS = 30000;

template <class Done> inline bool WaitFor(Done done, DWORD boundMs = WAIT_BOUND_MS)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > boundMs) return false;
        Sleep(10);
    }
}
