// Orvane.exe, the project's own stand-in for the engine: started with the
// plug-in's full path (unquoted, spaces allowed) as its command line, or
// with "/video ..." to save a piece's visual as a video and end.
#include "engine_state.h"
#include "common/bounded_text.h"
#include "common/gdiplus_start.h"

EngineState Engine;

// The text after the program name, without the blanks around it.
static void ReadPluginPath(char *path, size_t cap)
{
    const char *p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    size_t n = CopyText(path, cap, p);
    while (n > 0 && (path[n - 1] == ' ' || path[n - 1] == '\t'))
        path[--n] = 0;
}

static int StartThreads()
{
    Engine.renderThread = CreateThread(0, 0, RenderThread, 0, 0, 0);
    Engine.playerThread = CreateThread(0, 0, PlayerThread, 0, 0, 0);
    return Engine.renderThread && Engine.playerThread;
}

static void RunMessageLoop()
{
    MSG msg;
    BOOL result;
    // -1 is a message the system could not deliver (a text of a megabyte or
    // more, say): it is skipped; only WM_QUIT (0) ends the loop
    while ((result = GetMessageA(&msg, 0, 0, 0)) != 0) {
        if (result == -1) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    Engine.instance = instance;
    Engine.notifyMessage = RegisterWindowMessageA(ENGINE_NOTIFY_NAME);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Engine.clockFrequency = (uint64_t)frequency.QuadPart;
    InitializeCriticalSection(&Engine.lock);
    Engine.renderWake = CreateEventA(0, FALSE, FALSE, 0);
    Engine.playerWake = CreateEventA(0, FALSE, FALSE, 0);
    // plug-ins decode their pictures with GDI+ and expect the host to run it
    StartGdiplusOnce(&Engine.gdiplusToken);
    if (IsVideoCommandLine()) {
        // a batch export: no window, no player
        int code = RunVideoCommandLine();
        Gdiplus::GdiplusShutdown(Engine.gdiplusToken);
        return code;
    }
    if (Engine.renderWake && Engine.playerWake && CreateEngineWindow(instance)) {
        char path[ENGINE_PATH_SIZE];
        ReadPluginPath(path, sizeof path);
        SetEvent(RequestPlugin(path));
        if (StartThreads())
            RunMessageLoop();
        else
            DestroyWindow(Engine.window);
    }
    if (Engine.renderThread) CloseHandle(Engine.renderThread);
    if (Engine.playerThread) CloseHandle(Engine.playerThread);
    Gdiplus::GdiplusShutdown(Engine.gdiplusToken);
    return 0;
}
