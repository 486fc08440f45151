// Loads the built VELVANE.DLL from the staged program folder the way a caller
// does and finds every operation by its plain export name.
#pragma once
#include <windows.h>

#include "controller/outside/velvane.h"

// Holds the loaded module and one pointer per export, each typed from the header's own declaration
// so every call is checked against it at compile time. GetProcAddress gives null for an absent
// export, so a field is null exactly when its export was not found.
struct VelvaneCalls {
    HMODULE module;
    decltype(&skInitEngine) InitEngine;
    decltype(&skSkinWindow) SkinWindow;
    decltype(&skSkinChildCtrl) SkinChildCtrl;
    decltype(&skSetAnchorCtrl) SetAnchorCtrl;
    decltype(&skCreateToolTip) CreateToolTip;
    decltype(&skClockCtrl) ClockCtrl;
    decltype(&skButtonImage) ButtonImage;
    decltype(&skKnobGauge) KnobGauge;
    decltype(&skGaugeGetPos) GaugeGetPos;
    decltype(&skGaugeSetPos) GaugeSetPos;
    decltype(&skBorder) Border;
    decltype(&skCreateDW) CreateDW;
    decltype(&skDestroyDW) DestroyDW;
    decltype(&skGetDWMregion) GetDWMregion;
    decltype(&skGetSystemMetrics) GetSystemMetrics;
};

// GetProcAddress returns a FARPROC, so the result goes through void * before the cast. T is
// deduced from the field passed in, so each lookup needs only the export name.
template <typename T> inline void FindCall(HMODULE m, const char *name, T *out)
{
    *out = (T)(void *)GetProcAddress(m, name);
}

// Fills c; returns 1 when the DLL loaded and every export was found.
inline int LoadVelvane(VelvaneCalls *c)
{
    // The fixed staged path skips the DLL search order. Repeated calls, as the tests make, get the
    // same module back and refill the same pointers. On failure nothing below runs, so the
    // pointers keep whatever they held.
    c->module = LoadLibraryA(TEST_STAGE_DIR "/VELVANE.DLL");
    if (!c->module) return 0;
    FindCall(c->module, "skInitEngine", &c->InitEngine);
    FindCall(c->module, "skSkinWindow", &c->SkinWindow);
    FindCall(c->module, "skSkinChildCtrl", &c->SkinChildCtrl);
    FindCall(c->module, "skSetAnchorCtrl", &c->SetAnchorCtrl);
    FindCall(c->module, "skCreateToolTip", &c->CreateToolTip);
    FindCall(c->module, "skClockCtrl", &c->ClockCtrl);
    FindCall(c->module, "skButtonImage", &c->ButtonImage);
    FindCall(c->module, "skKnobGauge", &c->KnobGauge);
    FindCall(c->module, "skGaugeGetPos", &c->GaugeGetPos);
    FindCall(c->module, "skGaugeSetPos", &c->GaugeSetPos);
    FindCall(c->module, "skBorder", &c->Border);
    FindCall(c->module, "skCreateDW", &c->CreateDW);
    FindCall(c->module, "skDestroyDW", &c->DestroyDW);
    FindCall(c->module, "skGetDWMregion", &c->GetDWMregion);
    FindCall(c->module, "skGetSystemMetrics", &c->GetSystemMetrics);
    // Yields 1 only when all fifteen pointers are non-null. A caller that checks one pointer
    // itself can still use the others after a 0.
    return c->InitEngine && c->SkinWindow && c->SkinChildCtrl && c->SetAnchorCtrl && c->CreateToolTip &&
           c->ClockCtrl && c->ButtonImage && c->KnobGauge && c->GaugeGetPos && c->GaugeSetPos && c->Border &&
           c->CreateDW && c->DestroyDW && c->GetDWMregion && c->GetSystemMetrics;
}
