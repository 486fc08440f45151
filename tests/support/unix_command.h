// Unix programs run from a test under Wine: Debian's tools (xdotool for real
// input on the bench's display, ffprobe and ffmpeg for the files a program
// wrote) on the paths Wine's Z: drive sees.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <string>

// Waits for a Unix command this long at most.
const DWORD UNIX_COMMAND_BOUND_MS = 30000;

// The Unix path of a path on Wine's Z: drive (which maps the Unix root).
inline std::string UnixPath(const std::string &windowsPath)
{
    std::string p = windowsPath.rfind("Z:", 0) == 0 ? windowsPath.substr(2) : windowsPath;
    for (char &c : p)
        if (c == '\\') c = '/';
    return p;
}

// The Windows (Z:) path of a Unix path.
inline std::string WindowsPath(const std::string &unixPath)
{
    std::string p = "Z:" + unixPath;
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

// Runs a shell command line (without double quotes of its own) on the Unix
// side and waits for it; its exit code, or -1. Wine starts Unix programs
// without a handle to wait on, so the command leaves its code in a file.
inline int RunUnix(const std::string &command, DWORD boundMs = UNIX_COMMAND_BOUND_MS)
{
    static int serial = 0;
    char name[64];
    snprintf(name, sizeof name, "\\unix-%lu-%d.done", GetCurrentProcessId(), ++serial);
    std::string marker = std::string(TEST_WORK_DIR) + name;
    for (char &c : marker)
        if (c == '/') c = '\\';
    DeleteFileA(marker.c_str());
    std::string line = "/bin/sh -c \"" + command + "; echo $? >" + UnixPath(marker) + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION p = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &p)) return -1;
    if (p.hProcess) CloseHandle(p.hProcess);
    if (p.hThread) CloseHandle(p.hThread);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < boundMs) {
        FILE *f = fopen(marker.c_str(), "r");
        int code = -1;
        if (f) {
            int read = fscanf(f, "%d", &code);
            fclose(f);
            if (read == 1) {
                DeleteFileA(marker.c_str());
                return code;
            }
        }
        Sleep(10);
    }
    return -1;
}

inline int Xdo(const std::string &arguments)
{
    return RunUnix("xdotool " + arguments);
}

// Presses of their own at a point, as xdotool does them after moving there
// ("click 1", "click --repeat 2 1"): a click within the double-click time of
// the last one would make a double click of the two.
inline int PressAt(POINT p, const std::string &presses)
{
    static DWORD last = GetTickCount() - GetDoubleClickTime();
    while (GetTickCount() - last <= GetDoubleClickTime())
        Sleep(10);
    int code = Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + presses);
    last = GetTickCount();
    return code;
}

inline int ClickAt(POINT p)
{
    return PressAt(p, "click 1");
}
