// Times two builds of the engine side by side (the landed one and this one),
// driven as the controller drives them, and the plug-in's frame against a
// reference drawing of the same 51 quads in the same context. Prints
// figures; asserts nothing.
//   engine_bench BEFORE_FOLDER AFTER_FOLDER MUSIC_FOLDER
//   engine_bench --stop MUSIC_FOLDER ROUNDS SAMPLES FOLDER...
//   engine_bench --full-screen FOLDER MUSIC_FOLDER [SECONDS]
//   engine_bench --video PIECE SECONDS FOLDER
// Each folder is a staged program folder (Orvane.exe, VumoPlugin\Vortiq.dll);
// MUSIC_FOLDER holds piece-1.mp3, piece-8.mp3, piece-60.mp3 and tone.wav.
#include <windows.h>
#include <psapi.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "gl_host.h"
#include "monitor_rects.h"
#include "plugin_host.h"
#include "standins/orvane/visual_menu.h"
#include "unix_threads.h"

static const int FIELDS = 16;
static const char *const FIELD_NAMES[FIELDS] = {
    "frames/s, shown and playing",      "CPU %, shown and playing",     "frames/s, shown and stopped",
    "CPU %, shown and stopped",         "frames/s, hidden and playing", "CPU %, hidden and playing",
    "CPU %, hidden and stopped",        "STOP round trip, hidden (ms)", "STOP round trip, drawing (ms)",
    "PLAY blocks, 1 min (ms)",          "PLAY blocks, 8 min (ms)",      "PLAY blocks, 60 min (ms)",
    "memory, 1 min piece (KB)",         "memory, 8 min piece (KB)",     "memory, 60 min piece (KB)",
    "growth per plug-in switch (bytes)"};

struct Engine {
    PROCESS_INFORMATION process;
    HWND window;
    std::string program;
};

static double Now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / frequency.QuadPart;
}

static void Pump(double seconds)
{
    // Messages for this process keep being dispatched while it waits, and it sleeps 5 ms between
    // polls. The wait therefore lasts at least `seconds` and may run a few milliseconds over.
    double end = Now() + seconds;
    while (Now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(5);
    }
}

static double Send(const Engine &e, const std::string &text)
{
    DWORD_PTR result = 0;
    double t = Now();
    // The call blocks until the engine's window has handled the text or 60 seconds pass. The time
    // returned is how long the engine held the caller, which the round-trip and PLAY figures use.
    // A timed-out call reads as about 60000 ms.
    SendMessageTimeoutA(e.window, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_NORMAL, 60000, &result);
    return (Now() - t) * 1000;
}

static LONG_PTR Frames(const Engine &e)
{
    // Watch treats the window's user data as a running count of frames drawn and uses the
    // difference of two readings.
    return GetWindowLongPtrA(e.window, GWLP_USERDATA);
}

static PROCESS_MEMORY_COUNTERS Memory(const Engine &e)
{
    PROCESS_MEMORY_COUNTERS m = {};
    m.cb = sizeof m;
    // PagefileUsage is the process's committed private bytes. The callers divide it by 1024 for KB
    // or take differences in bytes.
    GetProcessMemoryInfo(e.process.hProcess, &m, sizeof m);
    return m;
}

// The newer engine loads plug-ins on its render thread and counts the loads
// in its window's extra bytes; the older one loads inside the command.
static void WaitForSwitch(const Engine &e, LONG before)
{
    // When the window class reserves fewer than 16 extra bytes there is no LONG at offset 12 (it
    // needs bytes 12 to 15), so the engine is taken to load inside the command and the wait ends
    // at once. Otherwise the count at offset 12 is polled every millisecond until it passes
    // `before`, for at most 30 seconds.
    if (GetClassLongA(e.window, GCL_CBWNDEXTRA) < 16) return;
    double end = Now() + 30;
    while (GetWindowLongA(e.window, 12) <= before && Now() < end)
        Sleep(1);
}

static bool StartEngine(const std::string &folder, Engine &e)
{
    // Resetting `e` clears `window`, which the search loop below tests. If CreateProcessA fails,
    // the handles in `e.process` stay zero.
    e = Engine();
    e.program = folder + "\\Orvane.exe";
    const std::string &program = e.program;
    std::string plugin = folder + "\\VumoPlugin\\Vortiq.dll";
    std::string line = "\"" + program + "\" " + plugin;
    // CreateProcessA may write into its command-line argument, so the line is copied into a
    // writable, zero-terminated buffer.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(program.c_str(), buffer.data(), 0, 0, FALSE, 0, 0, folder.c_str(), &si, &e.process))
        return false;
    double end = Now() + 60;
    // The search polls every 20 ms for up to 60 seconds. It takes a window only when that window
    // belongs to the process just started, so a window of another running engine with the same
    // class and title is never picked.
    while (!e.window && Now() < end) {
        HWND w = FindWindowA("ORVANEHOST", "ORVANEHOST");
        DWORD pid = 0;
        if (w) GetWindowThreadProcessId(w, &pid);
        if (w && pid == e.process.dwProcessId) e.window = w;
        Sleep(20);
    }
    if (e.window) Send(e, "");
    Pump(1.0); // the start-up plug-in load
    return e.window != 0;
}

static void StopEngine(Engine &e)
{
    // The engine gets 30 seconds to exit after DESTROY and is then killed. Both handles are closed
    // either way, so `e` must not be used afterwards.
    Send(e, "DESTROY");
    if (WaitForSingleObject(e.process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(e.process.hProcess, 1);
    CloseHandle(e.process.hProcess);
    CloseHandle(e.process.hThread);
}

// Frames per second and CPU % of one core over a stretch.
static void Watch(const Engine &e, double seconds, double *fps, double *cpu)
{
    // Both rates are differences over the wall time actually pumped, not the requested time. For
    // example, 1.5 CPU seconds over 4.0 s gives 37.5 %. The CPU figure can exceed 100 when several
    // threads are busy. A null pointer skips that figure.
    LONG_PTR f = Frames(e);
    double c = UnixProcessSeconds(e.program), t = Now();
    Pump(seconds);
    double elapsed = Now() - t;
    if (fps) *fps = (Frames(e) - f) / elapsed;
    if (cpu) *cpu = 100 * (UnixProcessSeconds(e.program) - c) / elapsed;
}

static double Median(std::vector<double> v)
{
    // The vector is taken by value, so the caller's order is kept. For an even count the upper
    // middle is used: {1, 2, 3, 4} gives 3. An empty vector gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

static void MeasureEngine(const std::string &folder, const std::string &music, double figures[FIELDS])
{
    for (int i = 0; i < FIELDS; ++i)
        figures[i] = -1;
    Engine e;
    if (!StartEngine(folder, e)) return;
    std::string tone = music + "\\tone.wav";
    // Each figure index matches its line in FIELD_NAMES. Each PLAY or STOP is followed by a pump
    // so the engine settles before a 4-second watch.
    SetWindowPos(e.window, HWND_TOP, 0, 0, 800, 600, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Send(e, "PLAY," + tone);
    Pump(1.0);
    Watch(e, 4, &figures[0], &figures[1]);
    Send(e, "STOP");
    Pump(1.0);
    Watch(e, 4, &figures[2], &figures[3]);
    // Hiding the window gives the hidden-and-playing figures 4 and 5, and hidden-and-stopped
    // figure 6.
    ShowWindow(e.window, SW_HIDE);
    Send(e, "PLAY," + tone);
    Pump(1.0);
    Watch(e, 4, &figures[4], &figures[5]);
    Send(e, "STOP");
    Pump(0.5);
    Watch(e, 4, 0, &figures[6]);

    std::vector<double> hidden, drawing;
    for (int i = 0; i < 15; ++i) {
        Send(e, "PLAY," + tone);
        // The piece plays for about 50 ms hidden, and about 200 ms once shown below, before the
        // timed STOP. Fifteen samples each give a median at index 7.
        Pump(0.05);
        hidden.push_back(Send(e, "STOP"));
    }
    SetWindowPos(e.window, HWND_TOP, 0, 0, 800, 600, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    for (int i = 0; i < 15; ++i) {
        Send(e, "PLAY," + tone);
        Pump(0.2);
        drawing.push_back(Send(e, "STOP"));
    }
    ShowWindow(e.window, SW_HIDE);
    figures[7] = Median(hidden);
    figures[8] = Median(drawing);

    const char *pieces[3] = {"piece-1.mp3", "piece-8.mp3", "piece-60.mp3"};
    for (int i = 0; i < 3; ++i) {
        std::vector<double> blocked;
        for (int k = 0; k < 5; ++k) {
            // Each piece is sent PLAY five times and each call is timed. The fifth is followed by
            // a 1.5-second pump, so memory is read with that piece loaded.
            blocked.push_back(Send(e, "PLAY," + music + "\\" + pieces[i]));
            Pump(k == 4 ? 1.5 : 0.2);
        }
        figures[9 + i] = Median(blocked);
        figures[12 + i] = Memory(e).PagefileUsage / 1024.0;
        Send(e, "STOP");
        Pump(0.3);
    }

    std::string plugin = "PLUGIN," + folder + "\\VumoPlugin\\Vortiq.dll";
    const int SWITCHES = 60;
    // Ten untimed switches come first, so one-off allocations of the first loads stay out of the
    // growth figure.
    for (int i = 0; i < 10; ++i) { // warm-up
        // The load count is read before sending, so WaitForSwitch can see it rise past this value.
        LONG before = GetWindowLongA(e.window, 12);
        Send(e, plugin);
        WaitForSwitch(e, before);
    }
    SIZE_T start = Memory(e).PagefileUsage;
    for (int i = 0; i < SWITCHES; ++i) {
        LONG before = GetWindowLongA(e.window, 12);
        Send(e, plugin);
        WaitForSwitch(e, before);
    }
    // Signed doubles are used because memory may also shrink. For example, 614400 bytes of growth
    // over 60 switches is 10240 bytes per switch.
    figures[15] = ((double)Memory(e).PagefileUsage - (double)start) / SWITCHES;
    StopEngine(e);
}

// The "STOP" round trip in detail, for one engine: samples while hidden and
// while it draws a playing piece, with the frames per second, the CPU and
// each thread's share meanwhile.
struct StopFigures {
    // Each round appends its samples to `hidden` and `drawing`, and one value to each of
    // `roundMedians`, `fps` and `cpu`. `threads` is overwritten by every round.
    std::vector<double> hidden, drawing, roundMedians, fps, cpu;
    std::vector<UnixThread> threads; // the last round's, seconds as % of a core
};

static void MeasureStop(const std::string &folder, const std::string &music, int samples, StopFigures &f)
{
    Engine e;
    if (!StartEngine(folder, e)) return;
    std::string tone = music + "\\tone.wav";
    for (int i = 0; i < samples; ++i) {
        Send(e, "PLAY," + tone);
        Pump(0.05);
        f.hidden.push_back(Send(e, "STOP"));
    }
    SetWindowPos(e.window, HWND_TOP, 0, 0, 800, 600, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Send(e, "PLAY," + tone);
    Pump(1.0);
    // Per-thread CPU seconds are read before and after the watch. Only the difference counts for
    // threads present both times. A thread that appears meanwhile keeps its whole total.
    std::vector<UnixThread> before = UnixThreads(e.program);
    double fps = 0, cpu = 0, t = Now();
    Watch(e, 3, &fps, &cpu);
    double elapsed = Now() - t;
    f.fps.push_back(fps);
    f.cpu.push_back(cpu);
    f.threads = UnixThreads(e.program);
    for (UnixThread &after : f.threads) {
        for (const UnixThread &b : before)
            if (b.id == after.id) after.seconds -= b.seconds;
        // The share is taken over the wall time around Watch. For example, 0.6 s over 3.0 s gives
        // 20 % of a core.
        after.seconds = 100 * after.seconds / elapsed;
    }
    Send(e, "STOP");
    std::vector<double> round;
    for (int i = 0; i < samples; ++i) {
        Send(e, "PLAY," + tone);
        Pump(0.2);
        round.push_back(Send(e, "STOP"));
    }
    // The drawing samples are pooled across rounds for the quartiles, while each round's own
    // median is also kept to show spread between rounds.
    f.drawing.insert(f.drawing.end(), round.begin(), round.end());
    f.roundMedians.push_back(Median(round));
    ShowWindow(e.window, SW_HIDE);
    StopEngine(e);
}

static double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    // The rank is rounded to the nearest index. With 15 samples, q = 0.25 gives 0.25 * 14 + 0.5 =
    // 4.0, so index 4, and q = 0.5 gives index 7. Unlike Median, an empty vector prints as -1.
    return v.empty() ? -1 : v[(size_t)(q * (v.size() - 1) + 0.5)];
}

// engine_bench --stop MUSIC_FOLDER ROUNDS SAMPLES FOLDER...: the engines in
// turn, each started afresh in every round, figures side by side.
static int StopMain(int argc, char **argv)
{
    std::string music = argv[2];
    // main has checked that argc is at least 6, so at least one folder follows the two counts.
    int rounds = atoi(argv[3]), samples = atoi(argv[4]);
    std::vector<std::string> folders(argv + 5, argv + argc);
    std::vector<StopFigures> figures(folders.size());
    // Every engine is measured once per round, in turn, each freshly started. A busier stretch of
    // the machine then falls across all engines rather than on one.
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < folders.size(); ++k)
            MeasureStop(folders[k], music, samples, figures[k]);
    printf("\"STOP\" round trip at 800 x 600 while a piece plays, no sound device: %d rounds of %d samples "
           "per engine, engines in turn\n",
           rounds, samples);
    printf("%-40s", "");
    for (size_t k = 0; k < folders.size(); ++k)
        printf(" %12s", k + 1 == folders.size() ? "this build" : ("engine " + std::to_string(k + 1)).c_str());
    printf("\n");
    struct Row {
        const char *name;
        double (*value)(const StopFigures &);
    };
    // The lambdas capture nothing, so they convert to the plain function pointers the table
    // stores.
    static const Row rows[] = {
        {"frames/s, drawing (median of rounds)", [](const StopFigures &f) { return Median(f.fps); }},
        {"CPU %, drawing (median of rounds)", [](const StopFigures &f) { return Median(f.cpu); }},
        {"STOP round trip, hidden, median (ms)",
         [](const StopFigures &f) { return Quantile(f.hidden, 0.5); }},
        {"STOP round trip, drawing, minimum (ms)",
         [](const StopFigures &f) { return Quantile(f.drawing, 0); }},
        {"STOP round trip, drawing, quartile 1",
         [](const StopFigures &f) { return Quantile(f.drawing, 0.25); }},
        {"STOP round trip, drawing, MEDIAN (ms)",
         [](const StopFigures &f) { return Quantile(f.drawing, 0.5); }},
        {"STOP round trip, drawing, quartile 3",
         [](const StopFigures &f) { return Quantile(f.drawing, 0.75); }},
        {"STOP round trip, drawing, maximum (ms)",
         [](const StopFigures &f) { return Quantile(f.drawing, 1); }},
        {"  rounds' medians: lowest", [](const StopFigures &f) { return Quantile(f.roundMedians, 0); }},
        {"  rounds' medians: highest", [](const StopFigures &f) { return Quantile(f.roundMedians, 1); }},
    };
    for (const Row &row : rows) {
        printf("%-40s", row.name);
        for (const StopFigures &f : figures)
            printf(" %12.2f", row.value(f));
        printf("\n");
    }
    for (size_t k = 0; k < folders.size(); ++k) {
        printf("\nthreads of %s while drawing (last round): %% of a core, nice, cores allowed\n",
               folders[k].c_str());
        for (const UnixThread &t : figures[k].threads)
            printf("  %-8s %-16s %7.1f %4d %4d\n", t.id.c_str(), t.name.c_str(), t.seconds, t.nice, t.cores);
    }
    return 0;
}

// Runs the folder's engine as a batch export and waits for it; seconds taken,
// or -1 when it failed.
static double TimeExport(const std::string &folder, const std::string &piece, const std::string &out,
                         int width, int height)
{
    std::string program = folder + "\\Orvane.exe";
    // The piece and output path are quoted so paths with spaces stay single arguments. The size is
    // passed as WIDTHxHEIGHT, for example 1280x720.
    std::string line = "\"" + program + "\" /video \"" + piece + "\" \"" + out + "\" /size " +
                       std::to_string(width) + "x" + std::to_string(height);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION p = {};
    // The timing starts before process creation, so start-up and shutdown are inside the seconds
    // taken.
    double t = Now();
    if (!CreateProcessA(program.c_str(), &line[0], 0, 0, FALSE, 0, 0, folder.c_str(), &si, &p)) return -1;
    WaitForSingleObject(p.hProcess, INFINITE);
    double seconds = Now() - t;
    // The code starts at 1 so a failed GetExitCodeProcess counts as failure. Any nonzero exit
    // gives -1.
    DWORD code = 1;
    GetExitCodeProcess(p.hProcess, &code);
    CloseHandle(p.hProcess);
    CloseHandle(p.hThread);
    return code == 0 ? seconds : -1;
}

// engine_bench --video PIECE SECONDS FOLDER: the video export of a piece of
// that many seconds at three sizes (30 frames a second), its frames per
// second beside the live visual's drawing rate at the same size while the
// piece plays, and the file's size per minute of music.
static int VideoMain(char **argv)
{
    // main has checked for at least 5 arguments, so argv[2] to argv[4] exist.
    std::string piece = argv[2], folder = argv[4];
    double seconds = atof(argv[3]);
    const int FPS = 30;
    struct Size {
        int width, height;
    } sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}};
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    std::string out = std::string(temp) + "engine-bench-video.webm";
    printf("video export of a %.0f s piece at %d frames a second beside the live visual drawing it\n",
           seconds, FPS);
    printf("%-12s %14s %14s %14s %14s %14s\n", "size", "live frames/s", "export fr/s", "export / live",
           "export s", "MB per minute");
    for (const Size &size : sizes) {
        double live = -1;
        Engine e;
        // The live rate comes from a fresh engine at each size. The engine is stopped before the
        // export starts, so the two never run together. If it fails to start, the live rate stays
        // -1.
        if (StartEngine(folder, e)) {
            SetWindowPos(e.window, HWND_TOP, 0, 0, size.width, size.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            Send(e, "PLAY," + piece);
            Pump(1.0);
            Watch(e, 4, &live, 0);
            StopEngine(e);
        }
        double taken = TimeExport(folder, piece, out, size.width, size.height);
        // The export is taken to write one frame per thirtieth of a second, rounded up. For
        // example, 10.02 s gives 301 frames.
        double frames = ceil(seconds * FPS), megabytes = -1;
        WIN32_FILE_ATTRIBUTE_DATA file;
        if (taken > 0 && GetFileAttributesExA(out.c_str(), GetFileExInfoStandard, &file))
            megabytes = ((double)file.nFileSizeHigh * 4294967296.0 + file.nFileSizeLow) / 1e6 * 60 / seconds;
        // The output is deleted after every size, so each size's reading comes from its own
        // export.
        DeleteFileA(out.c_str());
        double rate = taken > 0 ? frames / taken : -1;
        printf("%5d x %-4d %14.2f %14.2f %14.2f %14.1f %14.1f\n", size.width, size.height, live, rate,
               live > 0 && rate > 0 ? rate / live : -1, taken, megabytes);
    }
    return 0;
}

// engine_bench --full-screen FOLDER MUSIC_FOLDER [SECONDS]: this build's
// engine playing the tone docked at the size of the controller's inner area
// and full screen on each monitor (the visual's menu command for that
// monitor, posted as the menu posts it), frames per second and CPU side by
// side.
static int FullScreenMain(int argc, char **argv)
{
    std::string folder = argv[2], music = argv[3];
    // The optional SECONDS defaults to 5 seconds of watching per column.
    double seconds = argc > 4 ? atof(argv[4]) : 5;
    Engine e;
    if (!StartEngine(folder, e)) return 1;
    struct Column {
        std::string name;
        RECT rect;
        double fps, cpu;
    };
    // The docked column is a fixed 784 x 576 rectangle at (100, 100). One column per monitor
    // follows, in the order MonitorRects returns them.
    std::vector<Column> columns = {{"docked", {100, 100, 100 + 784, 100 + 576}, -1, -1}};
    std::vector<RECT> monitors = MonitorRects();
    for (size_t i = 0; i < monitors.size(); ++i)
        columns.push_back({"monitor " + std::to_string(i + 1), monitors[i], -1, -1});
    const RECT &d = columns[0].rect;
    SetWindowPos(e.window, HWND_TOP, d.left, d.top, d.right - d.left, d.bottom - d.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Send(e, "PLAY," + music + "\\tone.wav");
    for (size_t i = 0; i < columns.size(); ++i) {
        // The first column is already placed by SetWindowPos. Each later one posts the menu
        // command for monitor i - 1 rather than sending it, so the engine handles it in its own
        // time.
        if (i > 0) PostMessageA(e.window, WM_COMMAND, MENU_MONITOR_FIRST + (UINT)(i - 1), 0);
        RECT now = {};
        // The window rectangle is polled every 50 ms for up to 20 seconds until it equals the
        // column's target. If it never does, that column is skipped and prints -1 for both
        // figures.
        for (double end = Now() + 20; Now() < end && !EqualRect(&now, &columns[i].rect); Pump(0.05))
            GetWindowRect(e.window, &now);
        if (!EqualRect(&now, &columns[i].rect)) continue;
        Pump(1.0);
        Watch(e, seconds, &columns[i].fps, &columns[i].cpu);
    }
    StopEngine(e);
    printf("engine playing a tone, docked and full screen, %.0f s each, no sound device\n", seconds);
    printf("%-12s", "");
    for (const Column &c : columns)
        printf(" %12s", c.name.c_str());
    printf("\n%-12s", "size");
    for (const Column &c : columns) {
        std::string size =
            std::to_string(c.rect.right - c.rect.left) + " x " + std::to_string(c.rect.bottom - c.rect.top);
        printf(" %12s", size.c_str());
    }
    printf("\n%-12s", "frames/s");
    for (const Column &c : columns)
        printf(" %12.2f", c.fps);
    printf("\n%-12s", "CPU %");
    for (const Column &c : columns)
        printf(" %12.1f", c.cpu);
    printf("\n");
    return 0;
}

// The plug-in's scene drawn by plain OpenGL: the same state, projection,
// camera, 51 textured quads and texture (the plug-in's own, name 1), turned
// as the plug-in turns them for the same level (step), so both fill the
// same pixels.
static void ReferenceFrame(float rotation, double step)
{
    // The same camera looks from (10, 11, 10) toward (0, 3, 0) with y up. The projection is the
    // one the context already holds.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(10, 11, 10, 0, 3, 0, 0, 1, 0);
    // Texture name 1 is bound without being created here, so it must already exist in this
    // context.
    glBindTexture(GL_TEXTURE_2D, 1);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written while blending, so each quad is blended over the ones drawn
    // before it in loop order. The state is restored after the loop.
    glDepthMask(GL_FALSE);
    int i = 0;
    // The loop steps a float by 0.1 from 1.0, so each `s` carries accumulated rounding, as it
    // would in a loop written the same way. `i` counts the quads from 1 for their colours.
    for (float s = 1.0f; s <= 6.0f; s = s + 0.1f) {
        ++i;
        glPushMatrix();
        glColor3b((signed char)(i * 2), (signed char)(60 + i), (signed char)(100 - i));
        glTranslatef(s, s, s);
        // The angle in degrees is (step + s * rotation) / 10, about the axis (-10, 10, -10).
        // Farther quads therefore turn faster.
        glRotatef((float)((step + (double)s * rotation) / 10), -10, 10, -10);
        // The half-size is z = cos²(s/10) * log2(s/2) + s. At s = 2 the log term is 0, so z = 2.
        // At s = 1, log2(0.5) = -1 and cos²(0.1) ≈ 0.990, so z ≈ 0.010.
        float c = cosf(s / 10.0f), z = c * c * log2f(s / 2.0f) + s;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-z, 0, -z);
        glTexCoord2f(1, 0);
        glVertex3f(z, 0, -z);
        glTexCoord2f(1, 1);
        glVertex3f(z, 0, z);
        glTexCoord2f(0, 1);
        glVertex3f(-z, 0, z);
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Milliseconds per frame of each batch: plug-in and reference interleaved.
static void CompareRender(std::vector<double> &plugin, std::vector<double> &reference)
{
    GlHost host;
    if (!OpenGlHost(host, 800, 600)) return;
    ShowWindow(host.window, SW_SHOWNOACTIVATE);
    LoadedPlugin p = LoadPlugin();
    if (!p.proc) return;
    // The spectrum is static because the record keeps only a pointer to it, which must stay valid
    // through every message sent.
    static float spectrum[256];
    PluginRecord record = HostedRecord(host);
    record.backColor = 0xFF000000;
    record.spectrum = spectrum;
    record.spectrumBound = 255;
    for (int k = 0; k < 256; ++k)
        spectrum[k] = 0.05f + 0.4f * (float)exp(-pow((k - 25) / 6.0, 2));
    const unsigned LEVEL = 20000;
    record.level1 = record.level2 = LEVEL;
    SendPluginMessage(p, &record, PLUGIN_CREATE);
    SendPluginMessage(p, &record, PLUGIN_SIZE);
    // the plug-in's turn per frame at this level: the larger level / 700,
    // rounded, over 7
    const double step = floor(LEVEL / 700.0 + 0.5) / 7;
    float rotation = 0;
    const int BATCHES = 8, FRAMES = 12;
    // Batch 0 is run but discarded, so BATCHES + 1 batches are drawn and 8 are kept. Plug-in and
    // reference alternate within each batch, so any drift of the machine falls on both.
    for (int b = 0; b <= BATCHES; ++b) {
        double t = Now();
        for (int f = 0; f < FRAMES; ++f) {
            SendPluginMessage(p, &record, PLUGIN_RENDER);
            SwapBuffers(host.dc);
        }
        // glFinish waits for the queued drawing, so each batch's time includes the GPU work it
        // issued rather than leaving it to the next batch.
        glFinish();
        double pluginMs = (Now() - t) * 1000 / FRAMES;
        t = Now();
        for (int f = 0; f < FRAMES; ++f) {
            // The rotation advances before each reference frame, matching the plug-in's own
            // per-frame turn at this level.
            rotation = (float)(rotation + step);
            ReferenceFrame(rotation, step);
            SwapBuffers(host.dc);
        }
        glFinish();
        double referenceMs = (Now() - t) * 1000 / FRAMES;
        if (b == 0) continue; // warm-up
        plugin.push_back(pluginMs);
        reference.push_back(referenceMs);
    }
    SendPluginMessage(p, &record, PLUGIN_DESTROY);
    UnloadPlugin(p);
    CloseGlHost(host);
}

int main(int argc, char **argv)
{
    // Each mode is chosen only with its minimum argument count. A shorter call with a mode flag
    // falls through to the usage text, or into the default mode if it has four or more arguments.
    if (argc >= 6 && strcmp(argv[1], "--stop") == 0) return StopMain(argc, argv);
    if (argc >= 4 && strcmp(argv[1], "--full-screen") == 0) return FullScreenMain(argc, argv);
    if (argc >= 5 && strcmp(argv[1], "--video") == 0) return VideoMain(argv);
    if (argc < 4) {
        printf("usage: engine_bench BEFORE_FOLDER AFTER_FOLDER MUSIC_FOLDER\n"
               "       engine_bench --stop MUSIC_FOLDER ROUNDS SAMPLES FOLDER...\n"
               "       engine_bench --full-screen FOLDER MUSIC_FOLDER [SECONDS]\n"
               "       engine_bench --video PIECE SECONDS FOLDER\n");
        return 1;
    }
    double before[FIELDS], after[FIELDS];
    // Both builds are measured in turn with the same music folder, the earlier build first.
    MeasureEngine(argv[1], argv[3], before);
    MeasureEngine(argv[2], argv[3], after);
    printf("engine at 800 x 600, no sound device (the clock paces playing)\n");
    printf("%-40s %12s %12s\n", "", "before", "after");
    for (int i = 0; i < FIELDS; ++i)
        printf("%-40s %12.2f %12.2f\n", FIELD_NAMES[i], before[i], after[i]);

    std::vector<double> plugin, reference;
    CompareRender(plugin, reference);
    if (!plugin.empty()) {
        // The sorted batches give minimum, upper-middle median and maximum by position.
        std::sort(plugin.begin(), plugin.end());
        std::sort(reference.begin(), reference.end());
        printf("\nPLUGIN_RENDER against a reference drawing of the same 51 quads, ms per frame over %zu "
               "interleaved batches (after a warm-up):\n",
               plugin.size());
        printf("%-20s %10s %10s %10s\n", "", "minimum", "median", "maximum");
        printf("%-20s %10.3f %10.3f %10.3f\n", "PLUGIN_RENDER", plugin.front(), plugin[plugin.size() / 2],
               plugin.back());
        printf("%-20s %10.3f %10.3f %10.3f\n", "reference", reference.front(),
               reference[reference.size() / 2], reference.back());
        printf("plug-in / reference (medians): %.3f\n",
               plugin[plugin.size() / 2] / reference[reference.size() / 2]);
    }
    return 0;
}
