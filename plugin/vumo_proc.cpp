// The plug-in's one export: the host calls VumoProc once per event.
#include "plugin_record.h"
#include "vortiq_state.h"
#include "messages.h"
#include <xmmintrin.h>

TextureSlot TextureSlots[TEXTURE_SLOT_COUNT];
int TextureSlotCount;
COLORREF ColorRamp[COLOR_RAMP_SIZE];
float RedFactor[BAND_TABLE_SIZE];
float GreenFactor[BAND_TABLE_SIZE];
float BlueFactor[BAND_TABLE_SIZE];
float Rotation;

static const int X87_ENVIRONMENT_SIZE = 28;           // fnstenv in 32-bit mode
static const unsigned MXCSR_EXCEPTION_MASKS = 0x1F80; // all six SSE exceptions

// The host's floating-point state: the x87 environment (control word, flags)
// and the SSE control and status register.
struct HostFloatingPoint {
    unsigned char x87[X87_ENVIRONMENT_SIZE];
    unsigned int sse;
};

// Some hosts run with floating-point exceptions unmasked; the plug-in's work
// (and OpenGL's) expects them masked, as a NaN or infinite spectrum value
// would otherwise end the host. fnstenv stores the x87 environment and then
// masks every x87 exception.
static void MaskFloatingPoint(HostFloatingPoint *host)
{
    __asm__ __volatile__("fnstenv %0" : "=m"(host->x87));
    host->sse = _mm_getcsr();
    _mm_setcsr(host->sse | MXCSR_EXCEPTION_MASKS);
}

// Gives the host its own control words back, and its own flags: an exception
// flag raised here must not fire once the host unmasks it again.
static void RestoreFloatingPoint(const HostFloatingPoint *host)
{
    __asm__ __volatile__("fldenv %0" : : "m"(host->x87));
    _mm_setcsr(host->sse);
}

// Out of line, so that none of its floating-point work moves outside the
// masked stretch.
static __attribute__((noinline)) int32_t Dispatch(PluginRecord *record)
{
    if (TextureSlotCount == 0) TextureSlotCount = TEXTURE_SLOT_COUNT;
    if (!record) return -1;
    switch (record->message) {
    case PLUGIN_INFO: OnInfo(record); break;
    case PLUGIN_RENDER: OnRender(record); break;
    case PLUGIN_CREATE: OnCreate(record); break;
    case PLUGIN_SIZE: OnSize(record); break;
    case PLUGIN_DESTROY: OnDestroy(); break;
    default:
        if (record->message < PLUGIN_FIRST_CODE || record->message > PLUGIN_LAST_CODE) return -1;
        break;
    }
    return 0;
}

// Exported under its plain name by Vortiq.def.
extern "C" int32_t WINAPI VumoProc(PluginRecord *record)
{
    HostFloatingPoint host;
    MaskFloatingPoint(&host);
    int32_t result = Dispatch(record);
    RestoreFloatingPoint(&host);
    return result;
}
