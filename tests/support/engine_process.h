// The staged Orvane.exe in a process of its own, as the controller starts it,
// for the tests that measure it from outside.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "engine_state.h"
#include "stage.h"

struct EngineProcess {
    PROCESS_INFORMATION process;
    HWND window; // its "ORVANEHOST" window
};

inline int EngineAlive(const EngineProcess &e)
{
    return WaitForSingleObject(e.process.hProcess, 0) == WAIT_TIMEOUT;
}

// Starts the engine of a program folder with plugin as its command line and
// waits, up to boundMs for each step, for its window and for its render thread to have taken up
// that plug-in: the thread makes its OpenGL context and loads the plug-in on
// its own time, and memory read before that would count it. 0 on failure.
inline int StartEngineIn(const std::string &folder, EngineProcess &e, const std::string &plugin,
                         DWORD boundMs)
{
    e = EngineProcess();
    std::string program = folder + "\\Orvane.exe";
    std::string line = "\"" + program + "\" " + plugin;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(program.c_str(), buffer.data(), 0, 0, FALSE, 0, 0, folder.c_str(), &si, &e.process))
        return 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < boundMs && EngineAlive(e); Sleep(10)) {
        HWND w = FindWindowA(ENGINE_WINDOW_NAME, ENGINE_WINDOW_NAME);
        DWORD pid = 0;
        if (w) GetWindowThreadProcessId(w, &pid);
        if (w && pid == e.process.dwProcessId) {
            e.window = w;
            for (DWORD since = GetTickCount(); GetTickCount() - since < boundMs; Sleep(1))
                if (GetWindowLongA(w, ENGINE_EXTRA_SWITCHES) > 0) return 1;
            return 0;
        }
    }
    return 0;
}

// The staged engine.
inline int StartEngineProcess(EngineProcess &e, const std::string &plugin, DWORD boundMs)
{
    return StartEngineIn(StagePath(""), e, plugin, boundMs);
}

// A command sent as the controller sends it, waiting up to boundMs for the
// engine's answer; 0 when none came.
inline int SendEngineText(const EngineProcess &e, const std::string &text, DWORD boundMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(e.window, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_NORMAL, boundMs,
                               &result) != 0;
}

// "DESTROY", then the process's end, up to boundMs (it is ended otherwise).
inline void EndEngineProcess(EngineProcess &e, DWORD boundMs)
{
    if (!e.process.hProcess) return;
    SendEngineText(e, "DESTROY", boundMs);
    if (WaitForSingleObject(e.process.hProcess, boundMs) != WAIT_OBJECT_0)
        TerminateProcess(e.process.hProcess, 1);
    CloseHandle(e.process.hProcess);
    CloseHandle(e.process.hThread);
    e = EngineProcess();
}
