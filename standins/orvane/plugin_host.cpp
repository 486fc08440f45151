// Hosting a visual plug-in: its OpenGL context, the record and the calls, one
// at a time, on the thread that holds the host's context. The live visual is
// one host (the render thread, the engine window); a video export is another
// (its own thread, an offscreen target).
#include "engine_state.h"
#include <GL/gl.h>
#include <string.h>

typedef int32_t(WINAPI *VumoProcFn)(PluginRecord *);
typedef BOOL(WINAPI *SwapIntervalFn)(int);

int SetUpWindowContext(HWND window, HDC *deviceContext, HGLRC *renderContext)
{
    *deviceContext = GetDC(window);
    *renderContext = 0;
    if (!*deviceContext) return 0;
    PIXELFORMATDESCRIPTOR want = {};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    want.cDepthBits = 16;
    want.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(*deviceContext, &want);
    if (!format || !SetPixelFormat(*deviceContext, format, &want)) return 0;
    *renderContext = wglCreateContext(*deviceContext);
    return *renderContext && wglMakeCurrent(*deviceContext, *renderContext);
}

int SetUpOpenGL()
{
    HostedPlugin *live = &Engine.live;
    live->window = Engine.window;
    if (!SetUpWindowContext(live->window, &live->deviceContext, &live->renderContext)) return 0;
    // frames paced by the display where the driver offers it
    SwapIntervalFn swapInterval = (SwapIntervalFn)(void *)wglGetProcAddress("wglSwapIntervalEXT");
    if (swapInterval) swapInterval(1);
    return 1;
}

void TearDownOpenGL()
{
    HostedPlugin *live = &Engine.live;
    wglMakeCurrent(0, 0);
    if (live->renderContext) wglDeleteContext(live->renderContext);
    if (live->deviceContext) ReleaseDC(live->window, live->deviceContext);
    live->renderContext = 0;
    live->deviceContext = 0;
}

// Every call goes out with the host's context current and a fresh record
// header; the spectrum array is the host's own.
static int32_t CallPlugin(HostedPlugin *host, int32_t message)
{
    if (!host->proc) return -1;
    if (host->renderContext) wglMakeCurrent(host->deviceContext, host->renderContext);
    PluginRecord *r = &host->record;
    r->message = message;
    r->window = host->window;
    r->deviceContext = host->deviceContext;
    r->renderContext = host->renderContext;
    r->level1 = host->level1;
    r->level2 = host->level2;
    r->backColor = ENGINE_BACK_COLOR;
    r->spectrum = host->spectrum;
    r->spectrumBound = SPECTRUM_BOUND;
    return host->proc(r);
}

void ReleasePlugin(HostedPlugin *host)
{
    if (!host->module) return;
    CallPlugin(host, PLUGIN_DESTROY);
    FreeLibrary(host->module);
    host->module = 0;
    host->proc = 0;
}

int LoadPlugin(HostedPlugin *host, const char *path)
{
    ReleasePlugin(host);
    if (!path || !path[0]) return 0;
    // no error boxes for a path that is not a library (a folder, say)
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path);
    SetErrorMode(oldMode);
    if (!module) return 0;
    VumoProcFn proc = (VumoProcFn)(void *)GetProcAddress(module, "VumoProc");
    if (!proc) {
        FreeLibrary(module);
        return 0;
    }
    host->module = module;
    host->proc = proc;
    memset(&host->record, 0, sizeof host->record);
    if (CallPlugin(host, PLUGIN_INFO) != 0) {
        // not a plug-in that answers the protocol
        FreeLibrary(module);
        host->module = 0;
        host->proc = 0;
        return 0;
    }
    CallPlugin(host, PLUGIN_CREATE);
    CallPlugin(host, PLUGIN_SIZE);
    return 1;
}

// One frame into whatever the host's context draws on: the viewport is the
// host's part, presenting the frame too (the caller's).
void RenderPluginFrame(HostedPlugin *host, int width, int height)
{
    wglMakeCurrent(host->deviceContext, host->renderContext);
    glViewport(0, 0, width, height);
    if (host->proc) {
        CallPlugin(host, PLUGIN_RENDER);
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void UnloadPlugin()
{
    if (!Engine.live.module) return;
    ReleasePlugin(&Engine.live);
    PublishPluginState();
}

void SwitchPlugin(const char *path)
{
    UnloadPlugin();
    if (LoadPlugin(&Engine.live, path)) PublishPluginState();
}

void SizePlugin()
{
    CallPlugin(&Engine.live, PLUGIN_SIZE);
}

// The spectrum and levels of what is heard now; silence when nothing plays.
static LONG TakeHeardSound()
{
    uint16_t channels = 0;
    LONG generation = 0;
    // a frame is seen once it is drawn: it shows what is heard then, as long
    // after now as the last frame took
    uint32_t frames = ReadHeardWindow(Engine.drawTicks, Engine.heardWindow, &channels, &generation);
    ComputeSpectrum(Engine.heardWindow, frames, channels, Engine.live.spectrum, &Engine.live.level1,
                    &Engine.live.level2);
    return generation;
}

// A window just made larger shows what lay under it until its next frame,
// which at a monitor's size takes a while to draw: it is cleared at once.
void ClearFrame()
{
    HostedPlugin *live = &Engine.live;
    if (!live->renderContext) return;
    wglMakeCurrent(live->deviceContext, live->renderContext);
    RECT client;
    GetClientRect(Engine.window, &client);
    glViewport(0, 0, client.right, client.bottom);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapBuffers(live->deviceContext);
}

// One frame: the buffer swap is the live host's part.
void DrawFrame()
{
    if (!Engine.live.renderContext) return;
    LONG generation = TakeHeardSound();
    RECT client;
    GetClientRect(Engine.window, &client);
    RenderPluginFrame(&Engine.live, client.right, client.bottom);
    if (Engine.live.proc) ++Engine.framesRendered;
    // A frame drawn for a size the window no longer has (it went full
    // screen or back meanwhile) would show in a corner of it: it is dropped,
    // and the resize's own clear and frame follow. The drawing is finished
    // first, since a software renderer does most of it only then.
    glFinish();
    RECT now;
    GetClientRect(Engine.window, &now);
    if (EqualRect(&now, &client)) SwapBuffers(Engine.live.deviceContext);
    PublishFrame(generation);
}
