// The library's module state (declared in pictora_state.h).
#include "pictora_state.h"

HINSTANCE LibraryInstance;
ATOM ControlClass;
PictureObject DrawingObjects[MAX_OBJECTS];
ULONG_PTR GdiplusToken;
