// The main window's controls and widgets, made once during start-up. Only
// the image control's handle is kept; the others are found by id.
#include "layout.h"
#include "catalogues.h"
#include "controller_state.h"
#include "image_panel.h"
#include "outside/pictora.h"
#include "outside/velvane.h"
#include "../common/bounded_text.h"
#include <commctrl.h>

// Anchor codes of the skin engine.
static const int ANCHOR_ZOOM = 6, ANCHOR_CLOCK = 7, ANCHOR_BUTTON = 9, ANCHOR_BOTTOM = 10;
static const DWORD CHECK_BOX_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
static const DWORD LIST_STYLE =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
static const DWORD ZOOM_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_AUTOTICKS | TBS_RIGHT;
static const int CLOCK_RED = 0x7FCB0000, CLOCK_GREY = 0x7F8F8F8F;
static const int BUTTON_FRAMES = 5;

// Where each control and widget sits in the main window's client area; a
// size of 0 lets the skin engine take the picture's own.
struct Place {
    int id, x, y, width, height;
};
static const Place PLACES[] = {
    {IDC_IMAGE, 78, 40, 628, 432},
    {IDC_ZOOM, 728, 40, 32, 432},
    {IDC_TRANSPARENT, 500, 542, 200, 16},
    {IDC_AUDIO_LIST, 127, 493, 150, 164},
    {IDC_PLUGIN_LIST, 127, 518, 150, 164},
    {IDC_USE_PLUGIN, 127, 542, 150, 16},
    {IDC_CLOCK, 4, 476, 0, 0},
    {IDC_SELECT_IMAGE, 722, 498, 0, 0},
    {IDC_GAUGE1, 303, 527, 0, 0},
    {IDC_GAUGE2, 344, 476, 0, 0},
    {IDC_GAUGE3, 436, 527, 0, 0},
};

static Place PlaceOf(int id)
{
    for (const Place &place : PLACES)
        if (place.id == id) return place;
    Place none = {};
    return none;
}

static HWND Child(const char *cls, const char *text, DWORD style, int id, HINSTANCE instance)
{
    Place p = PlaceOf(id);
    return CreateWindowExA(0, cls, text, style, p.x, p.y, p.width, p.height, MainWindow, (HMENU)(INT_PTR)id,
                           instance, NULL);
}

// A standard control skinned and anchored to the bottom edge. Standard
// controls are made with the skin engine's instance, so that it skins them.
static HWND BottomControl(const char *cls, const char *text, DWORD style, int id)
{
    HWND control = Child(cls, text, style, id, zInstance());
    skSkinChildCtrl(control, 0);
    skSetAnchorCtrl(control, ANCHOR_BOTTOM);
    return control;
}

void CreateImageAndZoomControls(HINSTANCE instance)
{
    // the trackbar class exists only once the common controls are set up
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    ImageControl = Child(PICTORA_CLASS, NULL, WS_CHILD | WS_VISIBLE, IDC_IMAGE, instance);
    Child(TRACKBAR_CLASSA, NULL, ZOOM_STYLE, IDC_ZOOM, instance);
}

void CreateSkinnedListControls()
{
    skSetAnchorCtrl(GetDlgItem(MainWindow, IDC_ZOOM), ANCHOR_ZOOM);
    BottomControl("BUTTON", "Transparent HUD mode", CHECK_BOX_STYLE, IDC_TRANSPARENT);
    ZI_UseVelvanebackground(ImageControl, 1, 0);
    HWND audio = Child("COMBOBOX", NULL, LIST_STYLE, IDC_AUDIO_LIST, zInstance());
    FillAudioList(audio, 1);
    skSkinChildCtrl(audio, 0);
    skSetAnchorCtrl(audio, ANCHOR_BOTTOM);
    HWND plugins = Child("COMBOBOX", NULL, LIST_STYLE, IDC_PLUGIN_LIST, zInstance());
    FillPluginList(plugins, 1);
    skSkinChildCtrl(plugins, 0);
    skSetAnchorCtrl(plugins, ANCHOR_BOTTOM);
}

void CreateWidgetsAndFirstPicture(const char *resourceFolder)
{
    HWND use = BottomControl("BUTTON", "Use visual plugin", CHECK_BOX_STYLE, IDC_USE_PLUGIN);
    skCreateToolTip(use, "Enable/disable visual plugin");

    char path[TEXT_SIZE];
    JoinText(path, sizeof path, resourceFolder, "Clock_09_92.png");
    Place c = PlaceOf(IDC_CLOCK);
    HWND clock =
        skClockCtrl(MainWindow, path, c.x, c.y, c.width, c.height, IDC_CLOCK, CLOCK_RED, CLOCK_GREY, 0);
    skSetAnchorCtrl(clock, ANCHOR_CLOCK);
    skCreateToolTip(clock, "Velvane clock widget");

    JoinText(path, sizeof path, resourceFolder, "SelectImage.png");
    Place b = PlaceOf(IDC_SELECT_IMAGE);
    HWND button = skButtonImage(MainWindow, path, b.x, b.y, IDC_SELECT_IMAGE, BUTTON_FRAMES);
    skSetAnchorCtrl(button, ANCHOR_BUTTON);
    skCreateToolTip(button, "Velvane ButtonImage");

    struct Gauge {
        const char *picture;
        int id;
    };
    static const Gauge gauges[] = {
        {"BTN_Gauge01.png", IDC_GAUGE1}, {"BTN_Gauge02.png", IDC_GAUGE2}, {"BTN_Gauge01.png", IDC_GAUGE3}};
    for (const Gauge &g : gauges) {
        JoinText(path, sizeof path, resourceFolder, g.picture);
        Place p = PlaceOf(g.id);
        HWND gauge = skKnobGauge(MainWindow, path, p.x, p.y, p.width, p.height, g.id, 0, 0, 0, 0);
        skSetAnchorCtrl(gauge, ANCHOR_BOTTOM);
        skCreateToolTip(gauge, "Velvane KnobGauge");
    }
    if (ImageControl) ShowFirstPanelState(resourceFolder);
}
