// What a person hears: the real Orvane.exe plays through the bench's sound
// device (a PulseAudio daemon of the bench's own, scripts/sound-server.sh),
// and what the device played is compared with what Debian's reference
// decoders make of the same pieces. The device failing (none, one that will
// not open, one whose server ends while it plays) leaves the engine playing
// by its clock. Pieces and references: make_sound_fixtures.py.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include <algorithm>
#include "bench_emulated.h"
#include "engine_process.h"
#include "heard_sound.h"
#include "stage.h"
#include "unix_command.h"
#include "visual_sync.h"

static const DWORD BOUND_MS = 30000; // waits for what must come
static const DWORD PLAY_MS = 21000;  // the stretch each piece is heard for: over 20 s
static const double MIN_CORRELATION = 0.999;
static const uint32_t STOP_FRAMES = DEVICE_RATE / 20;  // STOP silences within 50 ms
static const uint32_t STEP_FRAMES = DEVICE_RATE / 100; // the stretches whose largest step is compared
static const uint32_t WINDOW_FRAMES = DEVICE_RATE / 2; // the stretches each correlated on their own
// How far a piece's sound may begin before or after the reference's first
// sample: two resamplers' filters differ by a frame or two.
static const long START_FRAMES = 2;
// lame's MP3 as the system's codec decodes it begins 1419 frames before
// mpg123's decoding of it: the codec plays the encoder's info frame (1152
// frames of silence) that mpg123 knows and skips, and starts the decoder's
// overlap 267 frames earlier.
static const long MP3_LEAD_IN_FRAMES = 1419;
static const double SYNC_SECONDS = 8;                 // clicks.wav watched: seven bursts
static const int SYNC_WIDTH = 320, SYNC_HEIGHT = 240; // the visual's size while its step is measured

static std::string WorkPath(const std::string &name)
{
    std::string p = std::string(TEST_WORK_DIR) + "\\sound\\" + name;
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

template <class Done> static bool WaitFor(Done done, DWORD boundMs = BOUND_MS)
{
    for (DWORD start = GetTickCount(); !done(); Sleep(5))
        if (GetTickCount() - start > boundMs) return false;
    return true;
}

static LONG Diagnostic(const EngineProcess &e, int offset)
{
    return GetWindowLongA(e.window, offset);
}

// Plays a file and waits until it has begun to play.
static bool Play(const EngineProcess &e, const std::string &path)
{
    LONG started = Diagnostic(e, ENGINE_EXTRA_STARTED);
    return SendEngineText(e, "PLAY," + path, BOUND_MS) &&
           WaitFor([&] { return Diagnostic(e, ENGINE_EXTRA_STARTED) > started; });
}

static std::string PluginPath()
{
    return StagePath("VumoPlugin\\Vortiq.dll");
}

// What the device played of one piece: from the device frame `from` until
// half a second after the frame played when "STOP" was sent.
struct HeardPiece {
    std::vector<int16_t> heard;
    uint64_t from;
    int64_t stopFrame; // the device frame playing when "STOP" went out, from `from`
};

static bool PlayAndHear(const EngineProcess &e, const std::string &folder, const std::string &path, DWORD ms,
                        HeardPiece &p)
{
    p.from = HeardFrames(folder);
    if (!Play(e, path)) return false;
    Sleep(ms);
    int64_t stopAt = CounterNow();
    if (!SendEngineText(e, "STOP", BOUND_MS)) return false;
    DeviceTimeline t = {};
    if (!ReadDeviceTimeline(folder, t)) return false;
    p.stopFrame = DeviceFrameAt(t, stopAt) - (int64_t)p.from;
    uint64_t until = p.from + p.stopFrame + DEVICE_RATE / 2;
    if (!WaitHeard(folder, until)) return false;
    p.heard = ReadHeard(folder, p.from, until - p.from);
    return true;
}

// The largest step between neighbouring samples of one channel over
// frames [first, first + frames) and into the frame after them.
static int LargestStep(const std::vector<int16_t> &s, size_t first, size_t frames)
{
    int largest = 0;
    for (size_t f = first; f < first + frames && (f + 1) * DEVICE_CHANNELS < s.size(); ++f)
        for (int c = 0; c < DEVICE_CHANNELS; ++c) {
            int step = abs(s[(f + 1) * DEVICE_CHANNELS + c] - s[f * DEVICE_CHANNELS + c]);
            largest = step > largest ? step : largest;
        }
    return largest;
}

// What the piece itself has: the largest step of 99 in 100 of its 10 ms
// stretches from `first` on.
static int UsualLargestStep(const std::vector<int16_t> &s, size_t first, size_t frames)
{
    std::vector<int> steps;
    for (size_t f = first; f + STEP_FRAMES <= first + frames; f += STEP_FRAMES)
        steps.push_back(LargestStep(s, f, STEP_FRAMES - 1));
    if (steps.empty()) return 0;
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() * 99 / 100];
}

// The first half-second from `first` on whose own correlation falls below
// the bound, for a failure's message: where it lies and how far off the
// sound is there.
static std::string FirstBadWindow(const std::vector<int16_t> &heard, size_t aligned,
                                  const std::vector<int16_t> &reference, size_t refFirst, size_t frames)
{
    for (size_t at = 0; at + WINDOW_FRAMES <= frames; at += WINDOW_FRAMES) {
        double c = Correlation(&heard[(aligned + at) * DEVICE_CHANNELS],
                               &reference[(refFirst + at) * DEVICE_CHANNELS], WINDOW_FRAMES);
        if (c >= MIN_CORRELATION) continue;
        double best = 0;
        long shift = BestShift(heard, aligned + at, reference, refFirst + at, WINDOW_FRAMES, 2400, &best);
        char text[160];
        snprintf(text, sizeof text, "from %.1f s: correlation %.6f, best %.6f %ld frames off",
                 (double)at / DEVICE_RATE, c, best, shift);
        return text;
    }
    return "every half second correlates";
}

class SoundDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (BenchEmulated()) GTEST_SKIP() << "an emulated bench cannot feed a real-time device without gaps";
        folder = HeardFolder();
        ASSERT_FALSE(folder.empty()) << "the bench has no sound device (BENCH_SOUND)";
        ASSERT_TRUE(StartEngineProcess(engine, PluginPath(), BOUND_MS)) << "the engine did not start";
    }
    void TearDown() override { EndEngineProcess(engine, BOUND_MS); }
    std::string folder;
    EngineProcess engine = {};
};

// Each piece, from its first sample on, is what the format's reference
// decoder makes of it: aligned at its start, the two correlate over more
// than 20 s, the piece is still aligned at 20 s, its first frames are heard,
// and "STOP" silences the device within 50 ms.
TEST_F(SoundDevice, PiecesSoundAsTheirReferenceDecodersHaveThem)
{
    struct Case {
        const char *file;
        long leadIn; // frames the sound begins before the reference's first sample
    };
    const Case cases[] = {{"piece.it", 0},       {"piece.s3m", 0},     {"piece.mod", 0},
                          {"melody.xm", 0},      {"piece.ogg", 0},     {"piece.mp3", MP3_LEAD_IN_FRAMES},
                          {"mono-22050.wav", 0}, {"eight-bit.wav", 0}, {"rate-48000.wav", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<int16_t> reference = ReadRawSound(WorkPath(std::string(c.file) + ".ref.raw"));
        ASSERT_FALSE(reference.empty());
        HeardPiece p;
        ASSERT_TRUE(PlayAndHear(engine, folder, WorkPath(c.file), PLAY_MS, p));
        size_t heardFirst = FirstSound(p.heard), refFirst = FirstSound(reference);
        ASSERT_LT(heardFirst, p.heard.size() / DEVICE_CHANNELS) << "nothing was heard";
        // aligned over half a second a little into the piece (its first
        // frames may be near silence)
        double atStart = 0;
        const size_t probe = DEVICE_RATE / 10;
        long shift = BestShift(p.heard, heardFirst + probe, reference, refFirst + probe, DEVICE_RATE / 2,
                               2400, &atStart);
        EXPECT_NEAR(shift, c.leadIn, START_FRAMES)
            << "frames the sound began before the piece's first sample";
        ASSERT_GE((long)heardFirst + shift, 0) << "the piece began before the device's first sound";
        size_t aligned = heardFirst + shift;
        // the piece's first 10 ms are heard from its first sample on (the
        // MP3's first frame aside: its decoders' overlaps start differently)
        if (!c.leadIn) {
            EXPECT_GE(Correlation(&p.heard[aligned * DEVICE_CHANNELS], &reference[refFirst * DEVICE_CHANNELS],
                                  DEVICE_RATE / 100),
                      0.99)
                << "the piece's first 10 ms";
        }
        // the whole heard stretch up to the stop
        size_t frames = p.stopFrame > (int64_t)aligned ? (size_t)(p.stopFrame - (int64_t)aligned) : 0;
        if (frames > reference.size() / DEVICE_CHANNELS - refFirst)
            frames = reference.size() / DEVICE_CHANNELS - refFirst;
        ASSERT_GT(frames, (size_t)DEVICE_RATE * 20) << "less than 20 s was heard";
        double delay = 0,
               whole = FractionalCorrelation(&p.heard[aligned * DEVICE_CHANNELS],
                                             &reference[refFirst * DEVICE_CHANNELS], frames, &delay);
        EXPECT_GE(whole, MIN_CORRELATION) << "over " << frames << " frames; "
                                          << FirstBadWindow(p.heard, aligned, reference, refFirst, frames);
        // half a second at 20 s lies where it should, to the frame
        double later = 0, laterDelay = 0;
        size_t at = 20 * DEVICE_RATE - WINDOW_FRAMES;
        long drift = BestShift(p.heard, aligned + at, reference, refFirst + at, WINDOW_FRAMES, 400, &later);
        EXPECT_EQ(drift, 0) << "frames gained or lost over 20 s";
        later =
            FractionalCorrelation(&p.heard[(aligned + at) * DEVICE_CHANNELS],
                                  &reference[(refFirst + at) * DEVICE_CHANNELS], WINDOW_FRAMES, &laterDelay);
        EXPECT_GE(later, MIN_CORRELATION);
        printf("%-16s correlation %.6f over %.1f s (the reference %.1f frames later), at 20 s %ld frames off "
               "(%.6f), sound began %ld frames before the piece's first sample\n",
               c.file, whole, (double)frames / DEVICE_RATE, delay, drift, later, shift);
        // "STOP": silence within 50 ms of the device's frame when it went
        // out. How it ends is a figure: the largest step of its last 10 ms,
        // into the silence, against the piece's own (a cut at full level
        // steps further). The sound server holds some 70 ms that no volume
        // of the device reaches and 110 ms that no data of ours reaches, so
        // a fade cannot end within the 50 ms; see the engine's CloseDevice.
        size_t last = LastSound(p.heard);
        EXPECT_LE((int64_t)last - p.stopFrame, (int64_t)STOP_FRAMES)
            << "sound went on " << ((int64_t)last - p.stopFrame) * 1000 / (int64_t)DEVICE_RATE
            << " ms after STOP";
        int endStep = LargestStep(p.heard, last > STEP_FRAMES ? last - STEP_FRAMES : 0, STEP_FRAMES);
        int usualStep = UsualLargestStep(p.heard, aligned, frames);
        printf("%-16s sound ended %.1f ms after STOP, largest step of its last 10 ms %d, the piece's %d\n",
               c.file, ((int64_t)last - p.stopFrame) * 1000.0 / DEVICE_RATE, endStep, usualStep);
    }
}

// Every frame of a counting piece reaches the device once, in order, with
// nothing between (no gap, no slip); the dropout benchmark does the same at
// length and under load (bench/sound_bench.cpp, scripts/bench.sh --sound).
TEST_F(SoundDevice, NoGapsInAShortPlay)
{
    HeardPiece p;
    ASSERT_TRUE(PlayAndHear(engine, folder, WorkPath("counter.wav"), 8000, p));
    size_t played = 0;
    std::vector<CountingFault> faults = CountingFaults(p.heard, &played);
    EXPECT_GT(played, (size_t)DEVICE_RATE * 7) << "frames heard: " << played;
    // each fault beside the machine's own longest stall around it
    DeviceTimeline t = {};
    ReadDeviceTimeline(folder, t);
    size_t first = FirstSound(p.heard);
    std::string list;
    for (const CountingFault &f : faults) {
        MachineStall m = LongestStallNear(folder, DeviceMonoAt(t, (int64_t)(p.from + first + f.at)));
        list += "\n  at " + std::to_string(f.at * 1000 / DEVICE_RATE) + " ms: " + std::to_string(f.frames) +
                " frames between, the count moved by " + std::to_string(f.by) + "; the machine stood still " +
                std::to_string((int)m.ms) + " ms from " + std::to_string((int)m.beforeMs) + " ms before";
    }
    EXPECT_TRUE(faults.empty()) << "gaps or slips:" << list;
}

// The visual in step with what is heard: the first frame that shows a burst
// of clicks.wav appears within one frame period of the moment the burst is
// heard (when the device's sink plays it, all of its latency included; or
// the engine's clock without a device). With the device it may come earlier
// by the device's start, which the engine cannot see: it takes the device
// to play from the moment it sets it going.
static void ExpectInStep(const SyncFigures &f, const char *path)
{
    ASSERT_GE(f.distances.size(), (size_t)5)
        << "bursts shown; the piece began: " << f.started << ", frames seen: " << f.frames;
    double distance = SyncMedian(f.distances), period = SyncMedian(f.periods);
    EXPECT_LE(distance, period) << "a burst shown " << distance << " ms after it was heard";
    EXPECT_GE(distance, -(period + f.startMs))
        << "a burst shown " << -distance << " ms before it was heard (the device's start " << f.startMs
        << " ms)";
    printf("%s: the first frame showing a burst %.1f ms after it was heard (median of %u), frame period %.1f "
           "ms, the device's position %.1f ms ahead of its sound, its start %.1f ms\n",
           path, distance, (unsigned)f.distances.size(), period, f.leadMs, f.startMs);
}

static void ShowForSync(const EngineProcess &e)
{
    SetWindowPos(e.window, HWND_TOP, 0, 0, SYNC_WIDTH, SYNC_HEIGHT, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

TEST_F(SoundDevice, TheVisualShowsWhatTheDevicePlays)
{
    SyncFigures f;
    f.leadMs = DevicePositionLeadMs(folder, &f.startMs);
    ShowForSync(engine);
    WatchBursts(engine, WorkPath("clicks.wav"), folder, 1, SYNC_SECONDS, f);
    ExpectInStep(f, "device");
}

// Device failures, made on the bench's own sound server (ended, started
// without its sink, ended while a piece plays; scripts/sound-server.sh), and
// put right again after each: the engine plays by its clock, the visual keeps
// moving, every command is answered, and a device that comes back is used
// for the next piece.
class FailingDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        server = UnixPath(HeardFolder());
        ASSERT_FALSE(server.empty()) << "the bench has no sound device (BENCH_SOUND)";
    }
    void TearDown() override
    {
        EndEngineProcess(engine, BOUND_MS);
        EXPECT_EQ(StartServer(), 0) << "the bench's sound server did not start again";
    }
    static std::string Script() { return std::string(TEST_SCRIPTS_DIR) + "/sound-server.sh"; }
    int StartServer(const char *sink = "")
    {
        return RunUnix(std::string("SOUND_SINK=") + sink + " " + Script() + " start '" + server +
                       "' >/dev/null");
    }
    int StopServer() { return RunUnix(Script() + " stop '" + server + "'"); }
    void StartEngine()
    {
        ASSERT_TRUE(StartEngineProcess(engine, PluginPath(), BOUND_MS)) << "the engine did not start";
        SetWindowPos(engine.window, HWND_TOP, 0, 0, 160, 120, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // The piece plays, by the device or the clock as `device` says, and the
    // visual moves: frames follow one another with the piece's level.
    void ExpectPlayingAndMoving(LONG device)
    {
        EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_DEVICE) == device; }))
            << "ENGINE_EXTRA_DEVICE: " << Diagnostic(engine, ENGINE_EXTRA_DEVICE);
        EXPECT_EQ(Diagnostic(engine, ENGINE_EXTRA_PLAYING), 1);
        LONG_PTR frames = GetWindowLongPtrA(engine.window, GWLP_USERDATA);
        EXPECT_TRUE(WaitFor([&] { return GetWindowLongPtrA(engine.window, GWLP_USERDATA) >= frames + 5; }))
            << "the visual stood still";
        EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_LEVEL) > 1000; }))
            << "level: " << Diagnostic(engine, ENGINE_EXTRA_LEVEL);
    }
    // The device played sound from its frame `before` on, by half a second
    // after the engine says its device plays (under emulation the engine
    // takes seconds to get there).
    void ExpectHeardFrom(uint64_t before)
    {
        std::string heard = HeardFolder();
        uint64_t until = HeardFrames(heard) + DEVICE_RATE / 2;
        ASSERT_TRUE(WaitHeard(heard, until));
        EXPECT_LT(FirstSound(ReadHeard(heard, before, until - before)), (size_t)(until - before))
            << "the device heard nothing";
    }
    std::string server; // the bench's sound server's folder (Unix path)
    EngineProcess engine = {};
};

TEST_F(FailingDevice, NoDeviceLeavesTheClockPlaying)
{
    ASSERT_EQ(StopServer(), 0);
    StartEngine();
    ASSERT_TRUE(Play(engine, WorkPath("piece.it")));
    ExpectPlayingAndMoving(0);
    EXPECT_TRUE(SendEngineText(engine, "STOP", BOUND_MS));
    EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_PLAYING) == 0; }));
}

TEST_F(FailingDevice, WithoutADeviceTheVisualShowsWhatTheClockPlays)
{
    // a burst lasts a quarter of a second, and under emulation a frame takes
    // more than a second to draw
    if (BenchEmulated()) GTEST_SKIP() << "an emulated bench draws too slowly to show each burst";
    ASSERT_EQ(StopServer(), 0);
    StartEngine();
    ShowForSync(engine);
    SyncFigures f;
    WatchBursts(engine, WorkPath("clicks.wav"), "", 0, SYNC_SECONDS, f);
    ExpectInStep(f, "clock");
}

TEST_F(FailingDevice, ADeviceThatWillNotOpenLeavesTheClockPlaying)
{
    ASSERT_EQ(StartServer("none"), 0);
    StartEngine();
    ASSERT_TRUE(Play(engine, WorkPath("rate-48000.wav")));
    ExpectPlayingAndMoving(0);
    EXPECT_TRUE(SendEngineText(engine, "STOP", BOUND_MS));
    EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_PLAYING) == 0; }));
}

// A rate above what the sound server takes (PulseAudio: 384000 Hz) is not
// refused under Wine 8: waveOutOpen's WAVE_FORMAT_QUERY answers that the
// device takes it, and opening it aborts the whole program inside the
// server's client library (an assertion). The engine plays no rate above
// the server's, so such a file never reaches the device: its piece ends at
// once, as for a file that holds no music, and the next one plays there.
TEST_F(FailingDevice, ARateAboveTheServersEndsItsPieceAndTheNextPlays)
{
    StartEngine();
    LONG ended = Diagnostic(engine, ENGINE_EXTRA_ENDED);
    ASSERT_TRUE(SendEngineText(engine, "PLAY," + WorkPath("rate-768000.wav"), BOUND_MS));
    EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_ENDED) > ended; }))
        << "the piece did not end (the engine answers: " << IsWindow(engine.window) << ")";
    EXPECT_EQ(Diagnostic(engine, ENGINE_EXTRA_PLAYING), 0);
    std::string heard = HeardFolder();
    uint64_t before = HeardFrames(heard);
    ASSERT_TRUE(Play(engine, WorkPath("piece.mod")));
    ExpectPlayingAndMoving(1);
    ExpectHeardFrom(before);
}

TEST_F(FailingDevice, ADeviceThatVanishesHandsOverToTheClockAndIsUsedWhenBack)
{
    ASSERT_EQ(StartServer(), 0);
    StartEngine();
    std::string heard = HeardFolder();
    ASSERT_TRUE(Play(engine, WorkPath("piece.ogg")));
    ExpectPlayingAndMoving(1);
    ExpectHeardFrom(HeardFrames(heard));
    // the server ends while the piece plays
    ASSERT_EQ(StopServer(), 0);
    ExpectPlayingAndMoving(0);
    EXPECT_TRUE(SendEngineText(engine, "STOP", BOUND_MS));
    EXPECT_TRUE(WaitFor([&] { return Diagnostic(engine, ENGINE_EXTRA_PLAYING) == 0; }));
    // it comes back: the next piece plays through it
    ASSERT_EQ(StartServer(), 0);
    uint64_t before = HeardFrames(heard);
    ASSERT_TRUE(Play(engine, WorkPath("piece.mod")));
    ExpectPlayingAndMoving(1);
    ExpectHeardFrom(before);
}
