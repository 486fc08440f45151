// What a skin holds: frame insets, colours and caption font, shared by every
// part of the stand-in skin engine (the loaded one is Skin, velvane_state.h).
#pragma once
#include <windows.h>

const int SKIN_FONT_NAME_SIZE = 32;

struct SkinValues {
    int loaded;                // 1 once a skin file was read and accepted
    int insets[4];             // left, top, right, bottom frame widths in pixels
    COLORREF frameColor;       // the frame around the inner area
    COLORREF captionColor;     // the caption band
    COLORREF captionTextColor; // the title
    COLORREF edgeColor;        // the thin outer edge and borders
    COLORREF buttonColor;      // caption buttons
    COLORREF buttonHotColor;   // caption button under the mouse
    COLORREF controlColor;     // background of skinned child controls
    COLORREF controlTextColor; // text of skinned child controls
    char fontName[SKIN_FONT_NAME_SIZE];
    int fontSize; // caption font height in pixels
};

// window_classes.cpp: VELVANE.DLL's own module handle, the instance of its
// window classes; a class of it registered unless it is already (1 when the
// class exists; cursor is a system cursor, IDC_..., or 0 for none); and 1 when
// w is a window of the skin's own class of that name.
HINSTANCE SkinModule();
int RegisterSkinClass(const char *name, WNDPROC proc, LPCSTR cursor);
int IsSkinWindow(HWND w, const char *name);

// solid_fill.cpp: fills r with one colour.
void FillColor(HDC dc, const RECT *r, COLORREF c);

// The colour key of a skinned main window: its inner area is painted in it
// and shows what lies behind (no skin colour and hardly any picture uses it).
const COLORREF SKIN_SEE_THROUGH = RGB(1, 0, 1);

// Indices into SkinValues::insets.
const int SKIN_LEFT = 0;
const int SKIN_TOP = 1;
const int SKIN_RIGHT = 2;
const int SKIN_BOTTOM = 3;
