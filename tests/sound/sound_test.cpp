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
#include "bench_emulated.h"
#include "engine_process.h"
#include "heard_sound.h"
#include "stage.h"
#include "unix_command.h"

static const DWORD BOUND_MS = 30000; // waits for what must come
static const DWORD PLAY_MS = 3000;   // the stretch each piece is heard for
static const DWORD DRIFT_MS = 21000; // the piece that also shows the speed
static const double MIN_CORRELATION = 0.999;
static const uint32_t STOP_FRAMES = DEVICE_RATE / 20;      // STOP silences within 50 ms
static const uint32_t CLICK_FRAMES = DEVICE_RATE / 500;    // the last 2 ms before silence
static const uint32_t FADE_FRAMES = DEVICE_RATE * 3 / 100; // and the stretch before them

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

static int Peak(const std::vector<int16_t> &s, size_t first, size_t frames)
{
    int peak = 0;
    for (size_t i = first * DEVICE_CHANNELS; i < (first + frames) * DEVICE_CHANNELS && i < s.size(); ++i)
        peak = abs(s[i]) > peak ? abs(s[i]) : peak;
    return peak;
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
// decoder makes of it: aligned, the two correlate over the whole heard
// stretch, the piece's first frames are heard, and "STOP" silences the
// device within 50 ms.
// One piece (the IT, 25 s long) plays 21 s: aligned at its start, it is still
// aligned at 20 s.
TEST_F(SoundDevice, PiecesSoundAsTheirReferenceDecodersHaveThem)
{
    struct Case {
        const char *file;
        DWORD ms;
    };
    const Case cases[] = {
        {"piece.it", DRIFT_MS},      {"piece.s3m", PLAY_MS},     {"piece.mod", PLAY_MS},
        {"melody.xm", PLAY_MS},      {"piece.ogg", PLAY_MS},     {"piece.mp3", PLAY_MS},
        {"mono-22050.wav", PLAY_MS}, {"eight-bit.wav", PLAY_MS}, {"rate-48000.wav", PLAY_MS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<int16_t> reference = ReadRawSound(WorkPath(std::string(c.file) + ".ref.raw"));
        ASSERT_FALSE(reference.empty());
        HeardPiece p;
        ASSERT_TRUE(PlayAndHear(engine, folder, WorkPath(c.file), c.ms, p));
        size_t heardFirst = FirstSound(p.heard), refFirst = FirstSound(reference);
        ASSERT_LT(heardFirst, p.heard.size() / DEVICE_CHANNELS) << "nothing was heard";
        // aligned over half a second a little into the piece (its first
        // frames may be near silence); the piece's first 10 ms are heard
        // from its first sample on (a decoder's or resampler's lead-in may
        // sound before it)
        double atStart = 0;
        const size_t probe = DEVICE_RATE / 10;
        long shift = BestShift(p.heard, heardFirst + probe, reference, refFirst + probe, DEVICE_RATE / 2,
                               2400, &atStart);
        ASSERT_GE((long)heardFirst + shift, 0) << "the piece began before the device's first sound";
        size_t aligned = heardFirst + shift;
        // (the system's MP3 codec and mpg123 start their decoders' overlap
        // differently: an MP3's first frame is compared with the rest)
        if (!strstr(c.file, ".mp3")) {
            EXPECT_GE(Correlation(&p.heard[aligned * DEVICE_CHANNELS], &reference[refFirst * DEVICE_CHANNELS],
                                  DEVICE_RATE / 100),
                      0.99)
                << "the piece's first 10 ms";
        }
        // the whole heard stretch up to the stop
        size_t frames = p.stopFrame > (int64_t)aligned ? (size_t)(p.stopFrame - (int64_t)aligned) : 0;
        if (frames > reference.size() / DEVICE_CHANNELS - refFirst)
            frames = reference.size() / DEVICE_CHANNELS - refFirst;
        ASSERT_GT(frames, (size_t)DEVICE_RATE) << "less than a second was heard";
        double whole =
            Correlation(&p.heard[aligned * DEVICE_CHANNELS], &reference[refFirst * DEVICE_CHANNELS], frames);
        EXPECT_GE(whole, MIN_CORRELATION) << "over " << frames << " frames";
        printf("%-16s correlation %.6f over %.1f s, sound began %ld frames before the piece's first sample\n",
               c.file, whole, (double)frames / DEVICE_RATE, shift);
        if (c.ms >= DRIFT_MS) {
            // a second at 20 s lies where it should, to the frame
            double later = 0;
            size_t at = 20 * DEVICE_RATE;
            long drift =
                BestShift(p.heard, aligned + at, reference, refFirst + at, DEVICE_RATE / 2, 200, &later);
            EXPECT_EQ(drift, 0) << "frames gained or lost over 20 s";
            EXPECT_GE(later, MIN_CORRELATION);
            printf("%-16s at 20 s: %ld frames off, correlation %.6f\n", c.file, drift, later);
        }
        // "STOP": silence within 50 ms, and the sound fades into it
        size_t last = LastSound(p.heard);
        EXPECT_LE((int64_t)last - p.stopFrame, (int64_t)STOP_FRAMES)
            << "sound went on " << ((int64_t)last - p.stopFrame) * 1000 / (int64_t)DEVICE_RATE
            << " ms after STOP";
        printf("%-16s sound ended %.1f ms after STOP\n", c.file,
               ((int64_t)last - p.stopFrame) * 1000.0 / DEVICE_RATE);
        // how it ends: the level of its last 2 ms against the 30 ms before
        // (a figure: waveOut under Wine offers no fade that keeps within
        // the 50 ms, see the engine's CloseDevice)
        printf("%-16s the last 2 ms at %.0f%% of the level before\n", c.file,
               100.0 * Peak(p.heard, last - CLICK_FRAMES, CLICK_FRAMES) /
                   (Peak(p.heard, last - FADE_FRAMES - CLICK_FRAMES, FADE_FRAMES) + 1));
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
    std::string list;
    for (const CountingFault &f : faults)
        list += "\n  at " + std::to_string(f.at * 1000 / DEVICE_RATE) + " ms: " + std::to_string(f.frames) +
                " frames between, the count moved by " + std::to_string(f.by);
    EXPECT_TRUE(faults.empty()) << "gaps or slips:" << list;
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
    // The device played sound within a second from its frame `before` on.
    void ExpectHeardFrom(uint64_t before)
    {
        std::string heard = HeardFolder();
        ASSERT_TRUE(WaitHeard(heard, before + DEVICE_RATE));
        EXPECT_LT(FirstSound(ReadHeard(heard, before, DEVICE_RATE)), (size_t)DEVICE_RATE)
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
