// The main window's controls and widgets, built during start-up in three
// stretches between the start-up steps.
#pragma once
#include <windows.h>

// Before the skin: the image control and the zoom trackbar.
void CreateImageAndZoomControls(HINSTANCE instance);
// After the skin: trackbar anchor, "Transparent HUD mode", the two lists (filled).
void CreateSkinnedListControls();
// After the engine's start: "Use visual plugin", the widgets and the image
// panel's first state.
void CreateWidgetsAndFirstPicture(const char *resourceFolder);
