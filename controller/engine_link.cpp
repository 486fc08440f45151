// The engine link: the engine's command window is found once by class and
// title, kept in the property list, and sent short text commands.
#include "engine_link.h"
#include "controller_state.h"
#include "docking.h"
#include "outside/pictora.h"
#include "../common/bounded_text.h"
#include <stdio.h>

// The engine's handle is kept as a named value of the hidden list box rather
// than in a variable: other code may look the same property up by name.
static const char ENGINE_PROPERTY[] = "WPHANDLE";
// Every key ends in a character no name holds: LB_FINDSTRING matches prefixes,
// and this end keeps "WP" from finding "WPHANDLE".
static const char PROPERTY_END[] = "|";

static void PropertyKey(const char *name, char *key, size_t size)
{
    JoinText(key, size, name, PROPERTY_END);
}

static HWND PropertyList()
{
    return GetDlgItem(MainWindow, IDC_PROPERTY_LIST);
}

void SetProperty(const char *name, LONG_PTR value)
{
    char key[TEXT_SIZE];
    PropertyKey(name, key, sizeof key);
    HWND list = PropertyList();
    if (!list)
        list = CreateWindowExA(0, "LISTBOX", NULL, WS_CHILD | LBS_HASSTRINGS, 0, 0, 0, 0, MainWindow,
                               (HMENU)(INT_PTR)IDC_PROPERTY_LIST, zInstance(), NULL);
    if (!list) return;
    LRESULT index = SendMessageA(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)key);
    if (index < 0) index = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)key);
    if (index >= 0) SendMessageA(list, LB_SETITEMDATA, (WPARAM)index, value);
}

LONG_PTR GetProperty(const char *name)
{
    HWND list = PropertyList();
    if (!list) return 0;
    char key[TEXT_SIZE];
    PropertyKey(name, key, sizeof key);
    LRESULT index = SendMessageA(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)key);
    if (index < 0) return 0;
    return SendMessageA(list, LB_GETITEMDATA, (WPARAM)index, 0);
}

HWND FindEngineWindow()
{
    if (DiscoveredEngine) return DiscoveredEngine;
    HWND engine = (HWND)GetProperty(ENGINE_PROPERTY);
    if (engine) return engine;
    engine = FindWindowA(ENGINE_WINDOW_NAME, ENGINE_WINDOW_NAME);
    if (!engine) return 0;
    SetProperty(ENGINE_PROPERTY, (LONG_PTR)engine);
    // When the property list cannot hold the handle, the docking and the
    // "PARENT," command of this discovery reach the window just found instead
    // of searching again (which would discover it again, without end).
    DiscoveredEngine = engine;
    DockEngineWindow();
    SendParent();
    DiscoveredEngine = 0;
    return engine;
}

LRESULT SendEngineCommand(const char *text)
{
    char buffer[ENGINE_COMMAND_SIZE] = {};
    CopyText(buffer, sizeof buffer, text);
    HWND engine = FindEngineWindow();
    if (!engine) return 0;
    return SendMessageA(engine, WM_SETTEXT, 0, (LPARAM)buffer);
}

// Command word and argument joined in a command-sized buffer.
static void SendWithArgument(const char *word, const char *argument)
{
    char text[ENGINE_COMMAND_SIZE] = {};
    JoinText(text, sizeof text, word, argument);
    SendEngineCommand(text);
}

void FormatParentCommand(HWND main, char *text, size_t size)
{
    // the handle unsigned, each number after one blank
    snprintf(text, size, "%s %lu, %d", ENGINE_COMMAND_PARENT, (unsigned long)(UINT_PTR)main,
             ENGINE_PARENT_CONSTANT);
}

void SendParent()
{
    char text[ENGINE_COMMAND_SIZE] = {};
    FormatParentCommand(MainWindow, text, sizeof text);
    SendEngineCommand(text);
}

void SendPlay(const char *path)
{
    SendWithArgument(ENGINE_COMMAND_PLAY, path);
}
void SendStop()
{
    SendEngineCommand(ENGINE_COMMAND_STOP);
}
void SendPlugin(const char *path)
{
    SendWithArgument(ENGINE_COMMAND_PLUGIN, path);
}
void SendDestroy()
{
    SendEngineCommand(ENGINE_COMMAND_DESTROY);
}
