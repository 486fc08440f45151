// Docking against the recording engine window: its moves, shows and hides
// as the window itself receives them, interleaved with the commands it is
// sent, and its place in the Z order.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "engine_recorder.h"
#include "panel_window.h"
#include "recording_outside.h"
#include "controller/docking.h"
#include "controller/engine_link.h"

// What the engine window saw, in order: "place x,y wxh", "show", "hide",
// and "text <command>".
static std::vector<std::string> Seen;
// The recorder's own procedure, saved when StartEngine subclasses it, so every message still
// reaches the recorder after SeeingProc logs it.
static WNDPROC RecorderProc;

// Logs in arrival order. A single WM_WINDOWPOSCHANGED that both moves and shows gives "place"
// before "show", and the rectangle is read after the change.
static LRESULT CALLBACK SeeingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_WINDOWPOSCHANGED) {
        const WINDOWPOS *p = (const WINDOWPOS *)lp;
        // A pure Z-order change has both flags set and logs nothing.
        if ((p->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            RECT r;
            GetWindowRect(w, &r);
            Seen.push_back("place " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
        }
        if (p->flags & SWP_SHOWWINDOW) Seen.push_back("show");
        if (p->flags & SWP_HIDEWINDOW) Seen.push_back("hide");
    }
    // The engine receives commands as WM_SETTEXT, as the expected "text" entries show.
    if (m == WM_SETTEXT && lp) Seen.push_back(std::string("text ") + (const char *)lp);
    return CallWindowProcA(RecorderProc, w, m, wp, lp);
}

// An extra unowned top-level window, used to build Z orders around the main window.
static HWND OpenTopLevel(const char *title)
{
    return CreateWindowExA(0, "PANELTESTMAIN", title, WS_POPUP, 0, 0, 20, 20, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

// The insets that the recording double answers for skGetSystemMetrics 27 to 30, read as left, top,
// right, bottom.
static void Insets(int left, int top, int right, int bottom)
{
    OutsideReturns["skGetSystemMetrics(27)"] = left;
    OutsideReturns["skGetSystemMetrics(28)"] = top;
    OutsideReturns["skGetSystemMetrics(29)"] = right;
    OutsideReturns["skGetSystemMetrics(30)"] = bottom;
}

class Docking : public ::testing::Test
{
  protected:
    // The 800x614 main window at 100,100 with insets 8,30,8,8 gives an inner area of 108,130 and
    // 784x576 (800-16, 614-38).
    void SetUp() override
    {
        ResetOutside();
        Insets(8, 30, 8, 8);
        ASSERT_TRUE(OpenPanelMainWindow(100, 100, 800, 614));
        RECT r;
        GetWindowRect(MainWindow, &r);
        // The docking numbers depend on the main window being exactly where it was asked to be.
        ASSERT_EQ(r.left, 100);
        ASSERT_EQ(r.bottom, 714);
    }
    void TearDown() override
    {
        for (HWND w : others)
            DestroyWindow(w);
        if (engine) DestroyWindow(engine);
        ClosePanelMainWindow();
    }
    // The recording engine window, already known to the link (so that the
    // discovery's own docking and "PARENT," are out of the way).
    void StartEngine(bool known)
    {
        // With known set, FindEngineWindow runs here, so discovery's docking and its PARENT text
        // happen before Seen is cleared.
        engine = OpenEngineRecorder();
        ASSERT_TRUE(engine);
        RecorderProc = (WNDPROC)SetWindowLongPtrA(engine, GWLP_WNDPROC, (LONG_PTR)SeeingProc);
        if (known) {
            ASSERT_EQ(FindEngineWindow(), engine);
        }
        Seen.clear();
        OutsideCalls.clear();
    }
    HWND Other(const char *title)
    {
        HWND w = OpenTopLevel(title);
        others.push_back(w);
        return w;
    }
    std::string Parent()
    {
        // The main window's handle in unsigned decimal, followed by 1010.
        return "text PARENT, " + std::to_string((unsigned long)(UINT_PTR)MainWindow) + ", 1010";
    }
    HWND engine = 0;
    std::vector<HWND> others;
};

// One docking reads the four insets in order and then the region window.
static const std::vector<std::string> DOCK_CALLS = {"skGetSystemMetrics(27)", "skGetSystemMetrics(28)",
                                                    "skGetSystemMetrics(29)", "skGetSystemMetrics(30)",
                                                    "skGetDWMregion(main)"};

TEST_F(Docking, EachActionAsTheEngineWindowSeesIt)
{
    StartEngine(false);
    struct Step {
        const char *action;
        std::vector<std::string> seen;
    };
    // On show, the first place keeps the docked bottom but lifts the top to -2000: 130+576+2000
    // gives 2706, and after the move 180+576+2000 gives 2756. The engine is then docked, told PLAY
    // and shown.
    const Step steps[] = {
        // the first docking discovers the engine: docked, then announced
        {"dock", {"place 108,130 784x576", Parent()}},
        {"show",
         {"place 108,-2000 784x2706", "place 108,130 784x576", "text PLAY,C:\\Music\\a b.mp3", "show"}},
        {"hide", {"hide", "text STOP"}},
        // hidden, it still follows the main window
        {"move", {"place 208,180 784x576"}},
        {"show",
         {"place 208,-2000 784x2756", "place 208,180 784x576", "text PLAY,C:\\Music\\a b.mp3", "show"}},
        {"no insets", {"place 200,150 800x614"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.action);
        Seen.clear();
        std::string a = s.action;
        if (a == "dock") DockEngineWindow();
        if (a == "show") ShowVisual("C:\\Music\\a b.mp3");
        if (a == "hide") HideVisual();
        if (a == "move") {
            MoveWindow(MainWindow, 200, 150, 800, 614, FALSE);
            DockEngineWindow();
        }
        if (a == "no insets") {
            Insets(0, 0, 0, 0);
            DockEngineWindow();
        }
        EXPECT_TRUE(SameCalls(s.seen, Seen));
        // The engine is visible only after a show, or after "no insets", which follows a show and
        // keeps it visible.
        EXPECT_EQ(IsWindowVisible(engine) != 0, a == "show" || a == "no insets");
    }
}

// ShowVisual reads left, right, bottom and the region but skips 28, the top inset, and then runs a
// full docking.
TEST_F(Docking, InsetsAreReadInOrderAndShowVisualSkipsTheTopOne)
{
    StartEngine(true);
    DockEngineWindow();
    EXPECT_TRUE(SameCalls(DOCK_CALLS, OutsideCalls));
    OutsideCalls.clear();
    ShowVisual("C:\\a.mp3");
    std::vector<std::string> show = {"skGetSystemMetrics(27)", "skGetSystemMetrics(29)",
                                     "skGetSystemMetrics(30)", "skGetDWMregion(main)"};
    show.insert(show.end(), DOCK_CALLS.begin(), DOCK_CALLS.end());
    EXPECT_TRUE(SameCalls(show, OutsideCalls));
}

// The engine is placed just after the window that follows the anchor: the main window, or the
// window skGetDWMregion returns.
TEST_F(Docking, TheEngineWindowGoesBehindTheWindowAfterTheAnchor)
{
    StartEngine(true);
    // Z order from the top: engine, main, follower (then whatever else)
    HWND follower = Other("follower");
    SetWindowPos(follower, MainWindow, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(engine, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(MainWindow, GW_HWNDNEXT), follower);

    DockEngineWindow(); // no region window: the main window is the anchor
    EXPECT_EQ(GetWindow(MainWindow, GW_HWNDNEXT), follower);
    EXPECT_EQ(GetWindow(follower, GW_HWNDNEXT), engine);

    // with a region window, the engine goes behind the window after it
    HWND region = Other("region"), behind = Other("behind region");
    SetWindowPos(region, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(behind, region, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The double returns ints, so the handle is stored truncated to int.
    OutsideReturns["skGetDWMregion"] = (int)(INT_PTR)region;
    DockEngineWindow();
    EXPECT_EQ(GetWindow(region, GW_HWNDNEXT), behind);
    EXPECT_EQ(GetWindow(behind, GW_HWNDNEXT), engine);
}

// When nothing follows the anchor, the engine goes to the bottom of the Z order.
TEST_F(Docking, WithNothingBehindTheAnchorTheEngineGoesToTheBottom)
{
    StartEngine(true);
    HWND region = Other("region");
    SetWindowPos(region, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(region, GW_HWNDNEXT), (HWND)0);
    OutsideReturns["skGetDWMregion"] = (int)(INT_PTR)region;
    DockEngineWindow();
    EXPECT_EQ(GetWindow(region, GW_HWNDNEXT), engine) << "not lifted over the controller";
    // Checks the engine was not raised to the top, over the controller.
    EXPECT_NE(GetWindow(engine, GW_HWNDFIRST), engine);
}

// With no engine, docking, show and hide must move no other window.
TEST_F(Docking, WithoutAnEngineNothingMovesUntilItExists)
{
    HWND bystander = Other("bystander");
    MoveWindow(bystander, 5, 6, 70, 80, FALSE);
    DockEngineWindow();
    ShowVisual("C:\\a.mp3");
    HideVisual();
    RECT r;
    GetWindowRect(bystander, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(FindEngineWindow(), (HWND)0);
    // once the engine window exists, the next docking finds and places it
    StartEngine(false);
    DockEngineWindow();
    EXPECT_TRUE(SameCalls({"place 108,130 784x576", Parent()}, Seen));
}
