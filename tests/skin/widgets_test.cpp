// The image button and the knob gauge, driven with real mouse messages; the
// parent records what reaches it.
#include <gtest/gtest.h>

#include "velvane_host.h"
#include "velvane_screen.h"

#include <vector>

static VelvaneCalls W;

// One entry per WM_COMMAND or WM_NOTIFY that reaches the parent; operator== compares all four
// fields, so a vector comparison against an expected list checks both content and order.
struct Received {
    UINT message;
    UINT_PTR id; // WM_COMMAND: the low word of wParam; WM_NOTIFY: idFrom
    int code;    // WM_COMMAND: the notification code; WM_NOTIFY: the NMHDR code
    HWND from;
    bool operator==(const Received &o) const
    {
        return message == o.message && id == o.id && code == o.code && from == o.from;
    }
};

// Shared by every test in the process; each test clears it just before the actions it checks, so
// messages sent while its windows were being created are dropped.
static std::vector<Received> Log;

// Logs the two notification messages, then hands every message on to DefWindowProcA, so the parent
// otherwise behaves as a default window.
static LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // A control's WM_COMMAND carries its id in the low word of wParam, the notification code in
    // the high word and its own window handle in lParam.
    if (m == WM_COMMAND) Log.push_back({m, LOWORD(wp), (int)HIWORD(wp), (HWND)lp});
    if (m == WM_NOTIFY) {
        const NMHDR *n = (const NMHDR *)lp;
        // For the knob, the code field holds its new position, as the expected lists show (15,
        // 340, 350).
        Log.push_back({m, n->idFrom, (int)n->code, n->hwndFrom});
    }
    return DefWindowProcA(w, m, wp, lp);
}

static HWND MakeParent()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = "VELVANETESTPARENT";
    // On later calls in the same process the class already exists and registration fails; the
    // result is ignored because CreateWindowExA still finds the class from the first call.
    RegisterClassExA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 614, 0,
                           0, wc.hInstance, 0);
}

// Formats a log for failure messages, for example a click and one turn as "COMMAND(1008,0)
// NOTIFY(1005,15) ", since BN_CLICKED is 0.
static std::string Show(const std::vector<Received> &v)
{
    std::string s;
    for (const Received &r : v)
        s += (r.message == WM_NOTIFY ? "NOTIFY(" : "COMMAND(") + std::to_string(r.id) + "," +
             std::to_string(r.code) + ") ";
    return s;
}

TEST(Widgets, ButtonClickAndGaugeTurns)
{
    ASSERT_EQ(1, LoadVelvane(&W));
    // The skin file on the next line is named relative to the current directory, so this must come
    // first.
    ASSERT_TRUE(SetCurrentDirectoryA(TEST_STAGE_DIR));
    W.InitEngine("Corvel.sks", 0);
    HWND parent = MakeParent();
    HWND button = W.ButtonImage(parent, TEST_STAGE_DIR "/Resource/SelectImage.png", 722, 498, 1008, 5);
    HWND knob =
        W.KnobGauge(parent, TEST_STAGE_DIR "/Resource/BTN_Gauge01.png", 303, 527, 0, 0, 1005, 0, 0, 0, 0);
    ASSERT_TRUE(IsWindow(button));
    ASSERT_TRUE(IsWindow(knob));
    // The ids passed at creation become the controls' ids, and these are the ids that the
    // notifications carry.
    EXPECT_EQ(1008, GetDlgCtrlID(button));
    EXPECT_EQ(1005, GetDlgCtrlID(knob));
    EXPECT_EQ(parent, GetParent(knob));

    Log.clear();
    // The first press and release lie inside the button and give one BN_CLICKED. The second
    // release, at (-50,-50), lies outside, so the expected list holds a single click.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); // released outside: no click
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));

    EXPECT_EQ(0, W.GaugeGetPos(knob));
    SendMessageA(knob, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    // Each move is measured from the press point, not from the previous move, and each one
    // notifies; the button-up at the last point adds no entry.
    SendMessageA(knob, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));  // 15 up: 15 degrees
    SendMessageA(knob, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 40)); // 20 down from the start: wraps to 340
    SendMessageA(knob, WM_LBUTTONUP, 0, MAKELPARAM(10, 40));
    // 340 to 350 shows one WHEEL_DELTA notch adds 10 degrees, where the arrow keys in the next
    // test add 1.
    SendMessageA(knob, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); // one notch forward: 350
    EXPECT_EQ(350, W.GaugeGetPos(knob));
    EXPECT_NE(0, W.GaugeSetPos(knob, 90, 1)); // no notification
    EXPECT_EQ(90, W.GaugeGetPos(knob));
    // Zero is the failure answer: GaugeSetPos does nothing to a window that is not a knob.
    EXPECT_EQ(0, W.GaugeSetPos(button, 90, 1)); // not a gauge

    const std::vector<Received> expected = {
        {WM_COMMAND, 1008, BN_CLICKED, button},
        {WM_NOTIFY, 1005, 15, knob},
        {WM_NOTIFY, 1005, 340, knob},
        {WM_NOTIFY, 1005, 350, knob},
    };
    EXPECT_EQ(expected, Log) << "expected " << Show(expected) << "\n  actual " << Show(Log);
    DestroyWindow(parent);
}

// The arrow keys turn the knob one degree, wrapping at 0, and notify; other
// keys do nothing.
TEST(Widgets, ArrowKeysTurnTheKnobByOneDegree)
{
    ASSERT_EQ(1, LoadVelvane(&W));
    ASSERT_TRUE(SetCurrentDirectoryA(TEST_STAGE_DIR));
    W.InitEngine("Corvel.sks", 0);
    HWND parent = MakeParent();
    HWND knob =
        W.KnobGauge(parent, TEST_STAGE_DIR "/Resource/BTN_Gauge01.png", 303, 527, 0, 0, 1005, 0, 0, 1, 0);
    ASSERT_TRUE(IsWindow(knob));
    // Answering DLGC_WANTARROWS makes a dialog manager pass arrow keys to the knob instead of
    // using them to move focus.
    EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(knob, WM_GETDLGCODE, 0, 0));

    // The expected positions imply a start at 1 here: UP 2, RIGHT 3, DOWN 2, LEFT 1, LEFT 0, LEFT
    // wraps to 359, HOME and SPACE send nothing, RIGHT wraps back to 0. That gives seven
    // notifications for nine keys.
    const WPARAM keys[] = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_LEFT, VK_LEFT, VK_HOME, VK_SPACE, VK_RIGHT};
    Log.clear();
    for (WPARAM key : keys)
        SendMessageA(knob, WM_KEYDOWN, key, 0);
    const std::vector<Received> expected = {
        {WM_NOTIFY, 1005, 2, knob}, {WM_NOTIFY, 1005, 3, knob}, {WM_NOTIFY, 1005, 2, knob},
        {WM_NOTIFY, 1005, 1, knob}, {WM_NOTIFY, 1005, 0, knob}, {WM_NOTIFY, 1005, 359, knob},
        {WM_NOTIFY, 1005, 0, knob},
    };
    EXPECT_EQ(expected, Log) << "expected " << Show(expected) << "\n  actual " << Show(Log);
    EXPECT_EQ(0, W.GaugeGetPos(knob));
    DestroyWindow(parent);
}

TEST(Widgets, DimWindowAroundADialogAndNoRegionWindow)
{
    // Nothing in this test loads W. It relies on an earlier test in the same process having done
    // so, and the assert stops it if none has.
    ASSERT_TRUE(W.CreateDW);
    HWND owner = MakeParent();
    int dw = W.CreateDW(owner);
    // CreateDW returns the dim window's handle as an int, which is widened through INT_PTR back to
    // a handle.
    HWND dim = (HWND)(INT_PTR)dw;
    ASSERT_TRUE(IsWindow(dim));
    EXPECT_EQ(owner, GetWindow(dim, GW_OWNER));
    EXPECT_TRUE(IsWindowVisible(dim));
    RECT a, b;
    GetWindowRect(owner, &a);
    GetWindowRect(dim, &b);
    EXPECT_TRUE(EqualRect(&a, &b));
    // DestroyDW takes the caller's variable by pointer so that it can zero it (checked below).
    // After that, the zeroed value and a null pointer both return 0.
    EXPECT_NE(0, W.DestroyDW(&dw));
    EXPECT_FALSE(IsWindow(dim));

    // on the screen the owner shows through darkened, also where nothing
    // composites windows
    const COLORREF colour = RGB(200, 120, 60);
    Solid(owner, colour, 0, 0, 800, 614);
    FlushEvents();
    POINT middle = {400, 300};
    ClientToScreen(owner, &middle);
    // Asserting the undimmed colour first means a mismatch below comes from the dim window, not
    // from the painting.
    ASSERT_EQ(ScreenPixel(middle.x, middle.y), colour);
    dw = W.CreateDW(owner);
    dim = (HWND)(INT_PTR)dw;
    FlushEvents();
    COLORREF dimmed = ScreenPixel(middle.x, middle.y);
    // The expected channels are 200*145/255 = 113, 120*145/255 = 68 and 60*145/255 = 34; the
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR(GetRValue(dimmed), 200 * 145 / 255, 2) << std::hex << dimmed;
    EXPECT_NEAR(GetGValue(dimmed), 120 * 145 / 255, 2) << std::hex << dimmed;
    EXPECT_NEAR(GetBValue(dimmed), 60 * 145 / 255, 2) << std::hex << dimmed;
    EXPECT_NE(0, W.DestroyDW(&dw));
    FlushEvents();
    EXPECT_EQ(ScreenPixel(middle.x, middle.y), colour) << "nothing left of it";
    EXPECT_EQ(0, dw);
    EXPECT_FALSE(IsWindow(dim));
    EXPECT_EQ(0, W.DestroyDW(&dw)); // a second end does nothing
    EXPECT_EQ(0, W.DestroyDW(0));
    // The owner was never given to SkinWindow, so it has no region window; the next test skins its
    // window and then gets one.
    EXPECT_EQ((HWND)0, W.GetDWMregion(owner));

    HWND box = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 90, 16,
                               owner, (HMENU)1003, 0, 0);
    EXPECT_NE(0, W.SkinChildCtrl(box, 0));
    EXPECT_NE(0, W.Border(box, 9, 9, 92, 18, 0, 1));
    HDC dc = GetDC(box);
    EXPECT_NE(0, SendMessageA(owner, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)box)); // the skin's brush
    ReleaseDC(box, dc);
    DestroyWindow(owner);
}

TEST(Widgets, OnASeeThroughWindowTheWidgetsShowWhatLiesBehindAroundTheirShapes)
{
    ASSERT_EQ(1, LoadVelvane(&W));
    ASSERT_TRUE(SetCurrentDirectoryA(TEST_STAGE_DIR));
    ASSERT_NE(0, W.InitEngine("Corvel.sks", 0));
    const COLORREF visual = RGB(0, 200, 0);
    HWND main = MakeParent();
    ASSERT_TRUE(main);
    // At 100,100 and 800 by 614, the main window lines up exactly with the solid window made at
    // the same rectangle.
    MoveWindow(main, 100, 100, 800, 614, TRUE);
    ASSERT_NE(0, W.SkinWindow(main, "Close"));
    HWND knob =
        W.KnobGauge(main, TEST_STAGE_DIR "/Resource/BTN_Gauge01.png", 303, 427, 0, 0, 1005, 0, 0, 0, 0);
    HWND button = W.ButtonImage(main, TEST_STAGE_DIR "/Resource/SelectImage.png", 600, 427, 1008, 5);
    HWND box = CreateWindowExA(0, "BUTTON", "Use visual plugin", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 127,
                               442, 150, 16, main, (HMENU)1009, 0, 0);
    ASSERT_NE(0, W.SkinChildCtrl(box, 0));
    // (the controller's layout: the three side by side) the visual behind
    // the main window, the region window hidden
    HWND behind = Solid(0, visual, 100, 100, 800, 614);
    ShowWindow(W.GetDWMregion(main), SW_HIDE);
    SetWindowPos(main, behind, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(main); // Wine raises the active window over the others
    FlushEvents();

    struct Look {
        const char *what;
        HWND window;
        int x, y; // in the window
        bool visualThere;
    };
    RECT k, b, c;
    GetWindowRect(knob, &k);
    GetWindowRect(button, &b);
    GetWindowRect(box, &c);
    // The corners and the check box's area past its label lie outside the widgets' shapes and must
    // show the visual, while the middles and the box must hide it.
    const Look looks[] = {
        {"knob's corner", knob, 1, 1, true},
        {"knob's middle", knob, (k.right - k.left) / 2, (k.bottom - k.top) / 2 + 6, false},
        {"image button's corner", button, 1, 1, true},
        {"image button's middle", button, (b.right - b.left) / 2, (b.bottom - b.top) / 2, false},
        {"check box past its label", box, c.right - c.left - 4, 8, true},
        {"check box's box", box, 6, 8, false},
    };
    for (const Look &l : looks) {
        RECT r;
        GetWindowRect(l.window, &r);
        COLORREF p = ScreenPixel(r.left + l.x, r.top + l.y);
        // Each look checks presence or absence alike by comparing the two booleans.
        EXPECT_EQ(p == visual, l.visualThere) << l.what << ": " << std::hex << p;
    }
    // and around the knob's shape no pixel blends the knob's greys and blues
    // with the visual's green: each is the visual's or the knob's own
    int fringe = 0;
    for (int y = 0; y < k.bottom - k.top; ++y)
        for (int x = 0; x < k.right - k.left; ++x) {
            COLORREF p = ScreenPixel(k.left + x, k.top + y);
            // A pixel is counted when it is not exactly the visual yet its green exceeds both red
            // and blue by more than 40. For example, RGB(60,140,80) counts, while the visual
            // RGB(0,200,0) itself is skipped.
            if (p != visual && GetGValue(p) > GetRValue(p) + 40 && GetGValue(p) > GetBValue(p) + 40) ++fringe;
        }
    EXPECT_EQ(0, fringe) << "pixels of the knob's edge blended with the visual";
    DestroyWindow(behind);
    DestroyWindow(main);
}

// A window of another module's class that bears a widget's class name is no
// widget: the gauge and dimming calls refuse it and leave its data alone.
TEST(Widgets, AForeignWindowNamedLikeAWidgetIsRefused)
{
    ASSERT_EQ(1, LoadVelvane(&W));
    const char *const names[] = {"VelvaneKnobGauge", "VelvaneDimWindow"};
    for (const char *name : names) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(0);
        wc.lpszClassName = name;
        RegisterClassExA(&wc);
        // The class is registered by this test's own module under the widget's name, so only the
        // name matches.
        HWND foreign = CreateWindowExA(0, name, "foreign", WS_POPUP, 0, 0, 40, 40, 0, 0, wc.hInstance, 0);
        ASSERT_TRUE(foreign) << name;
        const int pattern = 0x5A5A5A5A;
        int data[32];
        for (int &d : data)
            d = pattern;
        // The pattern-filled array becomes the window's user data, so any write the library makes
        // through that pointer shows up as a changed entry.
        SetWindowLongPtrA(foreign, GWLP_USERDATA, (LONG_PTR)data);

        EXPECT_EQ(0, W.GaugeGetPos(foreign)) << name;
        EXPECT_EQ(0, W.GaugeSetPos(foreign, 90, 1)) << name;
        // The handle is passed in the int form that CreateDW returns, as DestroyDW expects.
        int dw = (int)(INT_PTR)foreign;
        EXPECT_EQ(0, W.DestroyDW(&dw)) << name;
        EXPECT_TRUE(IsWindow(foreign)) << name << " survived";
        int changed = 0;
        for (int d : data)
            changed += d != pattern;
        EXPECT_EQ(0, changed) << name << ": its data was written to";
        DestroyWindow(foreign);
    }
}
