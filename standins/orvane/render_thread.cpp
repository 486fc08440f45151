// The render thread: owns the OpenGL context and every call into the
// plug-in. It draws only while the window is shown, and then only while a
// piece plays or when the picture is due again (shown, exposed, resized, a
// new plug-in, the sound just stopped); never above 60 frames a second.
#include "engine_state.h"
#include <math.h>
#include <string.h>

// What the window thread has asked for, copied under the lock.
struct RenderWork {
    int quit, shown, redraw, resized, playing;
    LONG pluginGeneration;
    char pluginPath[ENGINE_PATH_SIZE];
};

static void TakeWork(RenderWork *work)
{
    EnterCriticalSection(&Engine.lock);
    EngineRequests *r = &Engine.requests;
    work->quit = r->quit;
    work->shown = r->shown;
    work->redraw = r->redraw;
    work->resized = r->resized;
    work->pluginGeneration = r->pluginGeneration;
    memcpy(work->pluginPath, r->pluginPath, sizeof work->pluginPath);
    work->playing = Engine.player.playing;
    r->redraw = r->resized = 0;
    LeaveCriticalSection(&Engine.lock);
}

// Milliseconds until the next frame may start (rounded up), 0 when it may now.
static DWORD FrameWait(uint64_t lastFrame)
{
    if (!lastFrame) return 0;
    double elapsed = (double)(Now() - lastFrame) / Engine.clockFrequency;
    if (elapsed >= FRAME_MIN_SECONDS) return 0;
    return (DWORD)ceil((FRAME_MIN_SECONDS - elapsed) * 1000);
}

// Drawing keeps off one core when the machine has several. A software
// renderer keeps every core it may use busy for the whole frame, and each
// command then waits for a core at every step of its way (the system's
// server, this window thread, the server again); with a core to spare it is
// answered at once. Set before the context is made, so that the driver's
// worker threads, started from this thread, inherit it.
static void LeaveACoreFree()
{
    DWORD_PTR processCores = 0, systemCores = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processCores, &systemCores)) return;
    DWORD_PTR lowest = processCores & (~processCores + 1);
    if (processCores != lowest) SetThreadAffinityMask(GetCurrentThread(), processCores & ~lowest);
}

DWORD WINAPI RenderThread(void *)
{
    // a lower priority alone does not do it: Wine leaves the thread's Unix
    // scheduling as it is
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    LeaveACoreFree();
    SetUpOpenGL();
    LONG pluginCarried = 0;
    int pictureDue = 1; // the window's picture is not the one it should show
    uint64_t lastFrame = 0;
    RenderWork work;
    for (;;) {
        TakeWork(&work);
        if (work.quit) break;
        if (work.pluginGeneration != pluginCarried) {
            pluginCarried = work.pluginGeneration;
            SwitchPlugin(work.pluginPath);
            CountDiagnostic(ENGINE_EXTRA_SWITCHES);
            pictureDue = 1;
        }
        if (work.resized && work.shown) ClearFrame();
        if (work.resized) SizePlugin();
        if (work.redraw || work.resized) pictureDue = 1;
        if (!work.shown || (!work.playing && !pictureDue)) {
            WaitForSingleObject(Engine.renderWake, INFINITE);
            continue;
        }
        DWORD wait = FrameWait(lastFrame);
        if (wait) {
            // a command may come meanwhile; it is looked at before the frame
            WaitForSingleObject(Engine.renderWake, wait);
            continue;
        }
        lastFrame = Now();
        DrawFrame();
        Engine.drawTicks = Now() - lastFrame;
        // a frame of sound is followed by one of silence when the sound stops
        pictureDue = work.playing;
    }
    UnloadPlugin();
    TearDownOpenGL();
    return 0;
}
