// The visual's menu, built in this process on the engine's own state as the
// window thread builds it for a right-click: its items' texts, order and
// ticks on the bench's monitors.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine_state.h"
#include "monitor_rects.h"

EngineState Engine;

// The export behind "Save video of this piece…" is the video tests' part;
// here only the item that starts it is looked at.
void SaveVideoOfPiece(HWND) {}

struct Item {
    UINT id;
    std::string text; // UTF-8
    bool checked, greyed;
    bool operator==(const Item &o) const
    {
        return id == o.id && text == o.text && checked == o.checked && greyed == o.greyed;
    }
};

static std::ostream &operator<<(std::ostream &out, const Item &i)
{
    return out << "{" << i.id << " \"" << i.text << "\"" << (i.checked ? " ticked" : "")
               << (i.greyed ? " greyed" : "") << "}";
}

static std::vector<Item> Items(HMENU menu)
{
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t wide[128] = {};
        char text[256] = {};
        GetMenuStringW(menu, (UINT)i, wide, 128, MF_BYPOSITION);
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, 0, 0);
        UINT state = GetMenuState(menu, (UINT)i, MF_BYPOSITION);
        items.push_back({GetMenuItemID(menu, i), text, (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
    }
    return items;
}

// "W x H" of each monitor, in the engine's order.
static std::vector<std::string> MonitorSizes()
{
    std::vector<std::string> sizes;
    for (const RECT &r : MonitorRects())
        sizes.push_back(std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top));
    return sizes;
}

TEST(VisualMenu, FullScreenThenOneItemPerMonitorPrimaryFirstThenSaveVideo)
{
    std::vector<std::string> sizes = MonitorSizes();
    ASSERT_EQ(sizes.size(), 2u) << "the bench shows two monitors";
    ASSERT_EQ(sizes[0], "1280 x 1024") << "the bench's primary monitor";
    InitializeCriticalSection(&Engine.lock);
    const std::string monitor2 = "Full screen on monitor 2 (" + sizes[1] + ")";
    const std::string save = u8"Save video of this piece\u2026";
    struct Case {
        int fullScreenOn;  // 0 while docked
        const char *piece; // the piece heard; 0 while nothing plays
        std::vector<Item> items;
    };
    const Case cases[] = {
        {0,
         0,
         {{MENU_FULL_SCREEN, "Full screen", false, false},
          {MENU_MONITOR_FIRST, "Full screen on monitor 1 (1280 x 1024)", false, false},
          {MENU_MONITOR_FIRST + 1, monitor2, false, false},
          {MENU_SAVE_VIDEO, save, false, true}}},
        {2,
         "C:\\Music\\a.ogg",
         {{MENU_FULL_SCREEN, "Full screen", true, false},
          {MENU_MONITOR_FIRST, "Full screen on monitor 1 (1280 x 1024)", false, false},
          {MENU_MONITOR_FIRST + 1, monitor2, true, false},
          {MENU_SAVE_VIDEO, save, false, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fullScreenOn);
        Engine.fullScreen.monitor = c.fullScreenOn;
        Engine.requests.musicWanted = c.piece != 0;
        Engine.player.playing = c.piece != 0;
        lstrcpynA(Engine.requests.musicPath, c.piece ? c.piece : "", sizeof Engine.requests.musicPath);
        HMENU menu = BuildVisualMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(Items(menu), c.items);
        DestroyMenu(menu);
    }
    Engine.fullScreen.monitor = 0;
}
