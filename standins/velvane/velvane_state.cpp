// The library's module state (declared in velvane_state.h).
#include "velvane_state.h"

SkinValues Skin;
char SkinFileText[SKIN_FILE_MAX + 1];
ULONG_PTR GdiplusToken;
int KeepingInFront;
