// What the bench's sound device heard from engines side by side (the landed
// one and this one): gaps and slips in a counting piece over runs of a
// given length, drawn at 800 x 600 while two busy loops load both cores and
// hidden under the same loops; and how far the frame that shows a burst of
// sound lies from the moment the device plays it, with the device and with
// the clock (no device). Prints figures; asserts nothing.
//   sound_bench SOUND_FOLDER RUNS SECONDS FOLDER...
// SOUND_FOLDER holds counter.wav and clicks.wav (make_sound_fixtures.py);
// each FOLDER is a staged program folder.
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "engine_process.h"
#include "heard_sound.h"

static const DWORD BOUND_MS = 30000;
static const int BUSY_LOOPS = 2;
static const int VISUAL_WIDTH = 800, VISUAL_HEIGHT = 600;
static const double BURST_SECONDS = 1.0, FIRST_BURST_SECONDS = 1.0; // clicks.wav
static const LONG SHOWN_LEVEL = 4000;                               // a frame shows a burst

static volatile LONG Busy;

static DWORD WINAPI BusyLoop(void *)
{
    volatile unsigned long long n = 0;
    while (Busy)
        ++n;
    return 0;
}

static void Show(const EngineProcess &e)
{
    SetWindowPos(e.window, HWND_TOP, 0, 0, VISUAL_WIDTH, VISUAL_HEIGHT, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

struct DropoutFigures {
    int runs = 0, faultyRuns = 0, gaps = 0, slips = 0;
    double silentMs = 0, longestMs = 0;
};

// One run: the counting piece for `seconds` under the busy loops.
static void DropoutRun(const std::string &folder, const std::string &sound, int seconds, int shown,
                       DropoutFigures &f)
{
    EngineProcess e;
    if (!StartEngineIn(folder, e, folder + "\\VumoPlugin\\Vortiq.dll", BOUND_MS)) return;
    if (shown) Show(e);
    std::string heard = HeardFolder();
    Busy = 1;
    HANDLE loops[BUSY_LOOPS];
    for (HANDLE &h : loops)
        h = CreateThread(0, 0, BusyLoop, 0, 0, 0);
    uint64_t from = HeardFrames(heard);
    SendEngineText(e, "PLAY," + sound + "\\counter.wav", BOUND_MS);
    Sleep(seconds * 1000);
    DeviceTimeline t = {};
    ReadDeviceTimeline(heard, t);
    int64_t stop = DeviceFrameAt(t, CounterNow());
    SendEngineText(e, "STOP", BOUND_MS);
    Busy = 0;
    WaitForMultipleObjects(BUSY_LOOPS, loops, TRUE, INFINITE);
    for (HANDLE h : loops)
        CloseHandle(h);
    EndEngineProcess(e, BOUND_MS);
    WaitHeard(heard, (uint64_t)stop);
    // up to the stop: what follows is the fade
    std::vector<int16_t> samples = ReadHeard(heard, from, (uint64_t)stop - from - DEVICE_RATE / 10);
    std::vector<CountingFault> faults = CountingFaults(samples);
    ++f.runs;
    f.faultyRuns += !faults.empty();
    for (const CountingFault &c : faults) {
        if (c.by == 0) {
            ++f.gaps;
            double ms = c.frames * 1000.0 / DEVICE_RATE;
            f.silentMs += ms;
            f.longestMs = std::max(f.longestMs, ms);
        } else {
            ++f.slips;
        }
    }
}

struct SyncFigures {
    std::vector<double> distances; // ms, frame shown minus burst heard
    double framePeriodMs = 0;
};

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

static double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[(size_t)(q * (v.size() - 1) + 0.5)];
}

// The bench's sound server ended or started again (no device: the engine
// plays by its clock).
static int SoundServer(const char *command)
{
    return RunUnix(std::string(SCRIPTS_DIR) + "/sound-server.sh " + command + " '" + UnixPath(HeardFolder()) +
                   "' >/dev/null");
}

// The clicks shown: the moment (counter) of each frame whose level first
// rises for a burst, against the burst's moment at the device, or with no
// device against the moment the engine's clock reaches it (PLAY answered
// and the piece's first frame heard at once).
static void SyncRun(const std::string &folder, const std::string &sound, int device, int seconds,
                    SyncFigures &f)
{
    EngineProcess e;
    if (!device) SoundServer("stop");
    int started = StartEngineIn(folder, e, folder + "\\VumoPlugin\\Vortiq.dll", BOUND_MS);
    if (!device) SoundServer("start");
    if (!started) return;
    Show(e);
    Sleep(500);
    std::string heard = HeardFolder();
    uint64_t from = HeardFrames(heard);
    int64_t played = CounterNow();
    SendEngineText(e, "PLAY," + sound + "\\clicks.wav", BOUND_MS);
    std::vector<int64_t> shown; // moments a frame first showed a burst
    LONG_PTR frames = GetWindowLongPtrA(e.window, GWLP_USERDATA);
    int64_t watchStart = CounterNow(), end = watchStart;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    int loud = 0;
    while ((end = CounterNow()) - watchStart < (int64_t)seconds * frequency.QuadPart) {
        int now = GetWindowLongA(e.window, ENGINE_EXTRA_LEVEL) > SHOWN_LEVEL;
        if (now && !loud) shown.push_back(CounterNow());
        loud = now;
        Sleep(1);
    }
    f.framePeriodMs = 1000.0 * (end - watchStart) / frequency.QuadPart /
                      std::max<LONG_PTR>(1, GetWindowLongPtrA(e.window, GWLP_USERDATA) - frames);
    SendEngineText(e, "STOP", BOUND_MS);
    EndEngineProcess(e, BOUND_MS);
    // the bursts' moments
    std::vector<int64_t> bursts;
    if (device) {
        DeviceTimeline t = {};
        ReadDeviceTimeline(heard, t);
        uint64_t until = (uint64_t)DeviceFrameAt(t, end);
        WaitHeard(heard, until);
        std::vector<int16_t> samples = ReadHeard(heard, from, until - from);
        size_t first = FirstSound(samples);
        for (double s = 0; first + s * DEVICE_RATE < until - from; s += BURST_SECONDS)
            bursts.push_back(DeviceCounterAt(t, (int64_t)(from + first + (size_t)(s * DEVICE_RATE))));
    } else {
        for (double s = FIRST_BURST_SECONDS; s < seconds; s += BURST_SECONDS)
            bursts.push_back(played + (int64_t)(s * frequency.QuadPart));
    }
    // each burst against the first frame that showed it (within half the
    // time between bursts)
    for (int64_t b : bursts)
        for (int64_t s : shown)
            if (s > b - frequency.QuadPart / 2 && s < b + frequency.QuadPart / 2) {
                f.distances.push_back(1000.0 * (s - b) / frequency.QuadPart);
                break;
            }
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        printf("usage: sound_bench SOUND_FOLDER RUNS SECONDS FOLDER...\n");
        return 1;
    }
    std::string sound = argv[1];
    int runs = atoi(argv[2]), seconds = atoi(argv[3]);
    std::vector<std::string> folders(argv + 4, argv + argc);
    if (HeardFolder().empty()) {
        printf("the bench has no sound device\n");
        return 1;
    }
    std::vector<DropoutFigures> shown(folders.size()), hidden(folders.size());
    // engines and conditions in turn, so that a busier moment of the machine
    // does not fall on one of them alone
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < folders.size(); ++k) {
            DropoutRun(folders[k], sound, seconds, 1, shown[k]);
            DropoutRun(folders[k], sound, seconds, 0, hidden[k]);
        }
    std::vector<SyncFigures> withDevice(folders.size()), byClock(folders.size());
    for (size_t k = 0; k < folders.size(); ++k) {
        SyncRun(folders[k], sound, 1, 12, withDevice[k]);
        SyncRun(folders[k], sound, 0, 12, byClock[k]);
    }

    printf(
        "what the device heard of a counting piece: %d runs of %d s per engine and condition, under %d busy "
        "loops\n",
        runs, seconds, BUSY_LOOPS);
    printf("%-44s", "");
    for (size_t k = 0; k < folders.size(); ++k)
        printf(" %12s", k + 1 == folders.size() ? "this build" : ("engine " + std::to_string(k + 1)).c_str());
    printf("\n");
    struct Row {
        const char *name;
        double (*value)(const DropoutFigures &);
    };
    static const Row rows[] = {
        {"runs", [](const DropoutFigures &f) { return (double)f.runs; }},
        {"runs with a gap or slip", [](const DropoutFigures &f) { return (double)f.faultyRuns; }},
        {"gaps (silence inserted)", [](const DropoutFigures &f) { return (double)f.gaps; }},
        {"slips (frames lost or repeated)", [](const DropoutFigures &f) { return (double)f.slips; }},
        {"silence inserted, total (ms)", [](const DropoutFigures &f) { return f.silentMs; }},
        {"longest gap (ms)", [](const DropoutFigures &f) { return f.longestMs; }},
    };
    const char *conditions[2] = {"shown 800 x 600", "hidden"};
    for (int c = 0; c < 2; ++c)
        for (const Row &row : rows) {
            printf("%-16s %-27s", conditions[c], row.name);
            for (size_t k = 0; k < folders.size(); ++k)
                printf(" %12.1f", row.value(c == 0 ? shown[k] : hidden[k]));
            printf("\n");
        }

    printf("\nframe shown minus burst heard (ms) at 800 x 600, no load; with the device, its own timeline; "
           "by the "
           "clock, from PLAY\n");
    struct SyncRow {
        const char *name;
        double (*value)(const SyncFigures &);
    };
    static const SyncRow syncRows[] = {
        {"bursts seen", [](const SyncFigures &f) { return (double)f.distances.size(); }},
        {"distance, minimum", [](const SyncFigures &f) { return Quantile(f.distances, 0); }},
        {"distance, MEDIAN", [](const SyncFigures &f) { return Median(f.distances); }},
        {"distance, maximum", [](const SyncFigures &f) { return Quantile(f.distances, 1); }},
        {"frame period (ms)", [](const SyncFigures &f) { return f.framePeriodMs; }},
    };
    const char *paths[2] = {"device", "clock"};
    for (int c = 0; c < 2; ++c)
        for (const SyncRow &row : syncRows) {
            printf("%-16s %-27s", paths[c], row.name);
            for (size_t k = 0; k < folders.size(); ++k)
                printf(" %12.1f", row.value(c == 0 ? withDevice[k] : byClock[k]));
            printf("\n");
        }
    return 0;
}
