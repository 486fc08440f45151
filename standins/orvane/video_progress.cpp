// The small window that follows an export started from the visual's menu,
// owned by the engine window: what is saved, a bar of the part done, the
// frame, the frames a second and the time left, and Cancel. At the end it
// says how the export ended: a saved file with a button that opens its
// folder, or that nothing was kept (the partial file removed). It lives on
// the window thread and only looks at the export (a timer), so neither the
// music, the live visual nor the controller ever waits for it.
#include "engine_state.h"
#include "common/bounded_text.h"
#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <windowsx.h>

static const char PROGRESS_TITLE[] = "Save video";
// Client area and layout, in pixels.
static const int PROGRESS_WIDTH = 440, PROGRESS_HEIGHT = 148, MARGIN = 12, LINE = 20, BUTTON_WIDTH = 96,
                 BUTTON_HEIGHT = 26;
// How often the figures are brought up to date.
static const UINT PROGRESS_TIMER = 1, PROGRESS_TIMER_MS = 250;

static HWND Control(HWND window, int id)
{
    return GetDlgItem(window, id);
}

static const char *FileNameOf(const char *path)
{
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

static void ShowFigures(HWND window, const VideoJob *job)
{
    LONG count = job->frameCount, done = job->framesEncoded;
    char text[160];
    if (count == 0) {
        CopyText(text, sizeof text, "Reading the piece...");
    } else {
        double seconds = (double)(Now() - job->started) / Engine.clockFrequency;
        double rate = seconds > 0 ? done / seconds : 0;
        if (done == 0 || rate <= 0) {
            snprintf(text, sizeof text, "Frame 0 of %ld", (long)count);
        } else {
            long left = (long)((count - done) / rate + 0.5);
            char time[32];
            if (left >= 3600)
                snprintf(time, sizeof time, "%ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60);
            else
                snprintf(time, sizeof time, "%ld:%02ld", left / 60, left % 60);
            snprintf(text, sizeof text, "Frame %ld of %ld   %.1f frames a second   %s left", (long)done,
                     (long)count, rate, time);
        }
        SendMessageA(Control(window, IDC_VIDEO_BAR), PBM_SETRANGE32, 0, count);
        SendMessageA(Control(window, IDC_VIDEO_BAR), PBM_SETPOS, (WPARAM)done, 0);
    }
    SetWindowTextA(Control(window, IDC_VIDEO_DETAIL), text);
}

static void ShowEnd(HWND window, const VideoJob *job)
{
    KillTimer(window, PROGRESS_TIMER);
    char text[VIDEO_WHY_SIZE + 64];
    switch (job->outcome) {
    case VIDEO_SAVED:
        snprintf(text, sizeof text, "Saved %s", job->output);
        ShowFigures(window, job);
        ShowWindow(Control(window, IDC_VIDEO_OPEN), SW_SHOW);
        break;
    case VIDEO_CANCELLED: CopyText(text, sizeof text, "Cancelled: the partial file was removed."); break;
    case VIDEO_DISK_FULL:
        CopyText(text, sizeof text, "The disk is full: the partial file was removed.");
        break;
    default: snprintf(text, sizeof text, "Not saved. %s.", job->why); break;
    }
    SetWindowTextA(Control(window, IDC_VIDEO_STATUS), text);
    if (job->outcome != VIDEO_SAVED) {
        // no time is left to tell
        if (job->frameCount > 0)
            snprintf(text, sizeof text, "Stopped after frame %ld of %ld", (long)job->framesEncoded,
                     (long)job->frameCount);
        else
            text[0] = 0;
        SetWindowTextA(Control(window, IDC_VIDEO_DETAIL), text);
    }
    SetWindowTextA(Control(window, IDCANCEL), "Close");
}

static HWND AddControl(HWND window, const char *cls, const char *text, DWORD style, int id, int x, int y,
                       int w, int h)
{
    HWND control = CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, window, (HMENU)(INT_PTR)id,
                                   Engine.instance, 0);
    SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), 0);
    return control;
}

static BOOL OnCreate(HWND window, LPCREATESTRUCT)
{
    const VideoJob *job = Engine.video;
    char text[ENGINE_PATH_SIZE + 16];
    snprintf(text, sizeof text, "Saving %s", FileNameOf(job->output));
    int inner = PROGRESS_WIDTH - 2 * MARGIN, y = MARGIN;
    AddControl(window, "STATIC", text, WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS, IDC_VIDEO_STATUS, MARGIN, y,
               inner, LINE);
    y += LINE + 4;
    AddControl(window, PROGRESS_CLASSA, "", WS_VISIBLE, IDC_VIDEO_BAR, MARGIN, y, inner, LINE);
    y += LINE + 6;
    AddControl(window, "STATIC", "", WS_VISIBLE | SS_LEFT, IDC_VIDEO_DETAIL, MARGIN, y, inner, LINE);
    y = PROGRESS_HEIGHT - MARGIN - BUTTON_HEIGHT;
    AddControl(window, "BUTTON", "Open folder", WS_TABSTOP | BS_PUSHBUTTON, IDC_VIDEO_OPEN,
               PROGRESS_WIDTH - 2 * (MARGIN + BUTTON_WIDTH), y, BUTTON_WIDTH, BUTTON_HEIGHT);
    AddControl(window, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL,
               PROGRESS_WIDTH - MARGIN - BUTTON_WIDTH, y, BUTTON_WIDTH, BUTTON_HEIGHT);
    ShowFigures(window, job);
    SetTimer(window, PROGRESS_TIMER, PROGRESS_TIMER_MS, 0);
    return TRUE;
}

static void OnTimer(HWND window, UINT)
{
    if (Engine.video) ShowFigures(window, Engine.video);
}

static void OnVideoEnded(HWND window)
{
    if (Engine.video) ShowEnd(window, Engine.video);
}

// The file's folder, with the file selected.
static void OpenFolder(HWND window, const char *path)
{
    char arguments[ENGINE_PATH_SIZE + 16];
    snprintf(arguments, sizeof arguments, "/select,\"%s\"", path);
    ShellExecuteA(window, "open", "explorer.exe", arguments, 0, SW_SHOWNORMAL);
}

static void OnCommand(HWND window, int id, HWND, UINT)
{
    VideoJob *job = Engine.video;
    if (id == IDC_VIDEO_OPEN && job) {
        OpenFolder(window, job->output);
    } else if (id == IDCANCEL) {
        // while it runs, Cancel stops it and the window stays to say so
        if (job && VideoJobRunning(job)) {
            CancelVideoJob(job);
            SetWindowTextA(Control(window, IDC_VIDEO_STATUS), "Cancelling...");
        } else {
            DestroyWindow(window);
        }
    }
}

static void OnClose(HWND window)
{
    OnCommand(window, IDCANCEL, 0, 0);
}

static void OnDestroy(HWND)
{
    // closed with the engine window too: the export is stopped first
    VideoJob *job = Engine.video;
    if (!job) return;
    CancelVideoJob(job);
    FreeVideoJob(job);
    Engine.video = 0;
}

static LRESULT CALLBACK VideoProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window, WM_CREATE, OnCreate);
        HANDLE_MSG(window, WM_TIMER, OnTimer);
        HANDLE_MSG(window, WM_COMMAND, OnCommand);
        HANDLE_MSG(window, WM_CLOSE, OnClose);
        HANDLE_MSG(window, WM_DESTROY, OnDestroy);
    case WM_VIDEO_ENDED: OnVideoEnded(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Over the middle of the owner (a small or hidden visual: of its screen),
// wholly on that screen's work area.
static POINT PlaceOver(HWND owner, int width, int height)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    RECT area = {};
    if (GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT over = area;
    if (IsWindowVisible(owner)) GetWindowRect(owner, &over);
    POINT at = {(over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2};
    if (at.x + width > area.right) at.x = area.right - width;
    if (at.y + height > area.bottom) at.y = area.bottom - height;
    if (at.x < area.left) at.x = area.left;
    if (at.y < area.top) at.y = area.top;
    return at;
}

HWND CreateVideoProgressWindow(HWND owner, VideoJob *job)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = VideoProgressProc;
    wc.hInstance = Engine.instance;
    wc.hCursor = LoadCursorA(0, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = VIDEO_PROGRESS_CLASS;
    RegisterClassA(&wc); // fails harmlessly from the second export on
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, PROGRESS_WIDTH, PROGRESS_HEIGHT};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT at = PlaceOver(owner, width, height);
    Engine.video = job;
    HWND window = CreateWindowExA(0, VIDEO_PROGRESS_CLASS, PROGRESS_TITLE, style, at.x, at.y, width, height,
                                  owner, 0, Engine.instance, 0);
    if (window) ShowWindow(window, SW_SHOW);
    return window;
}
