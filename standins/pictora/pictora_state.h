// The stand-in PICTORA.DLL's module state: one copy per process, all zero at
// load, used on the thread that owns the controls.
#pragma once
#include "library.h"

// Drawing objects the whole library can hold at once.
const int MAX_OBJECTS = 64;

extern HINSTANCE LibraryInstance;                 // the DLL's own module; written by DllMain
extern ATOM ControlClass;                         // atom of "PICTORACTRL", 0 if it failed; written by DllMain
extern PictureObject DrawingObjects[MAX_OBJECTS]; // all controls' objects, id 0 free; written by objects.cpp
extern ULONG_PTR GdiplusToken;                    // the library's GDI+, 0 until a paint or decode starts it
