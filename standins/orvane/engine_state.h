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
//   extra bytes at ENGINE_EXTRA_DEVICE     1 while the piece plays through the sound device, 0 by the clock
// Level and band are 0 whenever nothing plays.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <stdint.h>
#include "common/engine_protocol.h"
#include "plugin/plugin_record.h"
#include "music_stream.h"

const size_t ENGINE_PATH_SIZE = 260 * 2;
const UINT WM_ENGINE_CONTROLLER_TO_FRONT = WM_APP + 1; // posted once the window was shown
const uint32_t ENGINE_BACK_COLOR = 0xFF000000;

const int ENGINE_EXTRA_LEVEL = 0;
const int ENGINE_EXTRA_PEAK = 4;
const int ENGINE_EXTRA_PLUGIN = 8;
const int ENGINE_EXTRA_SWITCHES = 12;
const int ENGINE_EXTRA_PLAYING = 16;
const int ENGINE_EXTRA_ENDED = 20;
const int ENGINE_EXTRA_STARTED = 24;
const int ENGINE_EXTRA_DEVICE = 28;
const int ENGINE_EXTRA_BYTES = 32;

// Spectrum: 256 bands from a 512-point transform of the mono mix.
const int SPECTRUM_BANDS = 256;
const int SPECTRUM_POINTS = 512;
const uint16_t SPECTRUM_BOUND = SPECTRUM_BANDS - 1;
const unsigned LEVEL_MAX = 65535;

// Frames: never more than 60 a second, whatever the display allows.
const double FRAME_MIN_SECONDS = 1.0 / 60;
// How long a shut-down waits for a thread (a plug-in stuck in a call).
const DWORD THREAD_END_WAIT_MS = 20000;

// Decoded sound kept in memory: a ring of the most recent frames, enough for
// the read-ahead and the spectrum's window behind the heard position.
const uint32_t RING_FRAMES = 1u << 16;
// Decoding runs this far ahead of what is heard, or with a sound device of
// what it has been given: the render thread reads what will be heard when
// its frame appears, up to a slow frame's time ahead.
const uint32_t READ_AHEAD_MS = 500;
// With a sound device: the queue of buffers handed to it, refilled by the
// player thread one by one as the device hands them back. The system's mixer
// holds only about 100 ms of its own; the queue must outlast the longest
// time the player thread may wait for a core on a busy machine beyond that,
// so 8 buffers of 2048 frames (about 370 ms at 44.1 kHz), returned in steps
// of 46 ms so that a refill is never a long decode.
const int WAVE_BUFFERS = 8;
const uint32_t WAVE_BUFFER_FRAMES = 2048;
// While a device plays, the player thread reads its position this often and
// publishes it with the moment of reading; the render thread goes on from
// the last reading by the clock and never calls the device itself (a drawing
// thread that waits for a core while inside the device's lock stalls the
// device's own timer).
const DWORD DEVICE_POLL_MS = 20;
// A device whose position stands still this long while sound is queued has
// gone (its server ended, say): the piece goes on by the clock. Well above
// any stall of a busy machine; the visual goes on from the last reading
// meanwhile.
const DWORD DEVICE_STALL_MS = 1000;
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
    LONG generation;         // the music generation the player is carrying out
    int playing;             // a piece is open and heard
    uint32_t rate;           // its frames per second
    uint16_t channels;       // its channels (1 or 2)
    uint64_t clockStart;     // QueryPerformanceCounter when the first frame was heard (no device)
    int endOfStream;         // the decoder has given its last frame
    uint64_t devicePosition; // frames the device had played at deviceRead
    uint64_t deviceRead;     // QueryPerformanceCounter of that reading, 0 before the first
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
    // render thread only
    HDC deviceContext;                           // the window's own device context
    HGLRC renderContext;                         // current on the render thread for its whole life
    HMODULE pluginModule;                        // 0 when no plug-in is loaded
    int32_t(WINAPI *pluginProc)(PluginRecord *); // the plug-in's VumoProc, 0 when none
    PluginRecord record;                         // the one record every call of the plug-in gets
    float spectrum[SPECTRUM_BANDS];              // the spectrum of the frame being drawn
    uint16_t level1, level2;                     // its two levels
    LONG_PTR framesRendered;                     // frames the plug-in drew, published as a diagnostic
    uint64_t drawTicks;                          // how long the last frame took until it was shown
    int16_t heardWindow[SPECTRUM_POINTS * MUSIC_MAX_CHANNELS]; // the frames the spectrum is taken from
    // player thread only
    MusicStream stream;    // the open piece's decoder
    uint64_t deviceMoved;  // QueryPerformanceCounter when the device's position last moved
    uint64_t deviceQueued; // frames of the piece handed to the device
    int16_t decodeStep[DECODE_STEP_FRAMES * MUSIC_MAX_CHANNELS]; // one step of decoded frames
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

// render_thread.cpp
DWORD WINAPI RenderThread(void *);

// plugin_host.cpp (render thread)
int SetUpOpenGL();
void TearDownOpenGL();
void SwitchPlugin(const char *path);
void UnloadPlugin();
void SizePlugin();
void DrawFrame();

// player_thread.cpp
DWORD WINAPI PlayerThread(void *);

// heard_sound.cpp
uint64_t Now();
uint64_t TicksToFrames(uint64_t ticks, uint32_t rate);
uint64_t HeardFrame(); // the caller holds the lock
// The 512 frames around what will be heard `ahead` performance-counter
// ticks from now (fewer near the end), with the piece's channels and
// generation; takes the lock itself.
uint32_t ReadHeardWindow(uint64_t ahead, int16_t *samples, uint16_t *channels, LONG *generation);

// pcm_ring.cpp (callers hold Lock)
void RingWrite(PcmRing *ring, const int16_t *samples, uint32_t frames, uint16_t channels);
uint32_t RingRead(const PcmRing *ring, uint64_t first, uint32_t frames, uint16_t channels, int16_t *out);

// frequency_bands.cpp
void ComputeSpectrum(const int16_t *samples, uint32_t frames, uint16_t channels,
                     float spectrum[SPECTRUM_BANDS], uint16_t *level1, uint16_t *level2);
int StrongestBand(const float spectrum[SPECTRUM_BANDS]);
