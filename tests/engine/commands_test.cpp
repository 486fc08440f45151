// The engine's command parser, run in this process on the engine's own state:
// each text is handed to RunCommand as the window thread would, and what it
// wrote down for the other threads is compared with the expected request.
#include <gtest/gtest.h>
#include <string>
#include "engine_state.h"

EngineState Engine;

TEST(EngineCommands, ParentHandles)
{
    struct Case {
        const char *args; // the text after "PARENT,"
        int parsed;
        uint32_t handle;
    };
    const Case cases[] = {
        {" 2296422, 1010", 1, 2296422},
        {" 2296422", 1, 2296422},              // the constant is not needed
        {"2296422, 1010", 1, 2296422},         // no blank in front
        {"   7 , 1010", 1, 7},                 // blanks around the number
        {" 4294967295, 1010", 1, 4294967295u}, // the largest 32-bit handle
        {" 4294967296, 1010", 0, 0},           // one past 32 bits
        {" 99999999999999999999999", 0, 0},    // far past 64 bits: no wrap
        {" 0, 1010", 0, 0},                    // no window
        {"", 0, 0},
        {" , 1010", 0, 0},
        {" -5, 1010", 0, 0},
        {" 12x, 1010", 0, 0},
        {"abc", 0, 0},
    };
    for (const Case &c : cases) {
        uint32_t handle = 0;
        EXPECT_EQ(ParseParentHandle(c.args, &handle), c.parsed) << c.args;
        EXPECT_EQ(handle, c.handle) << c.args;
    }
}

// What a command left in the engine's state.
struct Outcome {
    uint32_t controller;
    int musicWanted;
    LONG musicGeneration, pluginGeneration;
    std::string musicPath, pluginPath;
    int destroyed;
    char woken; // the thread to wake once the sender has its answer: 'P'layer, 'R'ender or 0
    bool operator==(const Outcome &o) const
    {
        return controller == o.controller && musicWanted == o.musicWanted &&
               musicGeneration == o.musicGeneration && pluginGeneration == o.pluginGeneration &&
               musicPath == o.musicPath && pluginPath == o.pluginPath && destroyed == o.destroyed &&
               woken == o.woken;
    }
};

static std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    return out << "{controller " << o.controller << ", music " << o.musicWanted << " gen "
               << o.musicGeneration << " \"" << o.musicPath.substr(0, 24) << "\" (" << o.musicPath.size()
               << "), plugin gen " << o.pluginGeneration << " \"" << o.pluginPath.substr(0, 24) << "\" ("
               << o.pluginPath.size() << "), destroyed " << o.destroyed << ", wakes "
               << (o.woken ? o.woken : '-') << "}";
}

static Outcome RunText(const std::string &text)
{
    InitializeCriticalSection(&Engine.lock);
    Engine.controller = (HWND)(UINT_PTR)77; // learnt before
    Engine.window = CreateWindowExA(0, "STATIC", "ORVANEHOST", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, 0);
    memset(&Engine.requests, 0, sizeof Engine.requests);
    HANDLE player = CreateEventA(0, FALSE, FALSE, 0), render = CreateEventA(0, FALSE, FALSE, 0);
    Engine.playerWake = player;
    Engine.renderWake = render;
    HANDLE wake = RunCommand(text.c_str());
    Outcome o = {(uint32_t)(UINT_PTR)Engine.controller,
                 Engine.requests.musicWanted,
                 Engine.requests.musicGeneration,
                 Engine.requests.pluginGeneration,
                 Engine.requests.musicPath,
                 Engine.requests.pluginPath,
                 !IsWindow(Engine.window),
                 wake == player   ? 'P'
                 : wake == render ? 'R'
                 : wake           ? '?'
                                  : (char)0};
    CloseHandle(player);
    CloseHandle(render);
    if (IsWindow(Engine.window)) DestroyWindow(Engine.window);
    DeleteCriticalSection(&Engine.lock);
    return o;
}

TEST(EngineCommands, EachTextAndWhatItAsks)
{
    // the longest argument a 512-byte command leaves after "PLAY," / "PLUGIN,"
    const std::string longPlay(511 - 5, 'a'), longPlugin(511 - 7, 'b');
    struct Case {
        std::string text;
        Outcome expected;
    };
    const Case cases[] = {
        {"PARENT, 2296422, 1010", {2296422, 0, 0, 0, "", "", 0, 0}},
        {"PARENT,abc", {77, 0, 0, 0, "", "", 0, 0}}, // a bad announcement keeps the controller
        {"PARENT, 4294967296, 1010", {77, 0, 0, 0, "", "", 0, 0}},
        {"PLAY,C:\\Music\\a.mp3", {77, 1, 1, 0, "C:\\Music\\a.mp3", "", 0, 'P'}},
        {"PLAY,", {77, 1, 1, 0, "", "", 0, 'P'}},
        {"PLAY," + std::string(700, 'a'), {77, 1, 1, 0, longPlay, "", 0, 'P'}}, // cut at the command size
        {"STOP", {77, 0, 1, 0, "", "", 0, 'P'}},
        {"PLUGIN,C:\\P\\Vortiq.dll", {77, 0, 0, 1, "", "C:\\P\\Vortiq.dll", 0, 'R'}},
        {"PLUGIN," + std::string(700, 'b'), {77, 0, 0, 1, "", longPlugin, 0, 'R'}},
        {"DESTROY", {77, 0, 0, 0, "", "", 1, 0}},
        // words match exactly, case and all: nothing is asked
        {"", {77, 0, 0, 0, "", "", 0, 0}},
        {"parent, 1, 1010", {77, 0, 0, 0, "", "", 0, 0}},
        {"PLAY", {77, 0, 0, 0, "", "", 0, 0}},
        {"PLUGINX", {77, 0, 0, 0, "", "", 0, 0}},
        {"STOPPED", {77, 0, 0, 0, "", "", 0, 0}},
        {"destroy", {77, 0, 0, 0, "", "", 0, 0}},
        {"DESTROY ", {77, 0, 0, 0, "", "", 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunText(c.text), c.expected) << c.text.substr(0, 40);
}
