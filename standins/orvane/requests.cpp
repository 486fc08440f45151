// The window thread's side of the engine: each command is written down for
// the render or player thread and answered at once; nothing here waits for
// decoding or drawing. A command's request names the thread to wake and
// leaves the waking to its caller, which answers the sender first: setting
// an event is one more trip to the server, and on a machine whose cores are
// all drawing each trip waits for a core.
#include "engine_state.h"
#include "common/bounded_text.h"

HANDLE RequestMusic(const char *path)
{
    EnterCriticalSection(&Engine.lock);
    CopyText(Engine.requests.musicPath, sizeof Engine.requests.musicPath, path);
    ++Engine.requests.musicGeneration;
    Engine.requests.musicWanted = 1;
    LeaveCriticalSection(&Engine.lock);
    return Engine.playerWake;
}

HANDLE RequestStop()
{
    EnterCriticalSection(&Engine.lock);
    Engine.requests.musicPath[0] = 0;
    ++Engine.requests.musicGeneration;
    Engine.requests.musicWanted = 0;
    LeaveCriticalSection(&Engine.lock);
    return Engine.playerWake;
}

HANDLE RequestPlugin(const char *path)
{
    EnterCriticalSection(&Engine.lock);
    CopyText(Engine.requests.pluginPath, sizeof Engine.requests.pluginPath, path);
    ++Engine.requests.pluginGeneration;
    LeaveCriticalSection(&Engine.lock);
    return Engine.renderWake;
}

void RequestRedraw(int resized)
{
    EnterCriticalSection(&Engine.lock);
    Engine.requests.redraw = 1;
    if (resized) Engine.requests.resized = 1;
    LeaveCriticalSection(&Engine.lock);
    SetEvent(Engine.renderWake);
}

void RequestShown(int shown)
{
    EnterCriticalSection(&Engine.lock);
    if (shown && !Engine.requests.shown) Engine.requests.redraw = 1;
    Engine.requests.shown = shown;
    LeaveCriticalSection(&Engine.lock);
    SetEvent(Engine.renderWake);
}

void RequestQuit()
{
    EnterCriticalSection(&Engine.lock);
    Engine.requests.quit = 1;
    LeaveCriticalSection(&Engine.lock);
    SetEvent(Engine.renderWake);
    SetEvent(Engine.playerWake);
}
