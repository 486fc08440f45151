// The text protocol between the controller and the engine program, defined
// once for both sides: the engine's command window, its notification to the
// controller, and the command words written into that window with WM_SETTEXT.
#pragma once
#include <windows.h>

// Class name and title of the engine's command window (16-byte buffer).
const char ENGINE_WINDOW_NAME[16] = "ORVANEHOST";

// The registered message the engine sends to the controller's main window,
// and its wParam that ends the controller's visual mode.
const char ENGINE_NOTIFY_NAME[] = "Orvanenotification";
const WPARAM ENGINE_NOTIFY_VISUAL_OFF = (WPARAM)-80;

// Every command travels in a zero-filled buffer of this many bytes, so a
// command carries at most 511 characters.
const int ENGINE_COMMAND_SIZE = 512;

// Command words; those followed by a comma take an argument.
const char ENGINE_COMMAND_PARENT[] = "PARENT,";
const char ENGINE_COMMAND_PLAY[] = "PLAY,";
const char ENGINE_COMMAND_STOP[] = "STOP";
const char ENGINE_COMMAND_PLUGIN[] = "PLUGIN,";
const char ENGINE_COMMAND_DESTROY[] = "DESTROY";

// The second number of "PARENT,"; the engine needs nothing from it.
const int ENGINE_PARENT_CONSTANT = 1010;
