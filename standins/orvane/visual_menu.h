// The visual's menu (visual_menu.cpp): its command ids, which its items
// send to the engine window as WM_COMMAND.
#pragma once
#include <windows.h>

// Monitors the engine tells apart (the menu's items and Ctrl+arrows).
const int MONITORS_MAX = 16;

// "Full screen", on or off.
const UINT MENU_FULL_SCREEN = 100;
// "Full screen on monitor N (W x H)": one id each from here on, the first
// monitor's first.
const UINT MENU_MONITOR_FIRST = 101;
// "Save video of this piece…"
const UINT MENU_SAVE_VIDEO = MENU_MONITOR_FIRST + MONITORS_MAX;
