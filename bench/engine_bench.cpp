// Times two builds of the engine side by side (the landed one and this one),
// driven as the controller drives them, and the plug-in's frame against a
// reference drawing of the same 51 quads in the same context. Prints
// figures; asserts nothing.
//   engine_bench BEFORE_FOLDER AFTER_FOLDER MUSIC_FOLDER
// Each folder is a staged program folder (Orvane.exe, VumoPlugin\Vortiq.dll);
// MUSIC_FOLDER holds piece-1.mp3, piece-8.mp3, piece-60.mp3 and tone.wav.
#include <windows.h>
#include <psapi.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <ctype.h>
#include <string.h>
#include <string>
#include <vector>
#include "gl_host.h"
#include "plugin_host.h"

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

// CPU seconds of the engine's Unix process, all threads included: Wine's
// GetProcessTimes for another process leaves out the threads Mesa starts
// itself, so the kernel's own count is read through Wine's Z: drive. The
// process is found by its program's path in its command line (other
// engines may run on the machine).
static std::string Folded(std::string text)
{
    for (char &c : text)
        c = c == '/' ? '\\' : (char)tolower((unsigned char)c);
    return text;
}

static double CpuSeconds(const std::string &program)
{
    std::string wanted = Folded(program);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    double seconds = 0;
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
        std::string dir = std::string("Z:\\proc\\") + found.cFileName;
        char line[4096] = {};
        FILE *f = fopen((dir + "\\cmdline").c_str(), "rb");
        if (!f) continue;
        size_t n = fread(line, 1, sizeof line - 1, f);
        fclose(f);
        for (size_t i = 0; i < n; ++i)
            if (!line[i]) line[i] = ' ';
        if (Folded(std::string(line, n)).find(wanted) == std::string::npos) continue;
        f = fopen((dir + "\\stat").c_str(), "rb");
        if (!f) continue;
        char stat[1024] = {};
        fread(stat, 1, sizeof stat - 1, f);
        fclose(f);
        // fields 14 and 15 (user and system ticks of 1/100 s) follow the ")"
        const char *p = strrchr(stat, ')');
        unsigned long long user = 0, system = 0;
        if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) == 2)
            seconds += (user + system) / 100.0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return seconds;
}

static void Pump(double seconds)
{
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
    SendMessageTimeoutA(e.window, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_NORMAL, 60000, &result);
    return (Now() - t) * 1000;
}

static LONG_PTR Frames(const Engine &e)
{
    return GetWindowLongPtrA(e.window, GWLP_USERDATA);
}

static PROCESS_MEMORY_COUNTERS Memory(const Engine &e)
{
    PROCESS_MEMORY_COUNTERS m = {};
    m.cb = sizeof m;
    GetProcessMemoryInfo(e.process.hProcess, &m, sizeof m);
    return m;
}

// The newer engine loads plug-ins on its render thread and counts the loads
// in its window's extra bytes; the older one loads inside the command.
static void WaitForSwitch(const Engine &e, LONG before)
{
    if (GetClassLongA(e.window, GCL_CBWNDEXTRA) < 16) return;
    double end = Now() + 30;
    while (GetWindowLongA(e.window, 12) <= before && Now() < end)
        Sleep(1);
}

static bool StartEngine(const std::string &folder, Engine &e)
{
    e = Engine();
    e.program = folder + "\\Orvane.exe";
    const std::string &program = e.program;
    std::string plugin = folder + "\\VumoPlugin\\Vortiq.dll";
    std::string line = "\"" + program + "\" " + plugin;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(program.c_str(), buffer.data(), 0, 0, FALSE, 0, 0, folder.c_str(), &si, &e.process))
        return false;
    double end = Now() + 60;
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
    Send(e, "DESTROY");
    if (WaitForSingleObject(e.process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(e.process.hProcess, 1);
    CloseHandle(e.process.hProcess);
    CloseHandle(e.process.hThread);
}

// Frames per second and CPU % of one core over a stretch.
static void Watch(const Engine &e, double seconds, double *fps, double *cpu)
{
    LONG_PTR f = Frames(e);
    double c = CpuSeconds(e.program), t = Now();
    Pump(seconds);
    double elapsed = Now() - t;
    if (fps) *fps = (Frames(e) - f) / elapsed;
    if (cpu) *cpu = 100 * (CpuSeconds(e.program) - c) / elapsed;
}

static double Median(std::vector<double> v)
{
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
    SetWindowPos(e.window, HWND_TOP, 0, 0, 800, 600, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Send(e, "PLAY," + tone);
    Pump(1.0);
    Watch(e, 4, &figures[0], &figures[1]);
    Send(e, "STOP");
    Pump(1.0);
    Watch(e, 4, &figures[2], &figures[3]);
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
    for (int i = 0; i < 10; ++i) { // warm-up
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
    figures[15] = ((double)Memory(e).PagefileUsage - (double)start) / SWITCHES;
    StopEngine(e);
}

// The plug-in's scene drawn by plain OpenGL: the same state, projection,
// camera, 51 textured quads and texture (the plug-in's own, name 1).
static void ReferenceFrame(float turn)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(10, 11, 10, 0, 3, 0, 0, 1, 0);
    glBindTexture(GL_TEXTURE_2D, 1);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    int i = 0;
    for (float s = 1.0f; s <= 6.0f; s = s + 0.1f) {
        ++i;
        glPushMatrix();
        glColor3b((signed char)(i * 2), (signed char)(60 + i), (signed char)(100 - i));
        glTranslatef(s, s, s);
        glRotatef(turn * s / 10, -10, 10, -10);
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
    static float spectrum[256];
    PluginRecord record = {};
    record.window = host.window;
    record.deviceContext = host.dc;
    record.renderContext = host.context;
    record.backColor = 0xFF000000;
    record.spectrum = spectrum;
    record.spectrumBound = 255;
    for (int k = 0; k < 256; ++k)
        spectrum[k] = 0.05f + 0.4f * (float)exp(-pow((k - 25) / 6.0, 2));
    record.level1 = record.level2 = 20000;
    SendPluginMessage(p, &record, PLUGIN_CREATE);
    SendPluginMessage(p, &record, PLUGIN_SIZE);
    const int BATCHES = 8, FRAMES = 12;
    for (int b = 0; b <= BATCHES; ++b) {
        double t = Now();
        for (int f = 0; f < FRAMES; ++f) {
            SendPluginMessage(p, &record, PLUGIN_RENDER);
            SwapBuffers(host.dc);
        }
        glFinish();
        double pluginMs = (Now() - t) * 1000 / FRAMES;
        t = Now();
        for (int f = 0; f < FRAMES; ++f) {
            ReferenceFrame((float)(b * FRAMES + f) * 3);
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
    if (argc < 4) {
        printf("usage: engine_bench BEFORE_FOLDER AFTER_FOLDER MUSIC_FOLDER\n");
        return 1;
    }
    double before[FIELDS], after[FIELDS];
    MeasureEngine(argv[1], argv[3], before);
    MeasureEngine(argv[2], argv[3], after);
    printf("engine at 800 x 600, no sound device (the clock paces playing)\n");
    printf("%-40s %12s %12s\n", "", "before", "after");
    for (int i = 0; i < FIELDS; ++i)
        printf("%-40s %12.2f %12.2f\n", FIELD_NAMES[i], before[i], after[i]);

    std::vector<double> plugin, reference;
    CompareRender(plugin, reference);
    if (!plugin.empty()) {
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
