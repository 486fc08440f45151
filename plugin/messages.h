// The plug-in's handlers, one per message code of the host.
#pragma once
#include "plugin_record.h"

void OnInfo(PluginRecord *record);
void OnCreate(const PluginRecord *record);
void OnSize(const PluginRecord *record);
void OnRender(const PluginRecord *record);
void OnDestroy();
