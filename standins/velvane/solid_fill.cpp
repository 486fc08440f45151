// One-colour fills of the skin's painting.
#include "skin.h"

void FillColor(HDC dc, const RECT *r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, r, b);
    DeleteObject(b);
}
