// The visual's menu, built in this process on the engine's own state as the
// window thread builds it for a right-click: its items' texts, order and
// ticks on the bench's monitors.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine_state.h"
#include "monitor_rects.h"

EngineState Engine;

struct Item {
    UINT id;
    std::string text;
    bool checked;
    bool operator==(const Item &o) const { return id == o.id && text == o.text && checked == o.checked; }
};

static std::ostream &operator<<(std::ostream &out, const Item &i)
{
    return out << "{" << i.id << " \"" << i.text << "\"" << (i.checked ? " ticked" : "") << "}";
}

static std::vector<Item> Items(HMENU menu)
{
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        items.push_back(
            {GetMenuItemID(menu, i), text, (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_CHECKED) != 0});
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

TEST(VisualMenu, FullScreenThenOneItemPerMonitorPrimaryFirst)
{
    std::vector<std::string> sizes = MonitorSizes();
    ASSERT_EQ(sizes.size(), 2u) << "the bench shows two monitors";
    ASSERT_EQ(sizes[0], "1280 x 1024") << "the bench's primary monitor";
    struct Case {
        int fullScreenOn; // 0 while docked
        std::vector<Item> items;
    };
    const Case cases[] = {
        {0,
         {{MENU_FULL_SCREEN, "Full screen", false},
          {MENU_MONITOR_FIRST, "Full screen on monitor 1 (1280 x 1024)", false},
          {MENU_MONITOR_FIRST + 1, "Full screen on monitor 2 (" + sizes[1] + ")", false}}},
        {2,
         {{MENU_FULL_SCREEN, "Full screen", true},
          {MENU_MONITOR_FIRST, "Full screen on monitor 1 (1280 x 1024)", false},
          {MENU_MONITOR_FIRST + 1, "Full screen on monitor 2 (" + sizes[1] + ")", true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fullScreenOn);
        Engine.fullScreen.monitor = c.fullScreenOn;
        HMENU menu = BuildVisualMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(Items(menu), c.items);
        DestroyMenu(menu);
    }
    Engine.fullScreen.monitor = 0;
}
