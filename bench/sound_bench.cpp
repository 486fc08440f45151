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
#include "visual_sync.h"

static const DWORD BOUND_MS = 30000;
static const int BUSY_LOOPS = 2;
static const int VISUAL_WIDTH = 800, VISUAL_HEIGHT = 600;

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

// A gap heard, and when (the sound server's clock), to be put beside the
// machine's own stalls.
struct HeardGap {
    size_t engine;
    int shown, run;
    double ms;
    int64_t mono;
};

static std::vector<HeardGap> Gaps;

// One run: the counting piece for `seconds` under the busy loops.
static void DropoutRun(const std::string &folder, const std::string &sound, int seconds, int shown,
                       DropoutFigures &f, size_t engine)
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
    size_t first = FirstSound(samples);
    ++f.runs;
    f.faultyRuns += !faults.empty();
    for (const CountingFault &c : faults) {
        if (c.by == 0) {
            ++f.gaps;
            double ms = c.frames * 1000.0 / DEVICE_RATE;
            f.silentMs += ms;
            f.longestMs = std::max(f.longestMs, ms);
            Gaps.push_back({engine, shown, f.runs, ms, DeviceMonoAt(t, (int64_t)(from + first + c.at))});
        } else {
            ++f.slips;
        }
    }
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

// The clicks shown at 800 x 600 (visual_sync.h), with the device or by the
// engine's clock (the bench's sound server ended meanwhile: a device that
// comes back is used for the next piece).
static void SyncRun(const std::string &folder, const std::string &sound, int device, int seconds,
                    SyncFigures &f)
{
    EngineProcess e;
    if (device) f.leadMs = DevicePositionLeadMs(HeardFolder(), &f.startMs);
    if (!device) SoundServer("stop");
    if (StartEngineIn(folder, e, folder + "\\VumoPlugin\\Vortiq.dll", BOUND_MS)) {
        Show(e);
        Sleep(500);
        WatchBursts(e, sound + "\\clicks.wav", HeardFolder(), device, seconds, f);
        EndEngineProcess(e, BOUND_MS);
    }
    if (!device) SoundServer("start");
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
            DropoutRun(folders[k], sound, seconds, 1, shown[k], k);
            DropoutRun(folders[k], sound, seconds, 0, hidden[k], k);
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
    printf("%-49s", "");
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
            printf("%-16s %-32s", conditions[c], row.name);
            for (size_t k = 0; k < folders.size(); ++k)
                printf(" %12.1f", row.value(c == 0 ? shown[k] : hidden[k]));
            printf("\n");
        }

    if (!Gaps.empty()) {
        printf("\neach gap beside the machine's longest stall from half a second before it to a tenth after "
               "(scripts/stall-watcher.py)\n");
        printf("%-12s %-16s %4s %9s %10s %12s %10s\n", "engine", "condition", "run", "gap (ms)", "stall (ms)",
               "began before", "steal (ms)");
    }
    for (const HeardGap &g : Gaps) {
        MachineStall m = LongestStallNear(HeardFolder(), g.mono);
        printf("%-12s %-16s %4d %9.1f %10.1f %12.1f %10.0f\n",
               g.engine + 1 == folders.size() ? "this build"
                                              : ("engine " + std::to_string(g.engine + 1)).c_str(),
               conditions[g.shown ? 0 : 1], g.run, g.ms, m.ms, m.beforeMs, m.stealMs);
    }

    printf("\nthe first frame showing a burst minus the burst heard (ms) at 800 x 600, no load; with the "
           "device, when its sink plays it; by the clock, from the piece's start\n");
    struct SyncRow {
        const char *name;
        double (*value)(const SyncFigures &);
    };
    static const SyncRow syncRows[] = {
        {"bursts seen", [](const SyncFigures &f) { return (double)f.distances.size(); }},
        {"distance, minimum", [](const SyncFigures &f) { return Quantile(f.distances, 0); }},
        {"distance, MEDIAN", [](const SyncFigures &f) { return SyncMedian(f.distances); }},
        {"distance, maximum", [](const SyncFigures &f) { return Quantile(f.distances, 1); }},
        {"frame period, MEDIAN (ms)", [](const SyncFigures &f) { return SyncMedian(f.periods); }},
        {"position ahead of sound (ms)", [](const SyncFigures &f) { return f.leadMs; }},
        {"device's start (ms)", [](const SyncFigures &f) { return f.startMs; }},
        {"distance / frame period",
         [](const SyncFigures &f) { return SyncMedian(f.distances) / SyncMedian(f.periods); }},
    };
    const char *paths[2] = {"device", "clock"};
    for (int c = 0; c < 2; ++c)
        for (const SyncRow &row : syncRows) {
            printf("%-16s %-32s", paths[c], row.name);
            for (size_t k = 0; k < folders.size(); ++k)
                printf(" %12.2f", row.value(c == 0 ? withDevice[k] : byClock[k]));
            printf("\n");
        }
    return 0;
}
