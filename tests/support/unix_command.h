// Unix commands run from a test under Wine, and Unix paths of Windows ones.
// Wine starts a Unix program without a handle to wait on, so the command
// leaves its exit code in a marker file that the test waits for.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <string>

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

// Runs a shell command line on the Unix side and waits for it, up to
// boundMs; its exit code, or -1.
inline int RunUnix(const std::string &command, DWORD boundMs = 30000)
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
