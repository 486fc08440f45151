// One fuzz case in a process of its own: hands one input file to one real
// entry point of the suite, as its callers do, and says by its exit code
// what happened.
//   fuzz_case.exe picture-plugin FILE   the plug-in's texture (PLUGIN_CREATE, real OpenGL)
//   fuzz_case.exe picture-pictora FILE  PICTORA's three file calls
//   fuzz_case.exe spectrum FILE         PLUGIN_RENDER with the file as spectrum and levels,
//                                       under a host that unmasks floating-point exceptions
//   fuzz_case.exe music FILE            the real Orvane.exe: "PLAY," + the file's path, "STOP"
//   fuzz_case.exe command FILE          the real Orvane.exe: the file's bytes as a command text
// Exit codes: 0 done, CASE_GROWTH memory kept across repeats, CASE_HANG the
// engine stopped answering, CASE_ENGINE_CRASH the engine died; any other code
// (an abort, an access violation) is this process's own crash.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <xmmintrin.h>
#include <string>
#include <vector>
#include "gl_host.h"
#include "picture_files.h"
#include "plugin_host.h"
#include "process_usage.h"
#include "engine_process.h"
#include "tests/image_library/pictora_host.h"

static const int CASE_GROWTH = 64;
static const int CASE_HANG = 65;
static const int CASE_ENGINE_CRASH = 66;
static const int CASE_BAD_USE = 67;
static const int REPEATS = 3;                     // calls after the first, for growth
static const long long GROWTH_LIMIT = 4ll << 20;  // bytes kept across the repeats
static const DWORD ENGINE_ANSWER_MS = 20000;      // a command not answered by then hangs
static const size_t COMMAND_LIMIT = 4096;         // bytes of a command case sent
static const unsigned short HOSTILE_X87 = 0x0372; // invalid, zero-divide, overflow unmasked
static const unsigned int HOSTILE_MXCSR = 0x1900;

static std::vector<unsigned char> ReadFileBytes(const char *path)
{
    std::vector<unsigned char> data;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return data;
    DWORD size = GetFileSize(f, NULL), read = 0;
    if (size != INVALID_FILE_SIZE && size < (64u << 20)) {
        data.resize(size);
        if (size) ReadFile(f, data.data(), size, &read, NULL);
        data.resize(read);
    }
    CloseHandle(f);
    return data;
}

// Runs step once, then REPEATS times more; CASE_GROWTH when memory stayed.
template <class Step> static int WithoutGrowth(Step step, HANDLE process = GetCurrentProcess())
{
    step();
    SIZE_T before = CommittedBytes(process);
    for (int i = 0; i < REPEATS; ++i)
        step();
    long long grown = (long long)CommittedBytes(process) - (long long)before;
    if (grown > GROWTH_LIMIT) {
        printf("grew %lld bytes over %d repeats\n", grown, REPEATS);
        return CASE_GROWTH;
    }
    return 0;
}

static std::string HostTextureFile()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string p = path;
    p = p.substr(0, p.rfind('\\') + 1) + "Vumoplugin\\";
    CreateDirectoryA(p.c_str(), NULL);
    p += "Texture\\";
    CreateDirectoryA(p.c_str(), NULL);
    return p + "Didudi.png";
}

struct PluginHost {
    GlHost gl;
    LoadedPlugin plugin;
    PluginRecord record;
    float spectrum[256];
};

static bool OpenPluginHost(PluginHost &h)
{
    if (!OpenGlHost(h.gl, 64, 64)) return false;
    h.plugin = LoadPlugin();
    h.record = PluginRecord();
    h.record.window = h.gl.window;
    h.record.deviceContext = h.gl.dc;
    h.record.renderContext = h.gl.context;
    h.record.spectrum = h.spectrum;
    h.record.spectrumBound = 255;
    for (float &v : h.spectrum)
        v = 0;
    return h.plugin.proc != 0;
}

static int PicturePlugin(const char *file)
{
    GdiplusSession gdiplus = StartGdiplus(); // as the engine starts it for its plug-ins
    PluginHost h;
    if (!OpenPluginHost(h) || !CopyFileA(file, HostTextureFile().c_str(), FALSE)) return CASE_BAD_USE;
    int verdict = WithoutGrowth([&] {
        SendPluginMessage(h.plugin, &h.record, PLUGIN_CREATE);
        SendPluginMessage(h.plugin, &h.record, PLUGIN_DESTROY);
    });
    StopGdiplus(gdiplus);
    return verdict;
}

static int PicturePictora(const char *file)
{
    PictoraCalls &p = Pictora();
    if (!p.GetImageSizeFromFile) return CASE_BAD_USE;
    return WithoutGrowth([&] {
        int w = 0, h = 0;
        p.GetImageSizeFromFile(file, &w, &h);
        HBITMAP fitted = p.FitBitmapFromFile(file, 200, 150);
        HBITMAP own = p.CreateBitmapFromFile(file, &w, &h);
        if (fitted) DeleteObject(fitted);
        if (own) DeleteObject(own);
    });
}

static void SetControlWords(unsigned short x87, unsigned int sse)
{
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(x87));
    _mm_setcsr(sse);
}

// Calls the plug-in as a host that runs with floating-point exceptions
// unmasked does. Only the call itself runs so: the swap that follows is the
// host's own drawing, and Mesa's llvmpipe, which rasterises on the calling
// thread when the process may use one CPU only, raises its own exceptions
// there for any picture under those words (a host's matter, not the plug-in's).
static void SendUnmasked(PluginHost &h, int32_t code)
{
    unsigned short x87 = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    unsigned int sse = _mm_getcsr();
    SetControlWords(HOSTILE_X87, HOSTILE_MXCSR);
    SendPluginMessage(h.plugin, &h.record, code);
    SetControlWords(x87, sse);
}

static int Spectrum(const char *file)
{
    std::vector<unsigned char> data = ReadFileBytes(file);
    PluginHost h;
    // the shipped texture, not what an earlier picture case left in its place
    std::string texture = StagePath("VumoPlugin\\Texture\\Didudi.png");
    if (!OpenPluginHost(h) || !CopyFileA(texture.c_str(), HostTextureFile().c_str(), FALSE))
        return CASE_BAD_USE;
    memcpy(h.spectrum, data.data(), data.size() < sizeof h.spectrum ? data.size() : sizeof h.spectrum);
    if (data.size() >= sizeof h.spectrum + 4) {
        memcpy(&h.record.level1, &data[sizeof h.spectrum], 2);
        memcpy(&h.record.level2, &data[sizeof h.spectrum + 2], 2);
    }
    SendUnmasked(h, PLUGIN_CREATE);
    SendUnmasked(h, PLUGIN_SIZE);
    int result = WithoutGrowth([&] {
        SendUnmasked(h, PLUGIN_RENDER);
        SwapBuffers(h.gl.dc);
    });
    SendUnmasked(h, PLUGIN_DESTROY);
    return result;
}

// Starts the staged engine with no plug-in (the bare plug-in folder).
static bool StartEngine(EngineProcess &e)
{
    return StartEngineProcess(e, StagePath("VumoPlugin\\"), ENGINE_ANSWER_MS) != 0;
}

// 0 answered, CASE_ENGINE_CRASH gone (its window destroyed or its process
// ended), CASE_HANG no answer in time.
static int SendToEngine(const EngineProcess &e, const char *text)
{
    if (!EngineAlive(e)) return CASE_ENGINE_CRASH;
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(e.window, WM_SETTEXT, 0, (LPARAM)text, SMTO_NORMAL, ENGINE_ANSWER_MS, &result))
        return 0;
    // a window destroyed while it handled the text fails the send, and its
    // process is still on its way out
    if (!IsWindow(e.window)) {
        WaitForSingleObject(e.process.hProcess, ENGINE_ANSWER_MS);
        return CASE_ENGINE_CRASH;
    }
    return EngineAlive(e) ? CASE_HANG : CASE_ENGINE_CRASH;
}

// Ends the engine with "DESTROY"; a process that ends with a code other than
// 0 (or was gone already with one) crashed.
static int EndEngine(EngineProcess &e, int verdict)
{
    if (verdict == 0 && EngineAlive(e)) verdict = SendToEngine(e, "DESTROY");
    if (EngineAlive(e) && WaitForSingleObject(e.process.hProcess, ENGINE_ANSWER_MS) != WAIT_OBJECT_0) {
        TerminateProcess(e.process.hProcess, 1);
        WaitForSingleObject(e.process.hProcess, ENGINE_ANSWER_MS);
        if (verdict == 0) verdict = CASE_HANG;
    }
    DWORD code = 0;
    GetExitCodeProcess(e.process.hProcess, &code);
    if (verdict == 0 && code != 0) {
        printf("the engine ended with code %lu\n", (unsigned long)code);
        verdict = CASE_ENGINE_CRASH;
    }
    CloseHandle(e.process.hProcess);
    CloseHandle(e.process.hThread);
    return verdict;
}

// The engine answers "PLAY," and "STOP" at once and carries them out on its
// player thread; its counters in the window's extra bytes tell when it has,
// so that memory is never read while a piece is being opened or closed.
static int WaitForEngine(const EngineProcess &e, int (*done)(HWND, LONG, LONG), LONG started, LONG ended)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < ENGINE_ANSWER_MS; Sleep(1)) {
        if (!EngineAlive(e)) return CASE_ENGINE_CRASH;
        if (done(e.window, started, ended)) return 0;
    }
    return CASE_HANG;
}

static int PieceTakenUp(HWND w, LONG started, LONG ended)
{
    return GetWindowLongA(w, ENGINE_EXTRA_STARTED) != started ||
           GetWindowLongA(w, ENGINE_EXTRA_ENDED) != ended;
}

static int Silent(HWND w, LONG, LONG)
{
    return GetWindowLongA(w, ENGINE_EXTRA_PLAYING) == 0;
}

// "PLAY," + path, waited for until the engine opened the piece or found it
// no music, then "STOP", waited for until nothing plays.
static int PlayAndStop(const EngineProcess &e, const char *play)
{
    LONG started = GetWindowLongA(e.window, ENGINE_EXTRA_STARTED),
         ended = GetWindowLongA(e.window, ENGINE_EXTRA_ENDED);
    int verdict = SendToEngine(e, play);
    if (verdict == 0) verdict = WaitForEngine(e, PieceTakenUp, started, ended);
    if (verdict == 0) verdict = SendToEngine(e, "STOP");
    if (verdict == 0) verdict = WaitForEngine(e, Silent, 0, 0);
    return verdict;
}

static int Music(const char *file)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(file, MAX_PATH, full, NULL);
    EngineProcess e;
    if (!StartEngine(e)) return EndEngine(e, CASE_ENGINE_CRASH);
    std::string play = std::string("PLAY,") + full;
    int verdict = 0;
    int grown = WithoutGrowth(
        [&] {
            if (verdict == 0) verdict = PlayAndStop(e, play.c_str());
        },
        e.process.hProcess);
    return EndEngine(e, verdict ? verdict : grown);
}

static int Command(const char *file)
{
    std::vector<unsigned char> data = ReadFileBytes(file);
    if (data.size() > COMMAND_LIMIT) data.resize(COMMAND_LIMIT);
    data.push_back(0);
    EngineProcess e;
    if (!StartEngine(e)) return EndEngine(e, CASE_ENGINE_CRASH);
    int verdict = SendToEngine(e, (const char *)data.data());
    if (verdict == CASE_ENGINE_CRASH || !IsWindow(e.window)) {
        // a command may end the engine the ordinary way ("DESTROY"): its
        // exit code tells
        WaitForSingleObject(e.process.hProcess, ENGINE_ANSWER_MS);
        verdict = 0;
    } else if (verdict == 0) {
        verdict = SendToEngine(e, "STOP");
    }
    return EndEngine(e, verdict);
}

int main(int argc, char **argv)
{
    // a crash ends the process at once, with no dialog waiting for a user
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (argc != 3) return CASE_BAD_USE;
    std::string target = argv[1];
    if (target == "picture-plugin") return PicturePlugin(argv[2]);
    if (target == "picture-pictora") return PicturePictora(argv[2]);
    if (target == "spectrum") return Spectrum(argv[2]);
    if (target == "music") return Music(argv[2]);
    if (target == "command") return Command(argv[2]);
    return CASE_BAD_USE;
}
