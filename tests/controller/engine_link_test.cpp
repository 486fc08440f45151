// The engine link against a recording engine window: discovery, the
// property list, and the command texts as the engine receives them.
#include <gtest/gtest.h>
#include <string>
#include "engine_recorder.h"
#include "panel_window.h"
#include "recording_outside.h"
#include "controller/engine_link.h"

class EngineLink : public ::testing::Test
{
  protected:
    // The insets make the docked area 108,130 and 784x576 inside the 800x614 main window.
    void SetUp() override
    {
        ResetOutside();
        // skin insets left, top, right, bottom
        OutsideReturns["skGetSystemMetrics(27)"] = 8;
        OutsideReturns["skGetSystemMetrics(28)"] = 30;
        OutsideReturns["skGetSystemMetrics(29)"] = 8;
        OutsideReturns["skGetSystemMetrics(30)"] = 8;
        ASSERT_TRUE(OpenPanelMainWindow(100, 100, 800, 614));
    }
    void TearDown() override
    {
        if (engine) DestroyWindow(engine);
        ClosePanelMainWindow();
    }
    std::string Parent()
    {
        return "PARENT, " + std::to_string((unsigned long)(UINT_PTR)MainWindow) + ", 1010";
    }
    HWND engine = 0;
};

// Compares against the texts the recording engine has received, in order.
static ::testing::AssertionResult SameCommands(const std::vector<std::string> &expected)
{
    return SameCalls(expected, EngineCommands());
}

// With no engine, commands are dropped and no property list is created, not even by reading a
// property.
TEST_F(EngineLink, WithoutAnEngineCommandsAreDroppedAndNothingIsStored)
{
    EngineCommands().clear();
    SendPlay("C:\\a.mp3");
    SendStop();
    EXPECT_EQ(FindEngineWindow(), (HWND)0);
    EXPECT_EQ(GetDlgItem(MainWindow, IDC_PROPERTY_LIST), (HWND)0) << "nothing to store, no list";
    EXPECT_EQ(GetProperty("WPHANDLE"), 0);
    EXPECT_EQ(GetDlgItem(MainWindow, IDC_PROPERTY_LIST), (HWND)0) << "GetProperty never creates the list";
}

TEST_F(EngineLink, TheFirstCommandDiscoversDocksAndAnnouncesOnce)
{
    // A command sent before the engine exists is lost, not queued.
    SendStop(); // no engine yet: lost
    engine = OpenEngineRecorder();
    ASSERT_TRUE(engine);
    SendPlay("C:\\Music Folder\\a, b.mp3");
    SendPlugin("C:\\VumoPlugin\\Vortiq.dll");
    SendStop();
    SendDestroy();
    // Discovery announces PARENT once, ahead of the first command; the rest follow in the order
    // they were sent.
    EXPECT_TRUE(SameCommands({Parent(), "PLAY,C:\\Music Folder\\a, b.mp3",
                              "PLUGIN,C:\\VumoPlugin\\Vortiq.dll", "STOP", "DESTROY"}));
    EXPECT_EQ(FindEngineWindow(), engine);
    // Discovery stores the engine handle under WPHANDLE.
    EXPECT_EQ((HWND)GetProperty("WPHANDLE"), engine);
    // docked over the inner area: (100, 100, 900, 714) less 8, 30, 8, 8
    RECT r;
    GetWindowRect(engine, &r);
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 784);
    EXPECT_EQ(r.bottom - r.top, 576);
}

// Handles are formatted unsigned, so 0x80000010 is written as 2147483664 rather than as a negative
// number.
TEST(ParentCommand, HandlesAreWrittenUnsignedInDecimal)
{
    struct Case {
        UINT_PTR handle;
        const char *text;
    };
    const Case cases[] = {{0x80000010u, "PARENT, 2147483664, 1010"},
                          {2296422, "PARENT, 2296422, 1010"},
                          {0xFFFFFFFFu, "PARENT, 4294967295, 1010"},
                          {0, "PARENT, 0, 1010"}};
    for (const Case &c : cases) {
        char text[512];
        FormatParentCommand((HWND)c.handle, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// "PLAY," plus 600 bytes makes 605, cut to 511 so that the text and its terminator fit in 512
// bytes.
TEST_F(EngineLink, LongCommandsAreCutTo511Bytes)
{
    engine = OpenEngineRecorder();
    FindEngineWindow();
    EngineCommands().clear();
    std::string path(600, 'p');
    SendPlay(path.c_str());
    ASSERT_EQ(EngineCommands().size(), 1u);
    EXPECT_EQ(EngineCommands()[0].size(), 511u);
    EXPECT_EQ(EngineCommands()[0], ("PLAY," + path).substr(0, 511));
}

// Names match case-blind and only as whole names, so "WP" finds nothing. Only two entries exist
// because "wphandle" replaced "WPHANDLE".
TEST_F(EngineLink, PropertiesAreCaseBlindAndWholeNames)
{
    EXPECT_EQ(GetProperty("WPHANDLE"), 0);
    SetProperty("WPHANDLE", 1234);
    SetProperty("wphandle", 5678); // the same property
    SetProperty("WPHANDLEX", 42);
    EXPECT_EQ(GetProperty("WPHANDLE"), 5678);
    EXPECT_EQ(GetProperty("WpHandle"), 5678);
    EXPECT_EQ(GetProperty("WP"), 0);
    EXPECT_EQ(GetProperty("WPHANDLEX"), 42);
    EXPECT_EQ(SendMessageA(GetDlgItem(MainWindow, IDC_PROPERTY_LIST), LB_GETCOUNT, 0, 0), 2);
}

// With MainWindow at 0 no list can hold WPHANDLE, yet discovery still returns the engine and sends
// "PARENT, 0" exactly once.
TEST_F(EngineLink, WithoutAPropertyListDiscoveryAnnouncesToTheWindowFound)
{
    // a main window that cannot hold children: the list cannot be made
    HWND real = MainWindow;
    MainWindow = 0;
    engine = OpenEngineRecorder();
    EngineCommands().clear();
    EXPECT_EQ(FindEngineWindow(), engine);
    EXPECT_EQ(GetProperty("WPHANDLE"), 0);
    EXPECT_TRUE(SameCommands({"PARENT, 0, 1010"})) << "once, without recursing";
    // Restored so TearDown closes the real window.
    MainWindow = real;
}
