// Widget pictures: PNG files decoded with GDI+, started on first need.
#pragma once
#include <windows.h>

// Decodes the picture into a 32-bit bitmap laid over background; 0 when the
// file cannot be read. *width and *height receive its size.
HBITMAP LoadPictureBitmap(const char *path, COLORREF background, int *width, int *height);

// Decodes the picture for a see-through window: each pixel at least half
// opaque keeps its own colour at full strength, every other one becomes key
// (and a solid pixel that happens to be key is moved off it), so that the
// picture's shape shows without a fringe of blended colour. 0 when the file
// cannot be read.
HBITMAP LoadKeyedPictureBitmap(const char *path, COLORREF key, int *width, int *height);
