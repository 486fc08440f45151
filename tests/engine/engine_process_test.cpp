// The real Orvane.exe under Wine, driven as the controller drives it: found
// by class and title, commanded with WM_SETTEXT, its notification received by
// a window of this test. One engine process serves all cases in order; its
// diagnostics (frames rendered, level, strongest band, plug-in loaded) are
// read from its window's user data and extra bytes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "stage.h"
#include "engine_state.h"
#include "engine_audio.h"
#include "monitor_rects.h"
#include "unix_threads.h"
#include <psapi.h>

// Where a window stands: its rectangle, and whether it stays on top of all.
struct Placement {
    RECT rect;
    bool topmost;
    bool operator==(const Placement &o) const { return EqualRect(&rect, &o.rect) && topmost == o.topmost; }
};

static Placement PlacementOf(HWND window)
{
    Placement p = {};
    GetWindowRect(window, &p.rect);
    p.topmost = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return p;
}

static std::ostream &operator<<(std::ostream &out, const Placement &p)
{
    return out << p.rect.left << "," << p.rect.top << " " << p.rect.right - p.rect.left << " x "
               << p.rect.bottom - p.rect.top << (p.topmost ? " on top of all" : "");
}

struct EngineRun {
    PROCESS_INFORMATION process;
    HWND engine;
    HWND controller;
    UINT notifyMessage;
    std::vector<WPARAM> notifications;
    std::vector<Placement> placesAtNotification; // the engine window's, as each notification came
};
static EngineRun Session;

static LRESULT CALLBACK ControllerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Session.notifyMessage && message == Session.notifyMessage) {
        Session.notifications.push_back(wParam);
        Session.placesAtNotification.push_back(PlacementOf(Session.engine));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Handles this thread's messages until done() holds or the bound runs out.
template <class Done> static bool PumpUntil(Done done, DWORD boundMs = 20000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > boundMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
    return true;
}

// The engine as the controller sends to it: blocking, answered when handled.
static bool SendCommand(const std::string &text, UINT boundMs = 30000)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(Session.engine, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_NORMAL, boundMs,
                               &result) != 0;
}

static LONG Diagnostic(int offset)
{
    return GetWindowLongA(Session.engine, offset);
}
static LONG_PTR FramesRendered()
{
    return GetWindowLongPtrA(Session.engine, GWLP_USERDATA);
}

// Waits until the render thread has carried out `count` plug-in loads (after
// the frame it is drawing).
static bool WaitForSwitches(LONG count, DWORD boundMs = 20000)
{
    return PumpUntil([count] { return Diagnostic(ENGINE_EXTRA_SWITCHES) >= count; }, boundMs);
}

// Waits for frames at a monitor's size: an emulated bench draws one in tens
// of seconds when busy (1024 x 768 at one frame in 10 s beside other benches).
const DWORD MONITOR_FRAMES_BOUND_MS = 300000;

// Memory the engine has committed, as Wine reports it.
static SIZE_T EngineMemory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(Session.process.hProcess, &counters, sizeof counters);
    return counters.PagefileUsage;
}

// Frames drawn over a stretch of time in which a drawing engine draws many.
static LONG_PTR FramesOver(DWORD ms)
{
    LONG_PTR before = FramesRendered();
    DWORD start = GetTickCount();
    PumpUntil([start, ms] { return GetTickCount() - start >= ms; }, ms + 1000);
    return FramesRendered() - before;
}

// Frames drawn from now until drawing has rested for 600 ms (at most
// `boundMs`): after sound stops, the frame in flight and the one picture of
// silence that follows come however slowly the bench draws.
static LONG_PTR FramesUntilQuiet(DWORD boundMs = 30000)
{
    const DWORD quietMs = 600;
    LONG_PTR first = FramesRendered(), last = first;
    DWORD since = GetTickCount();
    PumpUntil(
        [&] {
            LONG_PTR now = FramesRendered();
            if (now != last) {
                last = now;
                since = GetTickCount();
            }
            return GetTickCount() - since >= quietMs;
        },
        boundMs);
    return last - first;
}

static void ShowEngine()
{
    SetWindowPos(Session.engine, HWND_TOP, 0, 0, 96, 72, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Plays a file and waits until it is heard (or has ended at once).
static bool PlayAndWait(const std::string &path)
{
    LONG started = Diagnostic(ENGINE_EXTRA_STARTED), ended = Diagnostic(ENGINE_EXTRA_ENDED);
    if (!SendCommand("PLAY," + path)) return false;
    return PumpUntil([started, ended] {
        return Diagnostic(ENGINE_EXTRA_STARTED) > started || Diagnostic(ENGINE_EXTRA_ENDED) > ended;
    });
}

static bool StopAndWait()
{
    return SendCommand("STOP") && PumpUntil([] { return Diagnostic(ENGINE_EXTRA_PLAYING) == 0; });
}

static std::string PluginPath()
{
    return StagePath("VumoPlugin\\Vortiq.dll");
}

class EngineProcess : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        Session.notifyMessage = RegisterWindowMessageA("Orvanenotification");
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ControllerProc;
        wc.hInstance = GetModuleHandleA(0);
        wc.lpszClassName = "ENGINETESTCONTROLLER";
        RegisterClassA(&wc);
        Session.controller =
            CreateWindowExA(0, wc.lpszClassName, "controller", WS_POPUP, 0, 0, 10, 10, 0, 0, wc.hInstance, 0);
        // started as the controller starts it: the plug-in path unquoted
        std::string program = StagePath("Orvane.exe");
        std::string line = "\"" + program + "\" " + PluginPath();
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_SHOWNOACTIVATE;
        if (!CreateProcessA(program.c_str(), buffer.data(), 0, 0, FALSE, 0, 0, StagePath("").c_str(), &si,
                            &Session.process))
            return;
        PumpUntil(
            [] {
                HWND w = FindWindowA("ORVANEHOST", "ORVANEHOST");
                DWORD pid = 0;
                if (w) GetWindowThreadProcessId(w, &pid);
                if (w && pid == Session.process.dwProcessId) Session.engine = w;
                return Session.engine != 0;
            },
            60000);
        // a first command is answered only once start-up (the plug-in load) is over
        if (Session.engine) SendCommand("");
    }
    static void TearDownTestSuite()
    {
        if (Session.process.hProcess && WaitForSingleObject(Session.process.hProcess, 0) == WAIT_TIMEOUT) {
            SendCommand("DESTROY");
            if (WaitForSingleObject(Session.process.hProcess, 20000) != WAIT_OBJECT_0)
                TerminateProcess(Session.process.hProcess, 1);
        }
        if (Session.process.hProcess) CloseHandle(Session.process.hProcess);
        if (Session.process.hThread) CloseHandle(Session.process.hThread);
        DestroyWindow(Session.controller);
    }
    void SetUp() override
    {
        ASSERT_NE(Session.engine, nullptr) << "no ORVANEHOST window of the started engine";
    }
};

TEST_F(EngineProcess, WindowIsHiddenAndHoldsThePluginOfTheCommandLine)
{
    char text[64] = {};
    GetClassNameA(Session.engine, text, sizeof text);
    EXPECT_STREQ(text, "ORVANEHOST");
    GetWindowTextA(Session.engine, text, sizeof text);
    EXPECT_STREQ(text, "ORVANEHOST");
    EXPECT_FALSE(IsWindowVisible(Session.engine));
    ASSERT_TRUE(WaitForSwitches(1));
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLUGIN), 1) << "Vortiq.dll from the command line not loaded";
    // hidden: nothing is rendered
    EXPECT_EQ(FramesRendered(), 0);
}

TEST_F(EngineProcess, MalformedCommandsAreIgnoredSafely)
{
    const std::string texts[] = {"",
                                 "PARENT,",
                                 "PARENT,abc",
                                 "PARENT, 99999999999, 1010",
                                 "PARENT, -5, 1010",
                                 "PARENT, 12x, 1010",
                                 "parent, 1, 1010",
                                 "PLAY",
                                 "PLUGINX",
                                 "STOPPED",
                                 "destroy",
                                 "DESTROY ",
                                 std::string(600, 'X'),
                                 "PLAY," + std::string(700, 'a'),
                                 "PLUGIN," + std::string(700, 'b')};
    LONG switches = Diagnostic(ENGINE_EXTRA_SWITCHES);
    LONG started = Diagnostic(ENGINE_EXTRA_STARTED);
    for (const std::string &t : texts) {
        EXPECT_TRUE(SendCommand(t)) << t.substr(0, 40);
        EXPECT_TRUE(IsWindow(Session.engine)) << t.substr(0, 40);
    }
    // a text of a megabyte or more cannot be delivered (GetMessageA gives -1
    // on Wine): the engine goes on and still answers
    SendCommand(std::string(1100000, 'Z'), 1000);
    EXPECT_TRUE(SendCommand("STOP"));
    char title[64] = {};
    GetWindowTextA(Session.engine, title, sizeof title);
    EXPECT_STREQ(title, "ORVANEHOST") << "a command must not become the title";
    // the over-long PLUGIN, unloaded Vortiq and loaded nothing
    ASSERT_TRUE(WaitForSwitches(switches + 1));
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLUGIN), 0);
    // the over-long PLAY, named no file: nothing began to play
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_STARTED), started);
    EXPECT_EQ(WaitForSingleObject(Session.process.hProcess, 0), (DWORD)WAIT_TIMEOUT);
}

TEST_F(EngineProcess, UserEndingTheVisualNotifiesTheController)
{
    char parent[64];
    snprintf(parent, sizeof parent, "PARENT, %u, 1010", (unsigned)(UINT_PTR)Session.controller);
    ASSERT_TRUE(SendCommand(parent));
    // later malformed announcements keep the controller learnt here
    ASSERT_TRUE(SendCommand("PARENT,abc"));
    ASSERT_TRUE(SendCommand("PARENT, 4294967296, 1010"));
    struct Action {
        const char *what;
        UINT message;
        WPARAM wParam;
    };
    const Action actions[] = {{"Escape", WM_KEYDOWN, VK_ESCAPE}, {"close", WM_CLOSE, 0}};
    std::vector<WPARAM> expected;
    Session.notifications.clear();
    for (const Action &a : actions) {
        ShowWindow(Session.engine, SW_SHOWNOACTIVATE);
        PostMessageA(Session.engine, a.message, a.wParam, 0);
        expected.push_back(ENGINE_NOTIFY_VISUAL_OFF);
        size_t want = expected.size();
        EXPECT_TRUE(PumpUntil([want] { return Session.notifications.size() >= want; })) << a.what;
    }
    EXPECT_EQ(Session.notifications, expected);
    // the close hid the window and left the engine running
    EXPECT_FALSE(IsWindowVisible(Session.engine));
    EXPECT_TRUE(IsWindow(Session.engine));
}

TEST_F(EngineProcess, PluginIsLoadedSwitchedAndRenderedWhileVisible)
{
    struct Step {
        std::string command;
        LONG loaded;
    };
    const Step steps[] = {{"PLUGIN," + PluginPath(), 1},
                          {"PLUGIN," + StagePath("VumoPlugin\\"), 0},
                          {"PLUGIN," + StagePath("VumoPlugin\\Missing.dll"), 0},
                          {"PLUGIN," + StagePath("Orvane.exe"), 0},
                          {"PLUGIN," + PluginPath(), 1}};
    for (const Step &s : steps) {
        LONG switches = Diagnostic(ENGINE_EXTRA_SWITCHES);
        ASSERT_TRUE(SendCommand(s.command));
        ASSERT_TRUE(WaitForSwitches(switches + 1));
        EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLUGIN), s.loaded) << s.command;
    }
    // a piece plays, so frames follow one another while shown
    std::string wav = EngineWorkPath("render-tone.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(wav, 22050, 1, amplitude, BandFrequency(40, 22050), 30));
    ASSERT_TRUE(PlayAndWait(wav));
    LONG_PTR before = FramesRendered();
    ShowEngine();
    EXPECT_TRUE(PumpUntil([before] { return FramesRendered() >= before + 5; }))
        << "frames rendered: " << FramesRendered() - before;
    ShowWindow(Session.engine, SW_HIDE);
    EXPECT_TRUE(StopAndWait());
}

// Each format the music list offers plays through the real engine: while
// shown, the drawn frames carry the tone's band and a level.
TEST_F(EngineProcess, EveryFormatPlaysItsTone)
{
    std::string wav = EngineWorkPath("engine-tone.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(wav, 22050, 1, amplitude, BandFrequency(40, 22050), 30));
    struct Case {
        std::string file;
        LONG peakBand; // strongest band + 1
    };
    const Case cases[] = {{wav, 41},
                          {EngineWorkPath("tone.mp3"), 21},
                          {EngineWorkPath("tone.ogg"), 49},
                          {EngineWorkPath("tone.mod"), 25},
                          {EngineWorkPath("tone.s3m"), 33},
                          {EngineWorkPath("tone.xm"), 31},
                          {EngineWorkPath("tone.it"), 81},
                          {EngineWorkPath("tone.mo3"), 57},
                          {EngineWorkPath("tone-vorbis.mo3"), 65}};
    ShowEngine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(PlayAndWait(c.file));
        EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLAYING), 1);
        // a piece may begin with its encoder's few silent milliseconds
        EXPECT_TRUE(PumpUntil([&c] { return Diagnostic(ENGINE_EXTRA_PEAK) == c.peakBand; }, 20000))
            << "strongest band + 1: " << Diagnostic(ENGINE_EXTRA_PEAK);
        EXPECT_GT(Diagnostic(ENGINE_EXTRA_LEVEL), 5000);
    }
    ASSERT_TRUE(StopAndWait());
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PEAK), 0);
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_LEVEL), 0);
    // paths that name no file leave the engine silent, as after "STOP"
    const std::string silent[] = {EngineWorkPath("missing.mp3"), EngineWorkPath("")};
    for (const std::string &p : silent) {
        ASSERT_TRUE(SendCommand("PLAY," + p));
        ASSERT_TRUE(SendCommand(""));
        EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLAYING), 0) << p;
    }
    ShowWindow(Session.engine, SW_HIDE);
}

// Nothing is drawn while hidden, nor while stopped once the silent picture
// is there; a piece that plays is drawn only while shown.
TEST_F(EngineProcess, IdleWhileHiddenOrStopped)
{
    std::string wav = EngineWorkPath("idle-tone.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(wav, 22050, 1, amplitude, BandFrequency(40, 22050), 60));
    ASSERT_TRUE(PlayAndWait(wav));
    EXPECT_EQ(FramesOver(600), 0) << "hidden and playing";
    ShowEngine();
    LONG_PTR before = FramesRendered();
    EXPECT_TRUE(PumpUntil([before] { return FramesRendered() >= before + 3; })) << "shown and playing";
    ASSERT_TRUE(StopAndWait());
    EXPECT_LE(FramesUntilQuiet(), 2) << "shown and stopped: the frame in flight and the silent picture";
    EXPECT_EQ(FramesOver(600), 0) << "shown and stopped";
    // an exposed window gets its picture again, once
    before = FramesRendered();
    InvalidateRect(Session.engine, 0, FALSE);
    EXPECT_TRUE(PumpUntil([before] { return FramesRendered() > before; })) << "exposed";
    ShowWindow(Session.engine, SW_HIDE);
    ASSERT_TRUE(PlayAndWait(wav));
    EXPECT_EQ(FramesOver(600), 0) << "hidden again";
    ASSERT_TRUE(StopAndWait());
}

// A piece that comes to its end (whole, damaged, or no music at all) ends
// the visual: the controller is told, and drawing stops.
TEST_F(EngineProcess, EndOfAPieceNotifiesTheControllerAndStopsDrawing)
{
    char parent[64];
    snprintf(parent, sizeof parent, "PARENT, %u, 1010", (unsigned)(UINT_PTR)Session.controller);
    ASSERT_TRUE(SendCommand(parent));
    std::string shortPiece = EngineWorkPath("short.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(shortPiece, 22050, 1, amplitude, BandFrequency(40, 22050), 0.5));
    std::string cut = EngineWorkPath("cut.ogg"), text = EngineWorkPath("text.xm");
    {
        std::vector<char> bytes(8000);
        FILE *in = fopen(EngineWorkPath("tone.ogg").c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), in), bytes.size());
        fclose(in);
        FILE *out = fopen(cut.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
        out = fopen(text.c_str(), "wb");
        fputs("not a module", out);
        fclose(out);
    }
    ShowEngine();
    const std::string pieces[] = {shortPiece, cut, text};
    for (const std::string &p : pieces) {
        SCOPED_TRACE(p);
        Session.notifications.clear();
        LONG ended = Diagnostic(ENGINE_EXTRA_ENDED);
        ASSERT_TRUE(SendCommand("PLAY," + p));
        EXPECT_TRUE(PumpUntil([ended] { return Diagnostic(ENGINE_EXTRA_ENDED) > ended; }, 30000));
        LONG_PTR atEnd = FramesRendered();
        EXPECT_TRUE(PumpUntil([] { return !Session.notifications.empty(); }));
        EXPECT_EQ(Session.notifications, std::vector<WPARAM>{ENGINE_NOTIFY_VISUAL_OFF});
        EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLAYING), 0);
        FramesUntilQuiet();
        EXPECT_LE(FramesRendered() - atEnd, 2)
            << "frames after the end: the frame in flight and the silent picture";
        EXPECT_EQ(FramesOver(600), 0) << "frames after the end";
    }
    ShowWindow(Session.engine, SW_HIDE);
    EXPECT_EQ(WaitForSingleObject(Session.process.hProcess, 0), (DWORD)WAIT_TIMEOUT);
}

// Music is decoded as it is heard: a 60-minute piece costs the engine no
// more memory than a 1-minute one, and a 1.3 KB WAV whose data chunk claims
// 4 GB costs no more than its real data.
TEST_F(EngineProcess, MemoryStaysFlatInThePiecesLength)
{
    std::string oneMinute = EngineWorkPath("one-minute.wav"), hour = EngineWorkPath("sixty-minutes.wav");
    std::string claim = EngineWorkPath("engine-claims-4gb.wav");
    const double amplitude[2] = {0.5, 0.5};
    ASSERT_TRUE(WriteSineWave(oneMinute, 8000, 1, amplitude, BandFrequency(40, 8000), 60));
    ASSERT_TRUE(WriteSineWave(hour, 8000, 1, amplitude, BandFrequency(40, 8000), 3600));
    ASSERT_TRUE(WriteSineWave(claim, 44100, 2, amplitude, 1000, 0.007)); // 1.3 KB
    FILE *f = fopen(claim.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const uint32_t huge = 0xFFFFFFF0u;
    fseek(f, 40, SEEK_SET); // the data chunk's size
    fwrite(&huge, 4, 1, f);
    fclose(f);
    ASSERT_TRUE(PlayAndWait(oneMinute));
    SIZE_T base = EngineMemory();
    ASSERT_TRUE(PlayAndWait(hour));
    SIZE_T longPiece = EngineMemory();
    ASSERT_TRUE(PlayAndWait(claim));
    SIZE_T claimed = EngineMemory();
    ASSERT_TRUE(StopAndWait());
    EXPECT_LT((double)longPiece, (double)base + 2 * 1024 * 1024)
        << "1 minute: " << base / 1024 << " KB, 60 minutes: " << longPiece / 1024 << " KB";
    EXPECT_LT((double)claimed, (double)base + 2 * 1024 * 1024)
        << "1 minute: " << base / 1024 << " KB, a WAV claiming 4 GB: " << claimed / 1024 << " KB";
    DeleteFileA(hour.c_str());
}

// While the shown engine draws, the threads that do the drawing keep off a
// core that its main (window) thread may use: a software renderer would
// otherwise keep every core busy, and each command would wait for one.
TEST_F(EngineProcess, DrawingLeavesACoreToTheWindowThread)
{
    std::string program = StagePath("Orvane.exe");
    std::vector<UnixThread> start = UnixThreads(program);
    ASSERT_FALSE(start.empty()) << "no Unix process for " << program;
    if (start[0].cores < 2) GTEST_SKIP() << "one core: none to spare";
    std::string wav = EngineWorkPath("cores-tone.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(wav, 22050, 1, amplitude, BandFrequency(40, 22050), 60));
    ASSERT_TRUE(PlayAndWait(wav));
    // a window large enough that the frames keep the renderer busy
    SetWindowPos(Session.engine, HWND_TOP, 0, 0, 640, 480, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    LONG_PTR frames = FramesRendered();
    // a frame this size takes seconds on an emulated bench (about 6 s)
    ASSERT_TRUE(PumpUntil([frames] { return FramesRendered() >= frames + 2; }, 120000));
    std::vector<UnixThread> before = UnixThreads(program);
    FramesOver(1500);
    std::vector<UnixThread> after = UnixThreads(program);
    ShowWindow(Session.engine, SW_HIDE);
    ASSERT_TRUE(StopAndWait());
    ASSERT_FALSE(after.empty());
    // the drawing threads: those whose CPU time grew by at least half as
    // much as the busiest one's
    std::vector<double> grown(after.size(), 0);
    double most = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        grown[i] = after[i].seconds;
        for (const UnixThread &b : before)
            if (b.id == after[i].id) grown[i] -= b.seconds;
        if (grown[i] > most) most = grown[i];
    }
    ASSERT_GT(most, 0) << "no thread used the CPU while drawing";
    EXPECT_EQ(after[0].cores, start[0].cores) << "the main thread " << after[0].name;
    for (size_t i = 1; i < after.size(); ++i)
        if (grown[i] >= most / 2) {
            EXPECT_LT(after[i].cores, after[0].cores)
                << "thread " << after[i].id << " (" << after[i].name << ") drew " << grown[i] << " s";
        }
}

static Placement FullScreenOn(int monitor)
{
    return {MonitorRects()[monitor - 1], true};
}

static Placement Docked(const RECT &r)
{
    return {r, false};
}

static bool WaitForPlacement(const Placement &want)
{
    return PumpUntil([&want] { return PlacementOf(Session.engine) == want; });
}

// The engine told of this test's window as its controller, which is shown
// (a hidden controller ends full screen), and its window shown and docked at r.
static void ShowDockedAt(const RECT &r)
{
    char parent[64];
    snprintf(parent, sizeof parent, "PARENT, %u, 1010", (unsigned)(UINT_PTR)Session.controller);
    ASSERT_TRUE(SendCommand(parent));
    ShowWindow(Session.controller, SW_SHOWNOACTIVATE);
    SetWindowPos(Session.engine, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(WaitForPlacement(Docked(r)));
}

static void PressF11()
{
    PostMessageA(Session.engine, WM_KEYDOWN, VK_F11, 1);
}

// A double-click on the visual, F11 or Alt+Enter lays the window over the
// whole monitor that holds most of it, on top of all; the same again puts
// it back where it was docked. The controller hears nothing of it.
TEST_F(EngineProcess, FullScreenCoversTheMonitorHoldingMostOfTheWindowAndComesBack)
{
    ASSERT_GE(MonitorRects().size(), 2u) << "the bench shows two monitors";
    const RECT first = MonitorRects()[0], second = MonitorRects()[1];
    struct Case {
        const char *how;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        RECT docked;
        int monitor;
    };
    const Case cases[] = {
        {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON, 0, {100, 100, 500, 400}, 1},
        // three quarters of it on the second monitor
        {"F11", WM_KEYDOWN, VK_F11, 1, {second.left - 100, 50, second.left + 300, 350}, 2},
        {"Alt+Enter",
         WM_SYSKEYDOWN,
         VK_RETURN,
         (KF_ALTDOWN << 16) | 1,
         {first.right - 300, 200, first.right + 100, 500},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ShowDockedAt(c.docked);
        Session.notifications.clear();
        PostMessageA(Session.engine, c.message, c.wParam, c.lParam);
        EXPECT_TRUE(WaitForPlacement(FullScreenOn(c.monitor)))
            << PlacementOf(Session.engine) << ", monitor " << c.monitor << " is " << FullScreenOn(c.monitor);
        PostMessageA(Session.engine, c.message, c.wParam, c.lParam);
        EXPECT_TRUE(WaitForPlacement(Docked(c.docked))) << PlacementOf(Session.engine);
        EXPECT_TRUE(Session.notifications.empty());
    }
    ShowWindow(Session.engine, SW_HIDE);
}

// Escape leaves full screen first, and only then the visual.
TEST_F(EngineProcess, EscapeLeavesFullScreenBeforeTheVisual)
{
    const RECT docked = {100, 100, 500, 400};
    ShowDockedAt(docked);
    Session.notifications.clear();
    PressF11();
    ASSERT_TRUE(WaitForPlacement(FullScreenOn(1)));
    PostMessageA(Session.engine, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(WaitForPlacement(Docked(docked))) << PlacementOf(Session.engine);
    EXPECT_TRUE(Session.notifications.empty());
    PostMessageA(Session.engine, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(PumpUntil([] { return !Session.notifications.empty(); }));
    EXPECT_EQ(Session.notifications, std::vector<WPARAM>{ENGINE_NOTIFY_VISUAL_OFF});
    ShowWindow(Session.engine, SW_HIDE);
}

// The first shown window behind this one in the Z order, 0 for none.
static HWND ShownBehind(HWND window)
{
    HWND next = GetWindow(window, GW_HWNDNEXT);
    while (next && !IsWindowVisible(next))
        next = GetWindow(next, GW_HWNDNEXT);
    return next;
}

// The controller keeps docking its window while it is full screen (it
// knows nothing of it): the moves, sizes and re-orders are kept, the window
// stays, and leaving carries out the last of them.
TEST_F(EngineProcess, DockingWhileFullScreenIsCarriedOutOnLeaving)
{
    const RECT docked = {100, 100, 500, 400};
    ShowDockedAt(docked);
    HWND before = CreateWindowExA(0, "ENGINETESTCONTROLLER", "before", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, 0,
                                  0, GetModuleHandleA(0), 0);
    ASSERT_TRUE(before);
    PressF11();
    ASSERT_TRUE(WaitForPlacement(FullScreenOn(1)));
    // as the controller docks: behind a window, then moved and sized
    const UINT behind = SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOACTIVATE;
    SetWindowPos(Session.engine, before, 0, 0, 0, 0, behind);
    MoveWindow(Session.engine, 150, 120, 400, 300, FALSE);
    MoveWindow(Session.engine, 210, 140, 500, 350, FALSE);
    EXPECT_EQ(PlacementOf(Session.engine), FullScreenOn(1)) << "the window stays over the monitor";
    PressF11();
    // leaving places the window first and orders it then: both are waited for
    const Placement lastDocking = Docked({210, 140, 710, 490});
    PumpUntil(
        [&] { return PlacementOf(Session.engine) == lastDocking && ShownBehind(before) == Session.engine; });
    EXPECT_EQ(PlacementOf(Session.engine), lastDocking);
    EXPECT_EQ(ShownBehind(before), Session.engine) << "behind the window it was ordered behind";
    ShowWindow(Session.engine, SW_HIDE);
    DestroyWindow(before);
}

// Waits until no frame has been drawn for a second; false when the engine
// keeps drawing.
static bool WaitUntilFramesStop(DWORD boundMs)
{
    LONG_PTR last = FramesRendered();
    DWORD since = GetTickCount();
    return PumpUntil(
        [&last, &since] {
            LONG_PTR now = FramesRendered();
            if (now != last) {
                last = now;
                since = GetTickCount();
            }
            return GetTickCount() - since >= 1000;
        },
        boundMs);
}

// Full screen, the commands work as docked: a piece plays and is drawn, a
// plug-in is switched, STOP stops the drawing; and a piece that ends leaves
// full screen before the controller hears of it, so that the controller
// finds its window where it left it.
TEST_F(EngineProcess, CommandsWorkFullScreenAndTheEndOfAPieceLeavesItFirst)
{
    std::string tone = EngineWorkPath("full-screen-tone.wav"), shortPiece = EngineWorkPath("short.wav");
    const double amplitude[1] = {0.5};
    // the tone plays on through both waits for frames at their bounds
    const double toneSeconds = 2.0 * MONITOR_FRAMES_BOUND_MS / 1000;
    ASSERT_TRUE(WriteSineWave(tone, 22050, 1, amplitude, BandFrequency(40, 22050), toneSeconds));
    ASSERT_TRUE(WriteSineWave(shortPiece, 22050, 1, amplitude, BandFrequency(40, 22050), 0.5));
    const RECT docked = {100, 100, 500, 400};
    ShowDockedAt(docked);
    PressF11();
    ASSERT_TRUE(WaitForPlacement(FullScreenOn(1)));
    ASSERT_TRUE(PlayAndWait(tone));
    LONG_PTR frames = FramesRendered();
    EXPECT_TRUE(PumpUntil([frames] { return FramesRendered() >= frames + 2; }, MONITOR_FRAMES_BOUND_MS))
        << "drawn full screen";
    LONG switches = Diagnostic(ENGINE_EXTRA_SWITCHES);
    ASSERT_TRUE(SendCommand("PLUGIN," + PluginPath()));
    EXPECT_TRUE(WaitForSwitches(switches + 1, MONITOR_FRAMES_BOUND_MS));
    EXPECT_EQ(Diagnostic(ENGINE_EXTRA_PLUGIN), 1);
    ASSERT_TRUE(StopAndWait());
    // the frame under way and the silent picture take a while at this size
    EXPECT_TRUE(WaitUntilFramesStop(MONITOR_FRAMES_BOUND_MS)) << "full screen and stopped";
    EXPECT_EQ(PlacementOf(Session.engine), FullScreenOn(1));

    Session.notifications.clear();
    Session.placesAtNotification.clear();
    ASSERT_TRUE(SendCommand("PLAY," + shortPiece));
    ASSERT_TRUE(PumpUntil([] { return !Session.notifications.empty(); }, 30000));
    EXPECT_EQ(Session.notifications, std::vector<WPARAM>{ENGINE_NOTIFY_VISUAL_OFF});
    EXPECT_EQ(Session.placesAtNotification[0], Docked(docked)) << "as the controller heard of the end";
    ShowWindow(Session.engine, SW_HIDE);
}

// A controller minimised or hidden while the visual is full screen ends it.
TEST_F(EngineProcess, MinimisedOrHiddenControllerEndsFullScreen)
{
    const RECT docked = {100, 100, 500, 400};
    for (int how : {SW_HIDE, SW_MINIMIZE}) {
        SCOPED_TRACE(how == SW_HIDE ? "hidden" : "minimised");
        ShowDockedAt(docked);
        PressF11();
        ASSERT_TRUE(WaitForPlacement(FullScreenOn(1)));
        ShowWindow(Session.controller, how);
        EXPECT_TRUE(WaitForPlacement(Docked(docked))) << PlacementOf(Session.engine);
    }
    ShowWindow(Session.engine, SW_HIDE);
    ShowWindow(Session.controller, SW_RESTORE);
}

// The pointer as the window in front shows it, which full screen makes the
// engine: 1 shown, 0 hidden, -1 when the engine is not in front.
static int EnginePointerShown()
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    if (GetForegroundWindow() != Session.engine || !GetCursorInfo(&info)) return -1;
    return info.hCursor != NULL;
}

// Full screen, a pointer that stays still over the visual for 2 s hides,
// and shows again as soon as it moves.
TEST_F(EngineProcess, StillPointerHidesFullScreen)
{
    const RECT docked = {100, 100, 500, 400};
    ShowDockedAt(docked);
    const RECT m = MonitorRects()[0];
    SetCursorPos((m.left + m.right) / 2, (m.top + m.bottom) / 2);
    DWORD start = GetTickCount();
    PressF11();
    ASSERT_TRUE(WaitForPlacement(FullScreenOn(1)));
    EXPECT_TRUE(PumpUntil([] { return EnginePointerShown() == 0; })) << "hidden";
    EXPECT_GE(GetTickCount() - start, POINTER_STILL_MS) << "hidden before the pointer was still for 2 s";
    SetCursorPos((m.left + m.right) / 2 + 20, (m.top + m.bottom) / 2 + 20);
    EXPECT_TRUE(PumpUntil([] { return EnginePointerShown() == 1; })) << "shown again once moved";
    PressF11();
    EXPECT_TRUE(WaitForPlacement(Docked(docked)));
    ShowWindow(Session.engine, SW_HIDE);
}

static DWORD WINAPI SendDestroy(void *)
{
    // "DESTROY" destroys the window inside the send, so the send may fail
    SendCommand("DESTROY");
    return 0;
}

// "DESTROY" ends the engine, also when its controller's thread answers no
// messages meanwhile (busy, or waiting for the engine to end, as this one
// does). Shown, the engine brings its controller in front of it; it once
// waited for the controller's thread to do so, missed the end of its
// message loop and lived on.
TEST_F(EngineProcess, DestroyEndsTheEngine)
{
    char parent[64];
    snprintf(parent, sizeof parent, "PARENT, %u, 1010", (unsigned)(UINT_PTR)Session.controller);
    ASSERT_TRUE(SendCommand(parent));
    ShowWindow(Session.controller, SW_SHOWNOACTIVATE);
    ShowWindow(Session.engine, SW_HIDE);
    PumpUntil([] { return !IsWindowVisible(Session.engine); });
    ShowWindow(Session.engine, SW_SHOWNOACTIVATE);
    // from here on this thread answers nothing until the engine has ended
    Sleep(500);
    HANDLE sender = CreateThread(0, 0, SendDestroy, 0, 0, 0);
    ASSERT_NE(sender, nullptr);
    DWORD ended = WaitForSingleObject(Session.process.hProcess, 30000);
    PumpUntil([sender] { return WaitForSingleObject(sender, 0) == WAIT_OBJECT_0; });
    CloseHandle(sender);
    ASSERT_EQ(ended, (DWORD)WAIT_OBJECT_0) << "the engine lived on after \"DESTROY\"";
    DWORD code = 1;
    GetExitCodeProcess(Session.process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(Session.engine));
}
