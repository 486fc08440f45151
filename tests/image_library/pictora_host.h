// Loads the built PICTORA.DLL from the staged program folder the way a caller
// does and finds every operation by its plain export name.
#pragma once
#include <windows.h>

#include "controller/outside/pictora.h"

// One function pointer per export, each typed with decltype from the declaration in pictora.h, so
// a call through it checks its arguments as a direct call would; module holds what LoadLibraryA
// returned, or 0.
struct PictoraCalls {
    HMODULE module;
    decltype(&zInstance) Instance;
    decltype(&ZI_LoadDialog) LoadDialog;
    decltype(&ZI_GetImageSizeFromFile) GetImageSizeFromFile;
    decltype(&ZI_GetImageSizeFromControl) GetImageSizeFromControl;
    decltype(&ZI_FitBitmapFromFile) FitBitmapFromFile;
    decltype(&ZI_CreateBitmapFromFile) CreateBitmapFromFile;
    decltype(&ZI_GetBitmapSize) GetBitmapSize;
    decltype(&ZI_Iconise) Iconise;
    decltype(&ZD_ColorARGB) ColorARGB;
    decltype(&ZD_DrawBitmapToCtrl) DrawBitmapToCtrl;
    decltype(&ZD_SetObjectScale) SetObjectScale;
    decltype(&ZD_SetObjectAngle) SetObjectAngle;
    decltype(&ZD_SetObjectAnchorMode) SetObjectAnchorMode;
    decltype(&ZD_SetObjectLocked) SetObjectLocked;
    decltype(&ZD_SetObjectVisibility) SetObjectVisibility;
    decltype(&ZD_GetObjectParent) GetObjectParent;
    decltype(&ZI_SetObjectFocusID) SetObjectFocusID;
    decltype(&ZI_GetToolCropStatus) GetToolCropStatus;
    decltype(&ZI_DisableCropRectangle) DisableCropRectangle;
    decltype(&ZI_UpdateWindow) UpdateWindow;
    decltype(&ZI_UseVelvanebackground) UseVelvanebackground;
};

// Stores what GetProcAddress found under name, cast through void * to the pointer type T, and
// returns 1 on a hit and 0 otherwise, so LoadPictora can add up the hits.
template <typename T> inline int FindPictoraCall(HMODULE m, const char *name, T *out)
{
    *out = (T)(void *)GetProcAddress(m, name);
    return *out != 0;
}

// Fills c; returns 1 when the DLL loaded and all 21 exports were found.
inline int LoadPictora(PictoraCalls *c)
{
    // TEST_STAGE_DIR is a build-time path to the staged program folder; on failure the function
    // returns before any lookup, so the call pointers keep whatever c already held.
    c->module = LoadLibraryA(TEST_STAGE_DIR "/PICTORA.DLL");
    if (!c->module) return 0;
    // Each lookup adds 1 on a hit, so found reaches 21 only when all 21 names below resolve; one
    // missing name makes the result 0 while the pointers that were found stay filled.
    int found = 0;
    found += FindPictoraCall(c->module, "zInstance", &c->Instance);
    found += FindPictoraCall(c->module, "ZI_LoadDialog", &c->LoadDialog);
    found += FindPictoraCall(c->module, "ZI_GetImageSizeFromFile", &c->GetImageSizeFromFile);
    found += FindPictoraCall(c->module, "ZI_GetImageSizeFromControl", &c->GetImageSizeFromControl);
    found += FindPictoraCall(c->module, "ZI_FitBitmapFromFile", &c->FitBitmapFromFile);
    found += FindPictoraCall(c->module, "ZI_CreateBitmapFromFile", &c->CreateBitmapFromFile);
    found += FindPictoraCall(c->module, "ZI_GetBitmapSize", &c->GetBitmapSize);
    found += FindPictoraCall(c->module, "ZI_Iconise", &c->Iconise);
    found += FindPictoraCall(c->module, "ZD_ColorARGB", &c->ColorARGB);
    found += FindPictoraCall(c->module, "ZD_DrawBitmapToCtrl", &c->DrawBitmapToCtrl);
    found += FindPictoraCall(c->module, "ZD_SetObjectScale", &c->SetObjectScale);
    found += FindPictoraCall(c->module, "ZD_SetObjectAngle", &c->SetObjectAngle);
    found += FindPictoraCall(c->module, "ZD_SetObjectAnchorMode", &c->SetObjectAnchorMode);
    found += FindPictoraCall(c->module, "ZD_SetObjectLocked", &c->SetObjectLocked);
    found += FindPictoraCall(c->module, "ZD_SetObjectVisibility", &c->SetObjectVisibility);
    found += FindPictoraCall(c->module, "ZD_GetObjectParent", &c->GetObjectParent);
    found += FindPictoraCall(c->module, "ZI_SetObjectFocusID", &c->SetObjectFocusID);
    found += FindPictoraCall(c->module, "ZI_GetToolCropStatus", &c->GetToolCropStatus);
    found += FindPictoraCall(c->module, "ZI_DisableCropRectangle", &c->DisableCropRectangle);
    found += FindPictoraCall(c->module, "ZI_UpdateWindow", &c->UpdateWindow);
    found += FindPictoraCall(c->module, "ZI_UseVelvanebackground", &c->UseVelvanebackground);
    return found == 21;
}

// The library stays loaded for the whole test program, as in a caller.
inline PictoraCalls &Pictora()
{
    // A static object starts zero-initialised, so when loading fails, module and every pointer are
    // null; tests check this with ASSERT_TRUE on module or on a single pointer.
    static PictoraCalls calls;
    // Initialised on the first call only, so the DLL is loaded a single time and never freed;
    // later calls return the same object.
    static int loaded = LoadPictora(&calls);
    (void)loaded;
    return calls;
}
