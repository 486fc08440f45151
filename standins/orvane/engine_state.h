// The stand-in engine's module state and its operations, one file per task.
//
// Three threads: the window thread takes the controller's commands and only
// records them; the render thread owns the OpenGL context and every call into
// the plug-in; the player thread opens and decodes music a bounded amount
// ahead of what is heard, feeds the sound device when there is one, and
// notices the end of a piece. What they share sits under one lock, held only
// for copies, never while decoding or drawing.
//
// Read-only diagnostics for tests (the controller never reads them):
//   GWLP_USERDATA of the engine window     frames the plug-in has rendered
//   extra bytes at ENGINE_EXTRA_LEVEL      the louder of the two levels of the last frame (0..65535)
//   extra bytes at ENGINE_EXTRA_PEAK       strongest band of the last frame + 1, 0 for silence
//   extra bytes at ENGINE_EXTRA_PLUGIN     1 while a plug-in is loaded and answered PLUGIN_INFO
//   extra bytes at ENGINE_EXTRA_SWITCHES   plug-in loads carried out (the command line's included)
//   extra bytes at ENGINE_EXTRA_PLAYING    1 while a piece is heard, 0 while stopped
//   extra bytes at ENGINE_EXTRA_ENDED      pieces that came to their end by themselves
//   extra bytes at ENGINE_EXTRA_STARTED    pieces whose file was opened and began to play
// Level and band are 0 whenever nothing plays.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <stdint.h>
#include "common/engine_protocol.h"
#include "plugin/plugin_record.h"
#include "music_stream.h"
#include "visual_menu.h"

const size_t ENGINE_PATH_SIZE = 260 * 2;
const UINT WM_ENGINE_CONTROLLER_TO_FRONT = WM_APP + 1; // posted once the window was shown
// Posted by any thread when the visual is over: the window thread leaves full
// screen first, so that the controller finds its window where it left it.
const UINT WM_ENGINE_VISUAL_OFF = WM_APP + 2;
const uint32_t ENGINE_BACK_COLOR = 0xFF000000;

const int ENGINE_EXTRA_LEVEL = 0;
const int ENGINE_EXTRA_PEAK = 4;
const int ENGINE_EXTRA_PLUGIN = 8;
const int ENGINE_EXTRA_SWITCHES = 12;
const int ENGINE_EXTRA_PLAYING = 16;
const int ENGINE_EXTRA_ENDED = 20;
const int ENGINE_EXTRA_STARTED = 24;
const int ENGINE_EXTRA_BYTES = 28;

// Spectrum: 256 bands from a 512-point transform of the mono mix.
const int SPECTRUM_BANDS = 256;
const int SPECTRUM_POINTS = 512;
const uint16_t SPECTRUM_BOUND = SPECTRUM_BANDS - 1;
const unsigned LEVEL_MAX = 65535;

// Frames: never more than 60 a second, whatever the display allows.
const double FRAME_MIN_SECONDS = 1.0 / 60;
// How long a shut-down waits for a thread (a plug-in stuck in a call).
const DWORD THREAD_END_WAIT_MS = 20000;

// Full screen: the window thread looks at the pointer and the controller
// this often, and hides a pointer that has not moved for this long.
const UINT_PTR FULL_SCREEN_TIMER = 1;
const UINT FULL_SCREEN_TICK_MS = 250;
const DWORD POINTER_STILL_MS = 2000;
// Decoded sound kept in memory: a ring of the most recent frames, enough for
// the read-ahead and the spectrum's window behind the heard position.
const uint32_t RING_FRAMES = 1u << 16;
// Decoding runs this far ahead of what is heard (without a sound device).
const uint32_t READ_AHEAD_MS = 500;
// With a sound device: this many buffers queued, each this many frames.
const int WAVE_BUFFERS = 4;
const uint32_t WAVE_BUFFER_FRAMES = 4096;
// Frames decoded in one step of the player thread.
const uint32_t DECODE_STEP_FRAMES = 2048;

struct PcmRing {
    int16_t samples[RING_FRAMES * MUSIC_MAX_CHANNELS]; // interleaved, frame f at f % RING_FRAMES
    uint64_t written;                                  // frames written since the piece began
};

// The player's sound device: buffers of decoded sound queued in turn.
struct WaveDevice {
    HWAVEOUT handle;               // 0 when there is no device or it would not open
    WAVEHDR headers[WAVE_BUFFERS]; // one per buffer, prepared once
    int16_t buffers[WAVE_BUFFERS][WAVE_BUFFER_FRAMES * MUSIC_MAX_CHANNELS]; // the queued sound
    int next; // the buffer that plays after those queued
};

// What the window thread asks of the other two; read and written under Lock.
struct EngineRequests {
    char musicPath[ENGINE_PATH_SIZE];  // the piece asked for by the last "PLAY,"
    LONG musicGeneration;              // raised by every "PLAY,", "STOP" and end of a piece
    int musicWanted;                   // 1 after "PLAY,", 0 after "STOP"
    char pluginPath[ENGINE_PATH_SIZE]; // the plug-in asked for by the last "PLUGIN,"
    LONG pluginGeneration;             // raised by every "PLUGIN," (and the command line)
    int shown;                         // the window is visible and not minimised
    int redraw;                        // exposed, resized or shown: draw even if silent
    int resized;                       // PLUGIN_SIZE is due
    int quit;                          // the window is going away
};

// What the player shares with the render thread; read and written under Lock.
struct PlayerShared {
    LONG generation;     // the music generation the player is carrying out
    int playing;         // a piece is open and heard
    uint32_t rate;       // its frames per second
    uint16_t channels;   // its channels (1 or 2)
    uint64_t clockStart; // QueryPerformanceCounter when the first frame was heard (no device)
    int endOfStream;     // the decoder has given its last frame
};

// A monitor as the engine numbers them: the primary first, then the others
// in the system's order.
struct Monitor {
    RECT rect;                  // in screen coordinates
    char device[CCHDEVICENAME]; // the system's name for it, to notice its removal
};

// The window over a whole monitor; window thread only.
struct FullScreen {
    int monitor;                // number (from 1) of the monitor the window covers, 0 while docked
    char device[CCHDEVICENAME]; // that monitor's device name
    RECT docked;                // where leaving puts the window: the controller's last placement
    HWND dockedAfter;           // the window the controller last ordered it behind meanwhile, 0 for none
    int placing;                // the engine is placing its own window
    POINT pointer;              // where the pointer was last seen
    DWORD pointerMoved;         // GetTickCount when it last moved
    int pointerHidden;          // the pointer is hidden over the window
};

struct EngineState {
    HINSTANCE instance;                // the program, from WinMain
    HWND window;                       // the command window "ORVANEHOST"; written once at start
    HWND controller;                   // learnt from "PARENT,", 0 before
    UINT notifyMessage;                // "Orvanenotification"
    ULONG_PTR gdiplusToken;            // GDI+ runs for the whole life of the engine
    CRITICAL_SECTION lock;             // guards Requests, Player, Ring and Device.handle
    HANDLE renderWake;                 // auto-reset: something for the render thread
    HANDLE playerWake;                 // auto-reset: a request or a returned sound buffer
    HANDLE renderThread, playerThread; // started at start, waited for on WM_DESTROY
    EngineRequests requests;           // written by the window thread
    PlayerShared player;               // written by the player thread
    PcmRing ring;                      // decoded sound; written by the player, read by the render thread
    WaveDevice device;                 // the player thread's sound device
    uint64_t clockFrequency;           // QueryPerformanceFrequency
    FullScreen fullScreen;             // window thread only
    // render thread only
    HDC deviceContext;                           // the window's own device context
    HGLRC renderContext;                         // current on the render thread for its whole life
    HMODULE pluginModule;                        // 0 when no plug-in is loaded
    int32_t(WINAPI *pluginProc)(PluginRecord *); // the plug-in's VumoProc, 0 when none
    PluginRecord record;                         // the one record every call of the plug-in gets
    float spectrum[SPECTRUM_BANDS];              // the spectrum of the frame being drawn
    uint16_t level1, level2;                     // its two levels
    LONG_PTR framesRendered;                     // frames the plug-in drew, published as a diagnostic
    int16_t heardWindow[SPECTRUM_POINTS * MUSIC_MAX_CHANNELS]; // the frames the spectrum is taken from
    // player thread only
    MusicStream stream;                                          // the open piece's decoder
    int16_t decodeStep[DECODE_STEP_FRAMES * MUSIC_MAX_CHANNELS]; // one step of decoded frames (no device)
};

extern EngineState Engine;

// window.cpp
int CreateEngineWindow(HINSTANCE instance);
void NotifyVisualOff();
void PublishPluginState();
void PublishFrame(LONG musicGeneration);
void PublishSilence();
void CountDiagnostic(int offset);
void SetDiagnostic(int offset, LONG value);

// commands.cpp
// The event of the thread that carries the command out, 0 for none.
HANDLE RunCommand(const char *text);
int ParseParentHandle(const char *args, uint32_t *handle);

// requests.cpp: the window thread's side; a command's request returns the
// event to set once the sender has its answer
HANDLE RequestMusic(const char *path);
HANDLE RequestStop();
HANDLE RequestPlugin(const char *path);
void RequestRedraw(int resized);
void RequestShown(int shown);
void RequestQuit();

// full_screen.cpp (window thread)
void EnterFullScreen(HWND window, int monitor);
void LeaveFullScreen(HWND window);
void ToggleFullScreen(HWND window);
void StepFullScreen(HWND window, int step);
int KeepDockingForLater(WINDOWPOS *pos);
void WatchFullScreen(HWND window);
void RefitFullScreen(HWND window);
void SeePointer(HWND window, POINT at);

// monitors.cpp
int ListMonitors(Monitor monitors[MONITORS_MAX]);
int MonitorNumberOf(HMONITOR handle);

// visual_menu.cpp (window thread)
HMENU BuildVisualMenu();
void ShowVisualMenu(HWND window, int x, int y);
void RunMenuCommand(HWND window, UINT id);

// render_thread.cpp
DWORD WINAPI RenderThread(void *);

// plugin_host.cpp (render thread)
int SetUpOpenGL();
void TearDownOpenGL();
void SwitchPlugin(const char *path);
void UnloadPlugin();
void SizePlugin();
void ClearFrame();
void DrawFrame();

// player_thread.cpp
DWORD WINAPI PlayerThread(void *);

// heard_sound.cpp
uint64_t Now();
uint64_t HeardFrame(); // the caller holds the lock
// The 512 frames heard from now on (fewer near the end), with the piece's
// channels and generation; takes the lock itself.
uint32_t ReadHeardWindow(int16_t *samples, uint16_t *channels, LONG *generation);

// pcm_ring.cpp (callers hold Lock)
void RingWrite(PcmRing *ring, const int16_t *samples, uint32_t frames, uint16_t channels);
uint32_t RingRead(const PcmRing *ring, uint64_t first, uint32_t frames, uint16_t channels, int16_t *out);

// frequency_bands.cpp
void ComputeSpectrum(const int16_t *samples, uint32_t frames, uint16_t channels,
                     float spectrum[SPECTRUM_BANDS], uint16_t *level1, uint16_t *level2);
int StrongestBand(const float spectrum[SPECTRUM_BANDS]);
