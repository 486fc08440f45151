// The engine window: the controller's command target and the visual's
// surface. The controller shows, hides, moves and orders it; the engine only
// draws into it (from the render thread) and never changes its place or
// visibility itself, except that a close request hides it. Once shown, it
// keeps the controller (whose inner area is see-through) in front of it.
#include "engine_state.h"
#include <windowsx.h>
#include "common/window_order.h"

void SetDiagnostic(int offset, LONG value)
{
    if (Engine.window) SetWindowLongA(Engine.window, offset, value);
}

void CountDiagnostic(int offset)
{
    if (Engine.window) SetWindowLongA(Engine.window, offset, GetWindowLongA(Engine.window, offset) + 1);
}

void PublishPluginState()
{
    SetDiagnostic(ENGINE_EXTRA_PLUGIN, Engine.live.module ? 1 : 0);
}

static void ClearLevels()
{
    SetDiagnostic(ENGINE_EXTRA_LEVEL, 0);
    SetDiagnostic(ENGINE_EXTRA_PEAK, 0);
}

static int StillPlaying(LONG musicGeneration)
{
    return Engine.player.playing && Engine.player.generation == musicGeneration;
}

// The sound of a frame just drawn, unless the piece it belongs to has
// stopped meanwhile. The window is written outside the lock (each write is
// a trip to the server), then the lock tells whether the piece stopped
// meanwhile, in which case its figures are cleared again; whether a piece
// plays is left to the player, which may have started the next one.
void PublishFrame(LONG musicGeneration)
{
    if (!Engine.window) return;
    SetWindowLongPtrA(Engine.window, GWLP_USERDATA, Engine.framesRendered);
    EnterCriticalSection(&Engine.lock);
    int playing = StillPlaying(musicGeneration);
    LeaveCriticalSection(&Engine.lock);
    if (!playing) return;
    unsigned level = Engine.live.level1 > Engine.live.level2 ? Engine.live.level1 : Engine.live.level2;
    SetDiagnostic(ENGINE_EXTRA_LEVEL, (LONG)level);
    SetDiagnostic(ENGINE_EXTRA_PEAK, StrongestBand(Engine.live.spectrum) + 1);
    EnterCriticalSection(&Engine.lock);
    if (!StillPlaying(musicGeneration)) ClearLevels();
    LeaveCriticalSection(&Engine.lock);
}

// Nothing plays; the caller holds the lock.
void PublishSilence()
{
    ClearLevels();
    SetDiagnostic(ENGINE_EXTRA_PLAYING, 0);
}

// Tells the controller that the visual is over (the user ended it here, or
// the piece ended).
void NotifyVisualOff()
{
    HWND controller = Engine.controller;
    if (controller && IsWindow(controller))
        PostMessageA(controller, Engine.notifyMessage, ENGINE_NOTIFY_VISUAL_OFF, 0);
}

static BOOL OnCreate(HWND window, LPCREATESTRUCT)
{
    // the handle is needed before CreateWindowEx returns
    Engine.window = window;
    return TRUE;
}

// Shown and not minimised: the render thread draws only then.
static void TellVisibility(HWND window)
{
    RequestShown(IsWindowVisible(window) && !IsIconic(window));
}

static void OnSize(HWND window, UINT, int, int)
{
    RequestRedraw(1);
    TellVisibility(window);
}

static void OnPaint(HWND window)
{
    // the picture is drawn by the render thread; here it is only asked for
    ValidateRect(window, 0);
    RequestRedraw(0);
}

static void OnKeyDown(HWND, UINT key, BOOL, int, UINT)
{
    if (key == VK_ESCAPE) NotifyVisualOff();
}

static void OnLButtonDblClk(HWND, BOOL, int, int, UINT)
{
    NotifyVisualOff();
}

static void OnClose(HWND window)
{
    // the controller owns the engine's life: a close only ends the visual
    ShowWindow(window, SW_HIDE);
    NotifyVisualOff();
}

static void OnWindowPosChanging(WINDOWPOS *pos)
{
    // The controller shows the visual under its see-through inner area with
    // SW_SHOW, which would make this window the active one and take the
    // keyboard (and, on Wine, the top of the X stack) from the controller
    // whose command is still running; a click on the visual activates it.
    if (pos->flags & SWP_SHOWWINDOW) pos->flags |= SWP_NOACTIVATE;
}

static void OnWindowPosChanged(HWND window, const WINDOWPOS *pos)
{
    TellVisibility(window);
    if (pos->flags & SWP_SHOWWINDOW) PostMessageA(window, WM_ENGINE_CONTROLLER_TO_FRONT, 0, 0);
}

static void OnControllerToFront(HWND window)
{
    if (IsWindowVisible(window)) KeepInFront(Engine.controller, window);
}

static void OnCommand(HWND window, int id, HWND, UINT)
{
    if (id == (int)ENGINE_MENU_SAVE_VIDEO) SaveVideoOfPiece(window);
}

static void OnSetText(HWND, LPCSTR text)
{
    // every text is a command; the title stays, so the window stays findable
    if (!text) return;
    HANDLE wake = RunCommand(text);
    // the sender waits only until the command is written down
    ReplyMessage(TRUE);
    if (wake) SetEvent(wake);
}

static void WaitForThread(HANDLE thread)
{
    if (thread) WaitForSingleObject(thread, THREAD_END_WAIT_MS);
}

static void OnDestroy(HWND)
{
    // the plug-in is destroyed and unloaded on its own thread while the
    // window still exists
    RequestQuit();
    WaitForThread(Engine.renderThread);
    WaitForThread(Engine.playerThread);
    PostQuitMessage(0);
}

static LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window, WM_CREATE, OnCreate);
        HANDLE_MSG(window, WM_SIZE, OnSize);
        HANDLE_MSG(window, WM_PAINT, OnPaint);
        HANDLE_MSG(window, WM_KEYDOWN, OnKeyDown);
        HANDLE_MSG(window, WM_LBUTTONDBLCLK, OnLButtonDblClk);
        HANDLE_MSG(window, WM_CLOSE, OnClose);
        HANDLE_MSG(window, WM_COMMAND, OnCommand);
        HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    case WM_SETTEXT: OnSetText(window, (LPCSTR)lParam); return TRUE;
    case WM_ERASEBKGND: return 1; // OpenGL paints the whole client area
    case WM_ENGINE_CONTROLLER_TO_FRONT: OnControllerToFront(window); return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging((WINDOWPOS *)lParam); break;
    case WM_WINDOWPOSCHANGED:
        // the default processing still runs: it sends WM_SIZE and WM_MOVE
        OnWindowPosChanged(window, (const WINDOWPOS *)lParam);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int CreateEngineWindow(HINSTANCE instance)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = EngineWindowProc;
    wc.cbWndExtra = ENGINE_EXTRA_BYTES;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = ENGINE_WINDOW_NAME;
    if (!RegisterClassExA(&wc)) return 0;
    // created hidden; the controller lays it over its own inner area
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, ENGINE_WINDOW_NAME, ENGINE_WINDOW_NAME,
                        WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 320, 240, 0, 0, instance, 0);
    return window != 0;
}
