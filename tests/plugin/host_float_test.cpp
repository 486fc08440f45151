// A host that runs with floating-point exceptions unmasked, as hosts built
// with some Windows compilers do: every message, with NaN, infinite and huge
// spectrum values and the loudest levels, leaves it running and hands it back
// its own x87 control word and SSE control register.
#include <gtest/gtest.h>
#include <float.h>
#include <xmmintrin.h>
#include <string>
#include <vector>
#include "gl_host.h"
#include "picture_files.h"
#include "plugin_host.h"

// Invalid operation, division by zero and overflow unmasked; precision,
// underflow and denormals masked, as such hosts set them.
static const unsigned short HOST_X87 = 0x0372;
static const unsigned int HOST_MXCSR = 0x1900;

static unsigned short X87ControlWord()
{
    unsigned short cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

static void SetX87ControlWord(unsigned short cw)
{
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(cw));
}

struct FloatState {
    unsigned short x87;
    unsigned int sse;
};

// Calls the plug-in with the host's unmasked state and reads back what it left.
static FloatState CallUnmasked(const LoadedPlugin &plugin, PluginRecord *record, int32_t code)
{
    unsigned short savedX87 = X87ControlWord();
    unsigned int savedSse = _mm_getcsr();
    SetX87ControlWord(HOST_X87);
    _mm_setcsr(HOST_MXCSR);
    if (record) record->message = code;
    plugin.proc(record);
    FloatState after = {X87ControlWord(), _mm_getcsr()};
    SetX87ControlWord(savedX87);
    _mm_setcsr(savedSse);
    return after;
}

class HostFloat : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gdiplus = StartGdiplus();
        ASSERT_TRUE(OpenGlHost(host, 64, 64));
        plugin = LoadPlugin();
        ASSERT_NE(plugin.proc, nullptr);
        record = HostedRecord(host);
        record.spectrum = spectrum;
        record.spectrumBound = 255;
    }
    void TearDown() override
    {
        UnloadPlugin(plugin);
        CloseGlHost(host);
        StopGdiplus(gdiplus);
    }
    GdiplusSession gdiplus = {};
    GlHost host;
    LoadedPlugin plugin;
    PluginRecord record;
    float spectrum[256] = {};
};

TEST_F(HostFloat, HostileValuesOnEveryPathLeaveTheHostItsOwnControlWords)
{
    const float values[] = {NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, 1e30f, -1e-40f, FLT_MIN};
    struct Step {
        const char *what;
        int32_t code;
        bool noRecord;
    };
    const Step steps[] = {{"info", PLUGIN_INFO, false},       {"create", PLUGIN_CREATE, false},
                          {"size", PLUGIN_SIZE, false},       {"render", PLUGIN_RENDER, false},
                          {"destroy", PLUGIN_DESTROY, false}, {"unknown code", 99, false},
                          {"no record", PLUGIN_RENDER, true}};
    std::vector<std::string> expected, actual;
    char line[120];
    for (float value : values) {
        for (float &v : spectrum)
            v = value;
        record.level1 = 65535;
        record.level2 = 65535;
        for (const Step &s : steps) {
            FloatState after = CallUnmasked(plugin, s.noRecord ? nullptr : &record, s.code);
            snprintf(line, sizeof line, "%s with %g: x87 %04X, mxcsr %04X", s.what, value, HOST_X87,
                     HOST_MXCSR);
            expected.push_back(line);
            snprintf(line, sizeof line, "%s with %g: x87 %04X, mxcsr %04X", s.what, value, after.x87,
                     after.sse & 0xFFC0u); // the status flags are the host's own business
            actual.push_back(line);
        }
    }
    EXPECT_EQ(expected, actual);
}
