// The plug-in over many cycles, as a host drives it: loads and unloads of the
// library, and create and destroy in one loaded copy, keep memory and GDI
// objects flat.
#include <gtest/gtest.h>
#include <string>
#include "gl_host.h"
#include "picture_files.h"
#include "plugin_host.h"
#include "bench_emulated.h"
#include "process_usage.h"

static const int CYCLES = 1000;
static const int WARM_UP = 20; // one-time set-up of the platform's libraries

static std::string TextureFile()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1) + "Vumoplugin\\Texture\\Didudi.png";
}

static void LoadInfoUnload()
{
    LoadedPlugin plugin = LoadPlugin();
    PluginRecord record = PluginRecord();
    if (plugin.proc) SendPluginMessage(plugin, &record, PLUGIN_INFO);
    UnloadPlugin(plugin);
}

TEST(PluginSoak, LoadAndUnloadKeepUnderOneKilobytePerCycle)
{
    SKIP_WHEN_EMULATED(GROWTH_PER_LOAD_EMULATED);
    for (int i = 0; i < WARM_UP; ++i)
        LoadInfoUnload();
    SIZE_T before = CommittedBytes();
    for (int i = 0; i < CYCLES; ++i)
        LoadInfoUnload();
    long long perCycle = ((long long)CommittedBytes() - (long long)before) / CYCLES;
    printf("load and unload: %lld bytes per cycle\n", perCycle);
    EXPECT_LT(perCycle, 1024);
}

TEST(PluginSoak, CreateAndDestroyKeepGdiObjectsAndMemoryFlat)
{
    GdiplusSession gdiplus = StartGdiplus();
    std::string file = TextureFile();
    CreateDirectoryA(file.substr(0, file.rfind("\\Texture")).c_str(), NULL);
    CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), NULL);
    ASSERT_TRUE(CopyFileA(StagePath("VumoPlugin\\Texture\\Didudi.png").c_str(), file.c_str(), FALSE));
    GlHost host;
    ASSERT_TRUE(OpenGlHost(host, 64, 64));
    LoadedPlugin plugin = LoadPlugin();
    ASSERT_TRUE(plugin.proc);
    float spectrum[256] = {};
    PluginRecord record = PluginRecord();
    record.window = host.window;
    record.deviceContext = host.dc;
    record.renderContext = host.context;
    record.spectrum = spectrum;
    record.spectrumBound = 255;
    auto cycle = [&] {
        SendPluginMessage(plugin, &record, PLUGIN_CREATE);
        SendPluginMessage(plugin, &record, PLUGIN_SIZE);
        SendPluginMessage(plugin, &record, PLUGIN_RENDER);
        SwapBuffers(host.dc); // Mesa keeps every frame that is never shown
        SendPluginMessage(plugin, &record, PLUGIN_DESTROY);
    };
    // a new context's swaps grow Wine's and Mesa's own buffers by about 1 KB
    // a frame over its first thousand frames, and then no more
    for (int i = 0; i < CYCLES; ++i)
        cycle();
    int objects = GdiObjectCount();
    SIZE_T before = CommittedBytes();
    for (int i = 0; i < CYCLES; ++i)
        cycle();
    long long grown = (long long)CommittedBytes() - (long long)before;
    printf("create and destroy: %lld bytes, %d GDI objects more after %d cycles\n", grown,
           GdiObjectCount() - objects, CYCLES);
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_LT(grown / CYCLES, 1024);
    UnloadPlugin(plugin);
    CloseGlHost(host);
    StopGdiplus(gdiplus);
    DeleteFileA(file.c_str());
}
