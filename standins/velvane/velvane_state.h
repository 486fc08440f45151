// The stand-in VELVANE.DLL's module state: one copy per process, all zero at
// load, used on the thread that owns the skinned windows.
#pragma once
#include "skin.h"

const int SKIN_FILE_MAX = 16384; // bytes of a skin file at the most

extern SkinValues Skin;                      // the skin in force, loaded 0 before; written by skInitEngine
extern char SkinFileText[SKIN_FILE_MAX + 1]; // a skin file's text, read and parsed by skInitEngine
extern ULONG_PTR GdiplusToken;               // the library's GDI+, 0 until a widget picture starts it
extern int KeepingInFront;                   // above 0 while region_window.cpp re-orders the main window
