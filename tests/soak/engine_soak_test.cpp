// The real Orvane.exe over ten thousand commands, sent as the controller
// sends them: its committed memory stays flat, and a plug-in switch keeps
// under a kilobyte.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "bench_emulated.h"
#include "process_usage.h"
#include "engine_process.h"
#include "stage.h"

static const int COMMANDS = 10000;
static const int SWITCHES = 100;
static const int SETTLED_READINGS = 5;
// Ten thousand commands may leave a megabyte behind, and one ended thread's
// memory more: each piece opens the sound device, whose threads end with it,
// and Wine frees an ended thread's stacks (about a megabyte) only later, so
// one such thread's memory is there or not at either reading.
static const long long GROWTH_BOUND = 2ll << 20;
static const DWORD ANSWER_MS = 30000;

static bool StartEngine(EngineProcess &e, const std::string &plugin)
{
    return StartEngineProcess(e, plugin, ANSWER_MS) != 0;
}

// The engine answers "PLUGIN," at once and switches on its render thread: the
// switch counter in the window's extra bytes tells when it was carried out,
// so that every command is a switch of its own and none is in flight when
// memory is read.

static bool SwitchPlugin(const EngineProcess &e, const std::string &plugin)
{
    LONG before = GetWindowLongA(e.window, ENGINE_EXTRA_SWITCHES);
    if (!SendEngineText(e, "PLUGIN," + plugin, ANSWER_MS)) return false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < ANSWER_MS; Sleep(1))
        if (GetWindowLongA(e.window, ENGINE_EXTRA_SWITCHES) != before) return true;
    return false;
}

// A tenth of a second of 16-bit mono PCM.
static std::string WriteShortWave()
{
    std::string path = std::string(TEST_WORK_DIR) + "\\soak-short.wav";
    for (char &c : path)
        if (c == '/') c = '\\';
    const DWORD rate = 8000, samples = 800, bytes = samples * 2;
    std::vector<unsigned char> file(44 + bytes);
    auto put32 = [&](size_t at, DWORD v) { memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, WORD v) { memcpy(&file[at], &v, 2); };
    memcpy(&file[0], "RIFF", 4);
    put32(4, 36 + bytes);
    memcpy(&file[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(&file[36], "data", 4);
    put32(40, bytes);
    for (DWORD i = 0; i < samples; ++i)
        put16(44 + i * 2, (WORD)((i / 10) % 2 ? 8000 : -8000));
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    WriteFile(f, file.data(), (DWORD)file.size(), &written, NULL);
    CloseHandle(f);
    return path;
}

static bool WaitForExtra(const EngineProcess &e, int offset, LONG differentFrom, LONG equalTo, int equal)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < ANSWER_MS; Sleep(1)) {
        LONG v = GetWindowLongA(e.window, offset);
        if (equal ? v == equalTo : v != differentFrom) return true;
    }
    return false;
}

// The engine carries out "PLAY," and "STOP" on its player thread: a piece
// played to its opening and then stopped means that every command before
// them has been carried out, and nothing is being opened while memory is read.
static bool Settle(const EngineProcess &e, const std::string &piece)
{
    LONG started = GetWindowLongA(e.window, ENGINE_EXTRA_STARTED);
    return SendEngineText(e, "PLAY," + piece, ANSWER_MS) &&
           WaitForExtra(e, ENGINE_EXTRA_STARTED, started, 0, 0) && SendEngineText(e, "STOP", ANSWER_MS) &&
           WaitForExtra(e, ENGINE_EXTRA_PLAYING, 0, 0, 1);
}

// The least of a few readings of the engine's memory, each after a piece
// played and stopped: the sound device's threads of the last piece come and
// go with about a megabyte of stacks (Wine counts resident anonymous
// memory), while a leak raises the least reading too. -1 when the engine did
// not settle.
static long long SettledBytes(const EngineProcess &e, const std::string &piece)
{
    long long least = -1;
    for (int i = 0; i < SETTLED_READINGS; ++i) {
        if (!Settle(e, piece)) return -1;
        long long bytes = (long long)CommittedBytes(e.process.hProcess);
        if (least < 0 || bytes < least) least = bytes;
    }
    return least;
}

TEST(EngineSoak, TenThousandCommandsKeepItsMemoryFlat)
{
    CreateDirectoryA(TEST_WORK_DIR, NULL);
    std::string wave = WriteShortWave();
    EngineProcess e;
    ASSERT_TRUE(StartEngine(e, StagePath("VumoPlugin\\")));
    const std::string commands[] = {"PLAY," + wave,
                                    "STOP",
                                    "PLAY,Z:\\no\\such\\piece.mp3",
                                    "STOP",
                                    "",
                                    "NONSENSE",
                                    "PLAY,",
                                    "STOP,",
                                    std::string(511, 'P'),
                                    "PLAY," + wave + "x"};
    const int kinds = (int)(sizeof commands / sizeof commands[0]);
    // the first round sets up what the engine keeps for good
    for (int i = 0; i < kinds * 10; ++i)
        ASSERT_TRUE(SendEngineText(e, commands[i % kinds], ANSWER_MS));
    long long before = SettledBytes(e, wave);
    ASSERT_GE(before, 0);
    for (int i = 0; i < COMMANDS; ++i)
        ASSERT_TRUE(SendEngineText(e, commands[i % kinds], ANSWER_MS)) << "command " << i << " not answered";
    long long after = SettledBytes(e, wave);
    ASSERT_GE(after, 0);
    long long grown = after - before;
    printf("engine: %lld bytes more after %d commands\n", grown, COMMANDS);
    EXPECT_LT(grown, GROWTH_BOUND);
    EndEngineProcess(e, ANSWER_MS);
}

TEST(EngineSoak, APluginSwitchKeepsUnderOneKilobyte)
{
    SKIP_WHEN_EMULATED(GROWTH_PER_LOAD_EMULATED);
    EngineProcess e;
    std::string plugin = StagePath("VumoPlugin\\Vortiq.dll");
    ASSERT_TRUE(StartEngine(e, plugin));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(SwitchPlugin(e, plugin));
    SIZE_T before = CommittedBytes(e.process.hProcess);
    for (int i = 0; i < SWITCHES; ++i)
        ASSERT_TRUE(SwitchPlugin(e, plugin)) << "switch " << i << " not carried out";
    long long grown = (long long)CommittedBytes(e.process.hProcess) - (long long)before;
    // each switch unloads and loads Vortiq.dll, whose static C++ runtime
    // kept its exception buffer (19 KB a switch in the engine)
    printf("engine: %lld bytes per plug-in switch\n", grown / SWITCHES);
    EXPECT_LT(grown / SWITCHES, 1024);
    EndEngineProcess(e, ANSWER_MS);
}
