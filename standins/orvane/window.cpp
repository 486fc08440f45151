// The engine window: the controller's command target and the visual's
// surface. The controller shows, hides, moves and orders it; the engine draws
// into it (from the render thread) and changes its place or visibility
// itself only for full screen (full_screen.cpp), which the user asks for with
// a double-click, Alt+Enter, F11 or the menu of a right-click, and when a
// close request hides it. Once shown docked, it keeps the controller (whose
// inner area is see-through) in front of it.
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
// the piece ended), from any thread: the window thread leaves full screen
// first (OnVisualOff).
void NotifyVisualOff()
{
    if (Engine.window) PostMessageA(Engine.window, WM_ENGINE_VISUAL_OFF, 0, 0);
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

// Escape leaves full screen, and when docked the visual; F11 switches full
// screen on or off; Ctrl+Left and Ctrl+Right move it to another monitor.
static void OnKeyDown(HWND window, UINT key, BOOL, int, UINT)
{
    int fullScreen = Engine.fullScreen.monitor != 0;
    int control = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_ESCAPE && fullScreen)
        LeaveFullScreen(window);
    else if (key == VK_ESCAPE)
        NotifyVisualOff();
    else if (key == VK_F11)
        ToggleFullScreen(window);
    else if (control && (key == VK_LEFT || key == VK_RIGHT))
        StepFullScreen(window, key == VK_LEFT ? -1 : 1);
}

// Alt+Enter switches full screen on or off; other keys with Alt keep their
// system meaning (Alt+F4 closes).
static void OnSysKeyDown(HWND window, UINT key, BOOL, int repeat, UINT flags)
{
    if (key == VK_RETURN && (flags & KF_ALTDOWN))
        ToggleFullScreen(window);
    else
        FORWARD_WM_SYSKEYDOWN(window, key, repeat, flags, DefWindowProcA);
}

// The character Alt+Enter makes would open the (absent) system menu.
static void OnSysChar(HWND window, TCHAR character, int repeat)
{
    if (character != '\r') FORWARD_WM_SYSCHAR(window, character, repeat, DefWindowProcA);
}

static void OnLButtonDblClk(HWND window, BOOL, int, int, UINT)
{
    ToggleFullScreen(window);
}

static void OnContextMenu(HWND window, HWND, UINT x, UINT y)
{
    ShowVisualMenu(window, (int)(short)x, (int)(short)y);
}

static void OnCommand(HWND window, int id, HWND, UINT)
{
    RunMenuCommand(window, (UINT)id);
}

static void OnTimer(HWND window, UINT id)
{
    if (id == FULL_SCREEN_TIMER) WatchFullScreen(window);
}

static void OnMouseMove(HWND window, int x, int y, UINT)
{
    POINT at = {x, y};
    ClientToScreen(window, &at);
    SeePointer(window, at);
}

// A hidden pointer stays hidden over the window until it moves.
static BOOL OnSetCursor(HWND window, HWND over, UINT hit, UINT message)
{
    if (!Engine.fullScreen.pointerHidden || hit != HTCLIENT)
        return FORWARD_WM_SETCURSOR(window, over, hit, message, DefWindowProcA);
    SetCursor(0);
    return TRUE;
}

static void OnDisplayChange(HWND window, UINT, UINT, UINT)
{
    RefitFullScreen(window);
}

static void OnVisualOff(HWND window)
{
    // a menu left open would outlive the visual (the end of a piece)
    EndMenu();
    LeaveFullScreen(window);
    HWND controller = Engine.controller;
    if (controller && IsWindow(controller))
        PostMessageA(controller, Engine.notifyMessage, ENGINE_NOTIFY_VISUAL_OFF, 0);
}

static void OnClose(HWND window)
{
    // the controller owns the engine's life: a close only ends the visual
    ShowWindow(window, SW_HIDE);
    NotifyVisualOff();
}

static void OnWindowPosChanging(WINDOWPOS *pos)
{
    // while full screen, the controller's docking waits for its end
    KeepDockingForLater(pos);
    // The controller shows the visual under its see-through inner area with
    // SW_SHOW, which would make this window the active one and take the
    // keyboard (and, on Wine, the top of the X stack) from the controller
    // whose command is still running; a click on the visual activates it.
    if (pos->flags & SWP_SHOWWINDOW) pos->flags |= SWP_NOACTIVATE;
}

static void OnWindowPosChanged(HWND window, const WINDOWPOS *pos)
{
    // the controller hid the visual: it is docked again for the next show
    if (Engine.fullScreen.monitor && !IsWindowVisible(window)) LeaveFullScreen(window);
    TellVisibility(window);
    if (pos->flags & SWP_SHOWWINDOW) PostMessageA(window, WM_ENGINE_CONTROLLER_TO_FRONT, 0, 0);
}

// Wine's X11 driver lifts a window that takes the keyboard to the top of
// the X stack, whatever its place in the Z order: a click on the docked
// visual would hide the controller's controls under it.
static void OnSetFocus(HWND window, HWND)
{
    if (!Engine.fullScreen.monitor) PostMessageA(window, WM_ENGINE_CONTROLLER_TO_FRONT, 0, 0);
}

static void OnControllerToFront(HWND window)
{
    if (IsWindowVisible(window) && !Engine.fullScreen.monitor) KeepInFront(Engine.controller, window);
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
        HANDLE_MSG(window, WM_SYSKEYDOWN, OnSysKeyDown);
        HANDLE_MSG(window, WM_SYSCHAR, OnSysChar);
        HANDLE_MSG(window, WM_LBUTTONDBLCLK, OnLButtonDblClk);
        HANDLE_MSG(window, WM_CONTEXTMENU, OnContextMenu);
        HANDLE_MSG(window, WM_COMMAND, OnCommand);
        HANDLE_MSG(window, WM_TIMER, OnTimer);
        HANDLE_MSG(window, WM_MOUSEMOVE, OnMouseMove);
        HANDLE_MSG(window, WM_SETCURSOR, OnSetCursor);
        HANDLE_MSG(window, WM_DISPLAYCHANGE, OnDisplayChange);
        HANDLE_MSG(window, WM_SETFOCUS, OnSetFocus);
        HANDLE_MSG(window, WM_CLOSE, OnClose);
        HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    case WM_SETTEXT: OnSetText(window, (LPCSTR)lParam); return TRUE;
    case WM_ERASEBKGND: return 1; // OpenGL paints the whole client area
    case WM_ENGINE_CONTROLLER_TO_FRONT: OnControllerToFront(window); return 0;
    case WM_ENGINE_VISUAL_OFF: OnVisualOff(window); return 0;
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
