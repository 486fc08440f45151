// The plug-in's handlers, one per message code of the host: what each code
// makes happen, from the scene, the textures and the colour tables.
#include "messages.h"
#include "color_tables.h"
#include "scene.h"
#include "textures.h"
#include "vortiq_state.h"
#include "../common/bounded_text.h"

static const char PLUGIN_DISPLAY_NAME[] = "Didudi";
static const char PLUGIN_AUTHOR_TEXT[] = "Vortiq visual for Orvane, by the Tessaro developers";
static const char RESOURCE_FOLDER[] = "Vumoplugin\\";
static const char TEXTURE_FILE[] = "Texture\\Didudi.png";

// Touches only name, author and the two info values: no OpenGL, so a host may
// ask at any time, also before PLUGIN_CREATE.
void OnInfo(PluginRecord *record)
{
    CopyText(record->name, PLUGIN_NAME_SIZE, PLUGIN_DISPLAY_NAME);
    CopyText(record->author, PLUGIN_AUTHOR_SIZE, PLUGIN_AUTHOR_TEXT);
    record->infoValue1 = MAKELONG(1, 0);
    record->infoValue2 = 1;
}

void OnCreate(const PluginRecord *record)
{
    SetUpScene(record);
    JoinText(TextureSlots[0].path, sizeof TextureSlots[0].path, RESOURCE_FOLDER, TEXTURE_FILE);
    BuildTextures(1, TextureSlotCount);
    BuildColorRamp();
    BuildColorFactors();
}

void OnSize(const PluginRecord *record)
{
    SetProjection(record);
}

void OnRender(const PluginRecord *record)
{
    DrawFrame(record);
}

void OnDestroy()
{
    ReleaseTextures(1, TextureSlotCount);
}
