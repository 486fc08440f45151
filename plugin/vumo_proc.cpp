// The plug-in's one export: the host calls VumoProc once per event.
#include "plugin_record.h"
#include "vortiq_state.h"
#include "messages.h"

TextureSlot TextureSlots[TEXTURE_SLOT_COUNT];
int TextureSlotCount;
COLORREF ColorRamp[COLOR_RAMP_SIZE];
float RedFactor[BAND_TABLE_SIZE];
float GreenFactor[BAND_TABLE_SIZE];
float BlueFactor[BAND_TABLE_SIZE];
float Rotation;

// Exported under its plain name by Vortiq.def.
extern "C" int32_t WINAPI VumoProc(PluginRecord *record)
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
