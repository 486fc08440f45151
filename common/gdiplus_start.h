// Starting GDI+ once per module, each with its own token: a library on first
// need (never in DllMain) and for the life of the process, the engine at its
// start for its plug-ins.
#pragma once
#include "gdiplus_include.h"

// Starts GDI+ unless *token shows this module started it already; 1 when
// GDI+ runs for the module.
inline int StartGdiplusOnce(ULONG_PTR *token)
{
    if (*token) return 1;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(token, &input, 0) == Gdiplus::Ok;
}
