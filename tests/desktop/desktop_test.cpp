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
#include "monitor_rects.h"
#include "top_window.h"
#include "unix_command.h"
#include "wait_for.h"

static const char MAIN_CLASS[] = "TESSAROMAIN";
static const char ENGINE_CLASS[] = "ORVANEHOST";
static const int MAIN_WIDTH = 800, MAIN_HEIGHT = 614;
static const int CAPTION_MIDDLE = 15;                        // Corvel.sks: a 30-pixel caption
static const COLORREF REGION_COLOUR = RGB(0x1E, 0x26, 0x30); // Corvel.sks: the region window's fill
static const int TOLERANCE = 24;                             // per channel, for pixels read back
static const DWORD BOUND_MS = 30000;                         // waits for a condition that must come
// The suite's start: two program starts and the slide's redraws, which an
// emulated bench beside other benches stretched past BOUND_MS.
static const DWORD START_BOUND_MS = 120000;
// The visual's new place shows once its engine has finished the frame in
// flight and cleared the window: at a monitor's size an emulated bench
// beside other benches takes tens of seconds a frame.
static const DWORD PLACE_SHOWN_BOUND_MS = 300000;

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
        std::string stage = ProgramFolder();
        for (char &c : stage)
            if (c == '/') c = '\\';
        std::string program = stage + "\\Tessaro.exe";
        std::string command = "\"" + program + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessA(program.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, stage.c_str(),
                                   &si, &tessaro));
        ASSERT_TRUE(WaitFor(
            [&] {
                main = TopWindowOf(tessaro.dwProcessId, MAIN_CLASS);
                RECT r = ScreenRect(main);
                return main && IsWindowVisible(main) &&
                       r.top == (GetSystemMetrics(SM_CYSCREEN) - MAIN_HEIGHT) / 2;
            },
            START_BOUND_MS))
            << "the main window slid to the centre";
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

    // The folder Tessaro.exe starts from: the staged suite.
    virtual std::string ProgramFolder() const { return TEST_STAGE_DIR; }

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
    // the X server's input focus, where the key goes, follows once the
    // engine's own thread has handled its activation: on a slow (emulated)
    // bench that comes seconds after the foreground changed
    ASSERT_TRUE(WaitFor([] {
        return Xdo(std::string("getwindowfocus getwindowname | grep -qx ") + ENGINE_CLASS) == 0;
    })) << "the X input focus on the visual";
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

// Full screen: the suite started from a copy of the staged folder whose
// Audio\ also holds a long piece (plays through the whole test) and a short
// one (ends while the test watches), on the bench's two monitors, with the
// desktop painted a colour that neither the suite nor the visual shows.
static const int INSET_LEFT = 8, INSET_TOP = 30, INSET_RIGHT = 8, INSET_BOTTOM = 8; // Corvel.sks
static const COLORREF DESKTOP_COLOUR = RGB(0x50, 0xA0, 0x30);
static const size_t BOX_SPOT = 3;      // the "Use visual plugin" box: ticked while the visual plays
static const int OFF = -1, DOCKED = 0; // where the visual is; a monitor's number from 1 is full screen on it

enum Act {
    TICK_VISUAL,  // a click on "Use visual plugin"
    CLICK_ONCE,   // on the visual
    CLICK_TWICE,  // on the visual
    PRESS_KEYS,   // with the keyboard at the visual (clicked first when it lacks it)
    MENU_ITEM,    // of the menu a right-click on the visual opens, by its position from 1
    DRAG_TESSARO, // by its caption, to a place on a monitor
    CHOOSE_MUSIC, // in the music list
    RUN_XRANDR,   // the bench's monitors changed (unplugged, plugged in again)
};

// The bench's second monitor is the second output of Xorg's dummy driver
// (scripts/virtual-display).
static const char UNPLUG_SECOND[] = "--output DUMMY1 --off";
static const char PLUG_SECOND[] = "--output DUMMY1 --auto --right-of DUMMY0";

struct Step {
    const char *what;
    Act act;
    const char *text; // PRESS_KEYS: as xdotool names them; CHOOSE_MUSIC: the piece; RUN_XRANDR: its arguments
    int number;       // MENU_ITEM: the item; DRAG_TESSARO: the monitor; RUN_XRANDR: the monitors after
    POINT at;         // DRAG_TESSARO: Tessaro's top left corner on that monitor
    int expect;       // OFF, DOCKED, or the monitor the visual covers
};

class DesktopFullScreen : public Desktop
{
  protected:
    static void SetUpTestSuite() { RunUnix("xsetroot -solid '#50A030'"); }
    static void TearDownTestSuite() { RunUnix("xsetroot -solid black"); }
    void TearDown() override
    {
        Desktop::TearDown();
        // the next test finds both monitors
        if (MonitorRects().size() < 2) RunUnix(std::string("xrandr ") + PLUG_SECOND);
    }
    std::string ProgramFolder() const override { return TEST_SUITE_DIR; }

    // Tessaro's inner area, where the docked visual lies.
    RECT Inner() const
    {
        RECT r = ScreenRect(main);
        return {r.left + INSET_LEFT, r.top + INSET_TOP, r.right - INSET_RIGHT, r.bottom - INSET_BOTTOM};
    }
    bool EngineOnTopOfAll() const { return (GetWindowLongA(engine, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // A point of the visual: beside the picture docked, the middle full screen.
    POINT VisualPoint() const { return EngineOnTopOfAll() ? Centre(ScreenRect(engine)) : VisualSpot(); }
    static bool Shown(const char *cls)
    {
        HWND w = FindWindowA(cls, NULL);
        return w && IsWindowVisible(w);
    }

    void Do(const Step &s)
    {
        switch (s.act) {
        case TICK_VISUAL: ASSERT_EQ(0, ClickAt(SpotOf(Spots[BOX_SPOT]))); break;
        case CLICK_ONCE: {
            ASSERT_EQ(0, ClickAt(VisualPoint()));
            // the click has activated the visual, and the engine has done
            // all it does then (the X stack included) when it answers
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == engine; })) << "the visual activated";
            DWORD_PTR answer = 0;
            ASSERT_TRUE(SendMessageTimeoutA(engine, WM_NULL, 0, 0, SMTO_NORMAL, BOUND_MS, &answer));
            break;
        }
        case CLICK_TWICE: ASSERT_EQ(0, PressAt(VisualPoint(), "click --repeat 2 --delay 80 1")); break;
        case PRESS_KEYS:
            if (GetForegroundWindow() != engine) {
                ASSERT_EQ(0, ClickAt(VisualPoint()));
                ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == engine; }))
                    << "the visual's keyboard";
            }
            ASSERT_EQ(0, Xdo(std::string("key ") + s.text));
            break;
        case MENU_ITEM: {
            ASSERT_EQ(0, PressAt(VisualPoint(), "click 3"));
            ASSERT_TRUE(WaitFor([] { return Shown("#32768"); })) << "the menu";
            std::string keys = "key";
            for (int i = 0; i < s.number; ++i)
                keys += " Down";
            ASSERT_EQ(0, Xdo(keys + " Return"));
            ASSERT_TRUE(WaitFor([] { return !Shown("#32768"); })) << "the menu closed";
            break;
        }
        case DRAG_TESSARO: {
            RECT r = ScreenRect(main), m = MonitorRects()[s.number - 1];
            POINT to = {m.left + s.at.x, m.top + s.at.y};
            auto grip = [](int x, int y) {
                return std::to_string(x + 200) + " " + std::to_string(y + CAPTION_MIDDLE);
            };
            ASSERT_EQ(0, PressAt({r.left + 200, r.top + CAPTION_MIDDLE},
                                 "mousedown 1 sleep 0.2 mousemove " +
                                     grip((r.left + to.x) / 2, (r.top + to.y) / 2) + " sleep 0.2 mousemove " +
                                     grip(to.x, to.y) + " sleep 0.2 mouseup 1"));
            ASSERT_TRUE(WaitFor([&] {
                RECT now = ScreenRect(main);
                return now.left == to.x && now.top == to.y;
            })) << "Tessaro moved";
            break;
        }
        case CHOOSE_MUSIC: {
            HWND list = Control(IDC_AUDIO_LIST);
            LRESULT index = SendMessageA(list, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)s.text);
            ASSERT_GE(index, 0) << s.text << " in the music list";
            ASSERT_EQ(0, ClickAt(Centre(ScreenRect(list))));
            ASSERT_TRUE(WaitFor([] { return Shown("ComboLBox"); })) << "the list open";
            std::string keys = "key Home";
            for (LRESULT i = 0; i < index; ++i)
                keys += " Down";
            ASSERT_EQ(0, Xdo(keys + " Return"));
            ASSERT_TRUE(WaitFor([&] {
                char text[64] = {};
                SendMessageA(list, WM_GETTEXT, sizeof text, (LPARAM)text);
                return std::string(text) == s.text;
            })) << s.text
                << " chosen";
            break;
        }
        case RUN_XRANDR:
            ASSERT_EQ(0, RunUnix(std::string("xrandr ") + s.text));
            // once this process sees the change, the system has taken it in
            ASSERT_TRUE(WaitFor([&] { return MonitorRects().size() == (size_t)s.number; })) << "monitors";
            break;
        }
        MouseAway();
    }

    // What the screen shows of the visual and Tessaro that it must not; ""
    // when all is as `expect` says.
    std::string Wrong(int expect) const
    {
        std::string wrong;
        RECT e = ScreenRect(engine);
        const bool on = expect != OFF;
        if (Checked(IDC_USE_PLUGIN) != on) wrong += on ? "the box is clear; " : "the box is ticked; ";
        if ((IsWindowVisible(engine) != 0) != on)
            wrong += on ? "the visual is hidden; " : "the visual is shown; ";
        RECT want = expect > 0 ? MonitorRects()[expect - 1] : Inner();
        if (!EqualRect(&e, &want))
            wrong += "the visual at " + std::to_string(e.left) + "," + std::to_string(e.top) + " " +
                     std::to_string(e.right - e.left) + " x " + std::to_string(e.bottom - e.top) + "; ";
        if (EngineOnTopOfAll() != (expect > 0))
            wrong += EngineOnTopOfAll() ? "on top of all; " : "not on top; ";
        // each control: hidden under a full-screen visual, else as at the start
        std::vector<SpotColour> now = Colours();
        for (size_t i = 0; i < now.size(); ++i) {
            bool under = expect > 0 && PtInRect(&want, SpotOf(Spots[i]));
            if (i == BOX_SPOT && on && !under) continue; // ticked
            if (under == Near(now[i].colour, before[i].colour, under ? 4 : TOLERANCE))
                wrong +=
                    now[i].what + (under ? " shows through " : " is not whole: ") + Hex(now[i].colour) + "; ";
        }
        if (expect == OFF && !Near(ScreenPixel(VisualSpot()), REGION_COLOUR, 4))
            wrong += "no skin background; ";
        if (expect == DOCKED) {
            COLORREF inner = ScreenPixel(VisualSpot());
            if (Near(inner, REGION_COLOUR, 4) || Near(inner, DESKTOP_COLOUR))
                wrong += "no visual behind the inner area: " + Hex(inner) + "; ";
        }
        if (expect > 0) wrong += Covers(want);
        return wrong;
    }

    // The visual's edges lie on the monitor's: its corners are the visual's,
    // the pixels just beyond them the desktop's.
    static std::string Covers(const RECT &m)
    {
        std::string wrong;
        RECT all = {};
        for (const RECT &r : MonitorRects())
            UnionRect(&all, &all, &r);
        struct Probe {
            POINT p;
            bool inside;
        };
        std::vector<Probe> probes = {{{m.left, m.top}, true},
                                     {{m.right - 1, m.top}, true},
                                     {{m.left, m.bottom - 1}, true},
                                     {{m.right - 1, m.bottom - 1}, true}};
        if (m.left > all.left)
            probes.insert(probes.end(), {{{m.left - 1, m.top}, false}, {{m.left - 1, m.bottom - 1}, false}});
        if (m.right < all.right)
            probes.insert(probes.end(), {{{m.right, m.top}, false}, {{m.right, m.bottom - 1}, false}});
        if (m.bottom < all.bottom)
            probes.insert(probes.end(), {{{m.left, m.bottom}, false}, {{m.right - 1, m.bottom}, false}});
        for (const Probe &probe : probes) {
            COLORREF c = ScreenPixel(probe.p);
            if (Near(c, DESKTOP_COLOUR) == probe.inside)
                wrong += std::string(probe.inside ? "the desktop inside at " : "no desktop beyond at ") +
                         std::to_string(probe.p.x) + "," + std::to_string(probe.p.y) + " " + Hex(c) + "; ";
        }
        return wrong;
    }
};

// Full screen on each monitor and back, by every way there is to it, with
// the desktop and Tessaro read back from the screen after every step.
TEST_F(DesktopFullScreen, EveryWayInAndOutOnEitherMonitor)
{
    ASSERT_EQ(MonitorRects().size(), 2u) << "the bench shows two monitors";
    const Step steps[] = {
        {"the long piece chosen", CHOOSE_MUSIC, "Long.xm", 0, {}, OFF},
        {"the visual on", TICK_VISUAL, "", 0, {}, DOCKED},
        {"a double-click on the docked visual", CLICK_TWICE, "", 0, {}, 1},
        {"Escape", PRESS_KEYS, "Escape", 0, {}, DOCKED},
        {"Escape again", PRESS_KEYS, "Escape", 0, {}, OFF},
        {"the visual on again", TICK_VISUAL, "", 0, {}, DOCKED},
        {"a click on the docked visual", CLICK_ONCE, "", 0, {}, DOCKED},
        {"the menu's second monitor", MENU_ITEM, "", 3, {}, 2},
        {"Ctrl+Right", PRESS_KEYS, "ctrl+Right", 0, {}, 1},
        {"Ctrl+Left", PRESS_KEYS, "ctrl+Left", 0, {}, 2},
        {"Tessaro moved meanwhile", DRAG_TESSARO, "", 1, {100, 80}, 2},
        {"F11", PRESS_KEYS, "F11", 0, {}, DOCKED},
        {"Tessaro moved onto the second monitor", DRAG_TESSARO, "", 2, {112, 77}, DOCKED},
        {"a double-click on the visual docked there", CLICK_TWICE, "", 0, {}, 2},
        {"Alt+Enter", PRESS_KEYS, "alt+Return", 0, {}, DOCKED},
        {"the menu's first monitor", MENU_ITEM, "", 2, {}, 1},
        {"the menu's Full screen", MENU_ITEM, "", 1, {}, DOCKED},
        {"a double-click there", CLICK_TWICE, "", 0, {}, 2},
        {"another", CLICK_TWICE, "", 0, {}, DOCKED},
        {"Tessaro moved back", DRAG_TESSARO, "", 1, {240, 205}, DOCKED},
        {"F11 again", PRESS_KEYS, "F11", 0, {}, 1},
        {"Ctrl+Right again", PRESS_KEYS, "ctrl+Right", 0, {}, 2},
        {"the second monitor unplugged", RUN_XRANDR, UNPLUG_SECOND, 1, {}, DOCKED},
        {"and plugged in again", RUN_XRANDR, PLUG_SECOND, 2, {}, DOCKED},
        {"F11 once more", PRESS_KEYS, "F11", 0, {}, 1},
        {"Ctrl+Left", PRESS_KEYS, "ctrl+Left", 0, {}, 2},
        {"the short piece chosen, played to its end", CHOOSE_MUSIC, "Short.xm", 0, {}, OFF},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        Do(s);
        if (HasFatalFailure()) return;
        std::string wrong;
        WaitFor([&] { return (wrong = Wrong(s.expect)).empty(); }, PLACE_SHOWN_BOUND_MS);
        ASSERT_EQ("", wrong);
    }
}
