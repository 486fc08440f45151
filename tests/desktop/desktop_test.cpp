// The suite as a person uses it: the staged Tessaro.exe with the stand-in
// engine and libraries, driven by real input on the bench's display
// (xdotool's mouse and keys, through the X server as a user's would go) and
// checked on the screen's real pixels.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "controller/controller_state.h"
#include "top_window.h"
#include "unix_command.h"

static const char MAIN_CLASS[] = "TESSAROMAIN";
static const char ENGINE_CLASS[] = "ORVANEHOST";
static const int MAIN_WIDTH = 800, MAIN_HEIGHT = 614;
static const int CAPTION_MIDDLE = 15;                        // Corvel.sks: a 30-pixel caption
static const COLORREF REGION_COLOUR = RGB(0x1E, 0x26, 0x30); // Corvel.sks: the region window's fill
static const int TOLERANCE = 24;                             // per channel, for pixels read back
static const DWORD BOUND_MS = 30000;                         // waits for a condition that must come
template <class Done> static bool WaitFor(Done done, DWORD boundMs = BOUND_MS)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > boundMs) return false;
        Sleep(10);
    }
}

static int Xdo(const std::string &arguments)
{
    return RunUnix("xdotool " + arguments, BOUND_MS);
}

// A click of its own: a second click within the double-click time would
// make a double click of the two.
static int ClickAt(POINT p)
{
    static DWORD last = GetTickCount() - GetDoubleClickTime();
    WaitFor([] { return GetTickCount() - last > GetDoubleClickTime(); });
    int code = Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    last = GetTickCount();
    return code;
}

// The pointer rests away from the suite, so no tooltip covers what is read.
static int MouseAway()
{
    return Xdo("mousemove " + std::to_string(GetSystemMetrics(SM_CXSCREEN) - 2) + " " +
               std::to_string(GetSystemMetrics(SM_CYSCREEN) - 2));
}

static COLORREF ScreenPixel(POINT p)
{
    HDC screen = GetDC(NULL);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(NULL, screen);
    return c;
}

static bool Near(COLORREF a, COLORREF b, int tolerance = TOLERANCE)
{
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

static std::string Hex(COLORREF c)
{
    char t[16];
    snprintf(t, sizeof t, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return t;
}

static RECT ScreenRect(HWND w)
{
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

static POINT Centre(const RECT &r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A spot of a control, as a fraction of its size from its top left corner.
struct Spot {
    const char *what;
    int id;
    int xPercent, yPercent;
};

// Spots inside controls that keep their size when the window is resized:
// the picture's centre, the lists, the check boxes' labels and the widgets.
static const Spot Spots[] = {
    {"picture", IDC_IMAGE, 50, 50},
    {"music list", IDC_AUDIO_LIST, 95, 50},
    {"plug-in list", IDC_PLUGIN_LIST, 95, 50},
    {"Use visual plugin box", IDC_USE_PLUGIN, 5, 50},
    {"Transparent HUD mode box", IDC_TRANSPARENT, 3, 50},
    {"image button", IDC_SELECT_IMAGE, 50, 50},
    {"knob", IDC_GAUGE2, 50, 50},
};

struct SpotColour {
    std::string what;
    COLORREF colour;
};

class Desktop : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CreateDirectoryA(TEST_WORK_DIR, NULL);
        ASSERT_EQ(0, Xdo("version >/dev/null")) << "xdotool on the bench's display";
        ASSERT_EQ(TopWindowOf(0, MAIN_CLASS), (HWND)NULL) << "no other Tessaro runs";
        ASSERT_EQ(TopWindowOf(0, ENGINE_CLASS), (HWND)NULL) << "no other engine runs";
        std::string stage = TEST_STAGE_DIR;
        for (char &c : stage)
            if (c == '/') c = '\\';
        std::string program = stage + "\\Tessaro.exe";
        std::string command = "\"" + program + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessA(program.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, stage.c_str(),
                                   &si, &tessaro));
        ASSERT_TRUE(WaitFor([&] {
            main = TopWindowOf(tessaro.dwProcessId, MAIN_CLASS);
            RECT r = ScreenRect(main);
            return main && IsWindowVisible(main) &&
                   r.top == (GetSystemMetrics(SM_CYSCREEN) - MAIN_HEIGHT) / 2;
        })) << "the main window slid to the centre";
        ASSERT_TRUE(WaitFor([&] { return (engine = TopWindowOf(0, ENGINE_CLASS)) != NULL; })) << "engine";
        GetWindowThreadProcessId(engine, &enginePid);
        MouseAway();
        normal = ScreenRect(main);
        // the first paint is done when the picture shows and two looks a
        // moment apart agree
        std::vector<SpotColour> last;
        ASSERT_TRUE(WaitFor([&] {
            before = Colours();
            COLORREF picture = before[0].colour;
            bool same = SameColours(before, last) && !Near(picture, RGB(0, 0, 0), 8) &&
                        !Near(picture, REGION_COLOUR, 8);
            last = before;
            Sleep(same ? 0 : 200);
            return same;
        }));
    }

    void TearDown() override
    {
        if (tessaro.hProcess) {
            if (IsWindow(main)) PostMessageA(main, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(tessaro.hProcess, BOUND_MS) != WAIT_OBJECT_0)
                TerminateProcess(tessaro.hProcess, 1);
            CloseHandle(tessaro.hProcess);
            CloseHandle(tessaro.hThread);
        }
        // an engine left behind must not meet the next test
        while (HWND left = TopWindowOf(0, ENGINE_CLASS)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(left, &pid);
            HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
            if (!h) break;
            TerminateProcess(h, 1);
            WaitForSingleObject(h, BOUND_MS);
            CloseHandle(h);
        }
    }

    HWND Control(int id) const { return GetDlgItem(main, id); }
    POINT SpotOf(const Spot &s) const
    {
        RECT r = ScreenRect(Control(s.id));
        return {r.left + (r.right - r.left) * s.xPercent / 100,
                r.top + (r.bottom - r.top) * s.yPercent / 100};
    }
    std::vector<SpotColour> Colours() const
    {
        std::vector<SpotColour> colours;
        for (const Spot &s : Spots)
            colours.push_back({s.what, ScreenPixel(SpotOf(s))});
        return colours;
    }
    static bool SameColours(const std::vector<SpotColour> &a, const std::vector<SpotColour> &b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].colour != b[i].colour) return false;
        return true;
    }
    // The spots that do not show what they showed at the start.
    std::string Changed() const
    {
        std::vector<SpotColour> now = Colours();
        std::string changed;
        for (size_t i = 0; i < now.size(); ++i)
            if (!Near(now[i].colour, before[i].colour))
                changed += now[i].what + " " + Hex(now[i].colour) + " (was " + Hex(before[i].colour) + "); ";
        return changed;
    }
    // Waits until every spot shows what it showed at the start; what still
    // differs at the bound, or "".
    std::string WaitForControls()
    {
        std::string changed;
        WaitFor([&] { return (changed = Changed()).empty(); }, BOUND_MS);
        return changed;
    }
    bool Checked(int id) const { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // A point inside a caption button, near its right edge, found by the
    // frame's own hit test; (-1, -1) when there is no such button.
    POINT CaptionButton(LRESULT hit) const
    {
        RECT r = ScreenRect(main);
        int y = r.top + CAPTION_MIDDLE;
        for (int x = r.right - 1; x > r.left; --x)
            if (SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return {x - 2, y};
        return {-1, -1};
    }
    // The colours of the three caption buttons, beside their glyphs.
    std::vector<COLORREF> CaptionButtonColours() const
    {
        std::vector<COLORREF> colours;
        for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
            POINT b = CaptionButton(hit);
            colours.push_back(b.x < 0 ? CLR_INVALID : ScreenPixel({b.x, b.y - 6}));
        }
        return colours;
    }

    // Visual mode on by a click, the visual shown and drawn.
    void VisualOn()
    {
        ASSERT_EQ(0, ClickAt(SpotOf(Spots[3])));
        ASSERT_TRUE(WaitFor([&] { return Checked(IDC_USE_PLUGIN) && IsWindowVisible(engine); }));
        ASSERT_TRUE(WaitFor([&] { return !Near(ScreenPixel(SpotOf(Spots[3])), before[3].colour); }))
            << "the box shows its tick";
        ASSERT_TRUE(WaitFor([&] { return !Near(ScreenPixel(VisualSpot()), REGION_COLOUR, 4); }))
            << "the visual shows through the inner area";
        // the click was handled to its end: the focus went back to the picture
        ASSERT_TRUE(WaitFor([&] { return Focus() == Control(IDC_IMAGE); }));
    }
    HWND Focus() const
    {
        GUITHREADINFO g = {};
        g.cbSize = sizeof g;
        return GetGUIThreadInfo(GetWindowThreadProcessId(main, NULL), &g) ? g.hwndFocus : NULL;
    }
    // A point of the inner area that no control covers.
    POINT VisualSpot() const
    {
        RECT image = ScreenRect(Control(IDC_IMAGE));
        RECT r = ScreenRect(main);
        return {(r.left + image.left) / 2 + 4, Centre(image).y};
    }

    PROCESS_INFORMATION tessaro = {};
    HWND main = NULL, engine = NULL;
    DWORD enginePid = 0;
    RECT normal = {};
    std::vector<SpotColour> before;
};

TEST_F(Desktop, UncheckingTheVisualShowsEveryControlAgainAndTheyTakeInput)
{
    ASSERT_EQ("", Changed()) << "steady at the start";
    VisualOn();
    ASSERT_EQ(0, ClickAt(SpotOf(Spots[3])));
    ASSERT_TRUE(WaitFor([&] { return !Checked(IDC_USE_PLUGIN) && !IsWindowVisible(engine); }))
        << "checked " << Checked(IDC_USE_PLUGIN) << ", visual shown " << IsWindowVisible(engine);
    MouseAway();
    EXPECT_EQ("", WaitForControls());
    // the region window repaints when the server exposes it, after the hide
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(VisualSpot()), REGION_COLOUR, 4); }))
        << "the skin's background is back: " << Hex(ScreenPixel(VisualSpot()));

    // a click on another control reaches it
    ASSERT_EQ(0, ClickAt(SpotOf(Spots[4])));
    EXPECT_TRUE(WaitFor([&] { return Checked(IDC_TRANSPARENT); }, BOUND_MS)) << "Transparent HUD mode ticked";
}

TEST_F(Desktop, EscapeOnTheVisualClearsTheBox)
{
    VisualOn();
    POINT box = SpotOf(Spots[3]);
    COLORREF ticked = ScreenPixel(box);
    ASSERT_EQ(0, ClickAt(VisualSpot()));
    // a key sent before the click has activated the visual goes to the window
    // that had the keyboard before it
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == engine; })) << "the visual takes the keyboard";
    DWORD start = GetTickCount();
    ASSERT_EQ(0, Xdo("key Escape"));
    bool cleared = WaitFor(
        [&] { return !Checked(IDC_USE_PLUGIN) && Near(ScreenPixel(box), before[3].colour); }, BOUND_MS);
    DWORD took = GetTickCount() - start;
    printf("Escape on the visual to a clear box: %lu ms (ticked %s, clear %s)\n", took, Hex(ticked).c_str(),
           Hex(before[3].colour).c_str());
    EXPECT_TRUE(cleared);
    MouseAway();
    EXPECT_EQ("", WaitForControls());
}

TEST_F(Desktop, MinimiseRestoreMaximiseRestoreKeepEveryControlShown)
{
    const POINT inCaption = {normal.left + 200, normal.top + 4};
    const COLORREF caption = ScreenPixel(inCaption);
    const std::vector<COLORREF> buttons = CaptionButtonColours();
    ASSERT_EQ(0, ClickAt(CaptionButton(HTMINBUTTON)));
    ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != 0; }));
    MouseAway();
    // nothing of the window stays where it was, nor a small bar of it
    EXPECT_TRUE(WaitFor([&] { return !Near(ScreenPixel(inCaption), caption, 4); })) << "the caption left";
    EXPECT_FALSE(Near(ScreenPixel(SpotOf(Spots[0])), before[0].colour)) << "the picture left";
    RECT iconic = ScreenRect(main);
    EXPECT_TRUE(iconic.right <= 0 || iconic.bottom <= 0)
        << "minimised at " << iconic.left << "," << iconic.top;

    // restored as a taskbar restores it
    PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsIconic(main); }));
    EXPECT_EQ("", WaitForControls()) << "after restoring";

    ASSERT_EQ(0, ClickAt(CaptionButton(HTMAXBUTTON)));
    ASSERT_TRUE(WaitFor([&] { return IsZoomed(main) != 0; }));
    MouseAway();
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT maximised = ScreenRect(main);
    EXPECT_TRUE(maximised.right - maximised.left >= work.right - work.left &&
                maximised.bottom - maximised.top >= work.bottom - work.top)
        << "maximised to " << maximised.right - maximised.left << " x " << maximised.bottom - maximised.top;
    EXPECT_EQ("", WaitForControls()) << "maximised, the anchored controls moved with the edges";
    POINT close = CaptionButton(HTCLOSE);
    EXPECT_GT(close.x, maximised.right - 20) << "the caption buttons at the new right edge";
    EXPECT_EQ(buttons, CaptionButtonColours()) << "the caption buttons shown";

    ASSERT_EQ(0, ClickAt(CaptionButton(HTMAXBUTTON)));
    ASSERT_TRUE(WaitFor([&] { return !IsZoomed(main); }));
    MouseAway();
    RECT restored = ScreenRect(main);
    EXPECT_TRUE(EqualRect(&restored, &normal))
        << "restored to " << restored.left << "," << restored.top << " " << restored.right - restored.left
        << " x " << restored.bottom - restored.top;
    EXPECT_EQ("", WaitForControls()) << "after restoring the 800 x 614 layout";
}

TEST_F(Desktop, ThePictureDialogOpensCentredOverADimmedWindowAndLeavesNothingBehind)
{
    RECT image = ScreenRect(Control(IDC_IMAGE));
    const POINT corner = {image.left + 6, image.top + 6}; // the picture, away from where the dialog lies
    const COLORREF bright = ScreenPixel(corner);
    ASSERT_EQ(0, ClickAt(SpotOf(Spots[5])));
    HWND dialog = NULL;
    ASSERT_TRUE(WaitFor([&] {
        dialog = FindWindowA("#32770", "Open picture");
        return dialog && IsWindowVisible(dialog);
    })) << "the picture dialog";
    MouseAway();
    RECT d = ScreenRect(dialog);
    POINT dc = Centre(d), mc = Centre(normal);
    EXPECT_LE(abs(dc.x - mc.x), 1) << "centred across: dialog at " << d.left;
    EXPECT_LE(abs(dc.y - mc.y), 1) << "centred down: dialog at " << d.top;
    // its caption: the title bar lies above the client area and is painted
    POINT client = {0, 0};
    ClientToScreen(dialog, &client);
    EXPECT_GE(client.y - d.top, GetSystemMetrics(SM_CYCAPTION)) << "a title bar";
    POINT title = {d.left + 40, (d.top + client.y) / 2};
    EXPECT_TRUE(WaitFor([&] {
        COLORREF c = ScreenPixel(title);
        return Near(c, GetSysColor(COLOR_ACTIVECAPTION), 40) ||
               Near(c, GetSysColor(COLOR_GRADIENTACTIVECAPTION), 40);
    })) << "the title bar is painted: "
        << Hex(ScreenPixel(title));
    // the main window around it is dimmed, not blacked out
    COLORREF dimmed = 0;
    EXPECT_TRUE(WaitFor([&] {
        dimmed = ScreenPixel(corner);
        return dimmed != bright;
    }));
    EXPECT_TRUE(Near(
        dimmed,
        RGB(GetRValue(bright) * 145 / 255, GetGValue(bright) * 145 / 255, GetBValue(bright) * 145 / 255), 12))
        << "dimmed " << Hex(dimmed) << " from " << Hex(bright);

    ASSERT_EQ(0, ClickAt(Centre(ScreenRect(GetDlgItem(dialog, IDCANCEL)))));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ("", WaitForControls()) << "after Cancel";
    EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(Centre(d)), before[0].colour); }))
        << "nothing of the dialog is left: " << Hex(ScreenPixel(Centre(d)));
}

TEST_F(Desktop, ClosingEndsBothPrograms)
{
    HANDLE engineProcess = OpenProcess(SYNCHRONIZE, FALSE, enginePid);
    ASSERT_TRUE(engineProcess);
    POINT close = CaptionButton(HTCLOSE);
    DWORD start = GetTickCount();
    ASSERT_EQ(0, ClickAt(close));
    HANDLE both[2] = {tessaro.hProcess, engineProcess};
    DWORD waited = WaitForMultipleObjects(2, both, TRUE, BOUND_MS);
    DWORD took = GetTickCount() - start;
    CloseHandle(engineProcess);
    printf("close to both programs ended: %lu ms\n", took);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
}
