// Starting GDI+ from a library: on first need, never in DllMain, and kept
// running for the life of the process. Each module keeps its own token.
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
