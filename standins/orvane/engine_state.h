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
//   extra bytes at ENGINE_EXTRA_STARTED    pieces whose file was opened and began to play (the device
//                                          started, or the clock)
//   extra bytes at ENGINE_EXTRA_DEVICE     1 while the piece plays through the sound device, 0 by the clock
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

// Full screen: the window thread looks at the pointer and the controller
// this often, and hides a pointer that has not moved for this long.
const UINT_PTR FULL_SCREEN_TIMER = 1;
const UINT FULL_SCREEN_TICK_MS = 250;
const DWORD POINTER_STILL_MS = 2000;
// Decoded sound kept in memory: a ring of the most recent frames, enough for
// the read-ahead, the device's queue, what the device counts as played
// before it is heard (some 120 ms under Wine, 46080 frames at the highest
// rate) and the spectrum's window behind the heard position.
const uint32_t RING_FRAMES = 1u << 17;
// A device whose position runs further ahead of what is heard than this is
// not believed that far: the ring keeps no more behind the heard position.
const uint32_t DEVICE_LEAD_MAX_FRAMES = RING_FRAMES / 2;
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
    uint64_t deviceStarted;  // QueryPerformanceCounter when the device was set going
    uint64_t deviceLead;     // frames its position runs ahead of what is heard
};

// A plug-in in use and what it draws with: the live visual's, in the engine
// window, and a video export's, offscreen. Each has a loaded library of its
// own, so that the plug-in's module state (its rotation, its texture) is not
// shared between the two.
struct HostedPlugin {
    HWND window;                           // the window whose client size PLUGIN_SIZE takes
    HDC deviceContext;                     // that window's device context
    HGLRC renderContext;                   // the host's context, current on the calling thread
    HMODULE module;                        // 0 when no plug-in is loaded
    int32_t(WINAPI *proc)(PluginRecord *); // the plug-in's VumoProc, 0 when none
    PluginRecord record;                   // the one record every call of the plug-in gets
    float spectrum[SPECTRUM_BANDS];        // the spectrum of the frame being drawn
    uint16_t level1, level2;               // its two levels
};

// Video export: the visual of a piece rendered offline into a WebM file,
// frame n showing the sound at n / fps seconds, whatever the machine's speed.
const int VIDEO_DEFAULT_WIDTH = 1280, VIDEO_DEFAULT_HEIGHT = 720, VIDEO_DEFAULT_FPS = 30;
const int VIDEO_MIN_WIDTH = 320, VIDEO_MIN_HEIGHT = 240, VIDEO_MAX_WIDTH = 3840, VIDEO_MAX_HEIGHT = 2160;
const int VIDEO_MIN_FPS = 24, VIDEO_MAX_FPS = 60;
// Frames drawn and not yet encoded: enough for drawing and encoding to
// overlap, few enough that a 3840 x 2160 export holds about 100 MB of them.
const int VIDEO_QUEUE_FRAMES = 3;
// Posted to the progress window once the export thread has ended.
const UINT WM_VIDEO_ENDED = WM_APP + 2;
const size_t VIDEO_WHY_SIZE = 300;
// The progress window of an export from the menu, and its controls.
const char VIDEO_PROGRESS_CLASS[] = "ORVANEVIDEO";
const int IDC_VIDEO_STATUS = 101; // what is saved, then how it ended
const int IDC_VIDEO_BAR = 102;    // the part done
const int IDC_VIDEO_DETAIL = 103; // frame, frames a second, time left
const int IDC_VIDEO_OPEN = 104;   // "Open folder", once saved

enum VideoOutcome { VIDEO_RUNNING = 0, VIDEO_SAVED, VIDEO_CANCELLED, VIDEO_DISK_FULL, VIDEO_FAILED };

// What an export draws on: a hidden window of the frame's size (the plug-in
// takes its client size) whose context renders into a framebuffer object.
struct OffscreenTarget {
    unsigned framebuffer; // GL_EXT_framebuffer_object names, 0 when none
    unsigned colorBuffer;
    unsigned depthBuffer;
};

// One drawn frame on its way to the encoder, or the mark that drawing is over.
struct VideoFrame {
    uint8_t *pixels;      // width x height BGRA, bottom row first as OpenGL reads it back
    int16_t *sound;       // the piece's frames heard while this frame shows, interleaved
    uint32_t soundFrames; // how many
    int last;             // 1: no frame, the drawing is over
};

struct VideoJob {
    // set before the export thread starts
    char piece[ENGINE_PATH_SIZE];  // the music file
    char output[ENGINE_PATH_SIZE]; // the WebM file written
    char plugin[ENGINE_PATH_SIZE]; // the plug-in library; a private copy of it is loaded
    int width, height, fps;        // of the video
    HWND progressWindow;           // told WM_VIDEO_ENDED; 0 for none
    // set by the export thread before it starts the encoder thread
    uint32_t rate;        // the piece's frames per second
    uint16_t channels;    // and channels
    uint64_t pieceFrames; // its length in frames of sound
    LONG frameCount;      // video frames: the last one shows the piece's last sound; 0 until known
    HANDLE file;          // the output, created by the export thread; 0 before
    // the export thread's: it decodes, draws and reads the frames back
    MusicStream stream;                                          // its own decoder of the piece
    int16_t decodeStep[DECODE_STEP_FRAMES * MUSIC_MAX_CHANNELS]; // one step of decoded frames
    PcmRing ring;                                                // the decoded sound around the frame drawn
    int16_t heardWindow[SPECTRUM_POINTS * MUSIC_MAX_CHANNELS];   // the frames its spectrum is taken from
    HostedPlugin host;                                           // its own plug-in instance and context
    OffscreenTarget target;                                      // what that context draws on
    char pluginCopy[MAX_PATH]; // the private copy of the plug-in, "" when none
    // the queue from the export thread to the encoder thread, in turn
    VideoFrame slots[VIDEO_QUEUE_FRAMES];
    HANDLE freeSlots, filledSlots; // semaphores counting slots of each kind
    HANDLE stop;                   // manual-reset: cancelled or failed, both threads leave
    HANDLE thread;                 // the export thread
    // progress and outcome, read by anyone
    volatile LONG framesEncoded; // frames the encoder has taken
    volatile LONG outcome;       // VideoOutcome; the first one set stays
    char why[VIDEO_WHY_SIZE];    // the reason of VIDEO_FAILED, for a person; read once the thread ended
    uint64_t started;            // Now() when the export began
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
    HostedPlugin live;       // the visual in the engine window; its context is current for the thread's life
    LONG_PTR framesRendered; // frames the plug-in drew, published as a diagnostic
    uint64_t drawTicks;      // how long the last frame took until it was shown
    int16_t heardWindow[SPECTRUM_POINTS * MUSIC_MAX_CHANNELS]; // the frames the spectrum is taken from
    // window thread only
    VideoJob *video; // the export started from the menu, until its progress window closes; 0 when none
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

// plugin_host.cpp: any host, on the thread that holds its context
int SetUpWindowContext(HWND window, HDC *deviceContext, HGLRC *renderContext);
int LoadPlugin(HostedPlugin *host, const char *path); // with PLUGIN_INFO, PLUGIN_CREATE and PLUGIN_SIZE
void ReleasePlugin(HostedPlugin *host);               // PLUGIN_DESTROY and the library freed
void RenderPluginFrame(HostedPlugin *host, int width, int height);
// plugin_host.cpp: the live visual (render thread)
int SetUpOpenGL();
void TearDownOpenGL();
void SwitchPlugin(const char *path);
void UnloadPlugin();
void SizePlugin();
void ClearFrame();
void DrawFrame();

// player_thread.cpp
DWORD WINAPI PlayerThread(void *);

// piece_clock.cpp
// The frame of a piece at ticks / ticksPerSecond seconds, for rate frames a second.
uint64_t FrameAtTime(uint64_t ticks, uint64_t ticksPerSecond, uint32_t rate);

// offscreen_target.cpp (the export thread)
int OpenOffscreenTarget(HostedPlugin *host, OffscreenTarget *target, int width, int height);
void ReadOffscreenFrame(int width, int height, uint8_t *bgra);
void CloseOffscreenTarget(HostedPlugin *host, OffscreenTarget *target);

// video_export.cpp
VideoJob *CreateVideoJob(const char *piece, const char *output, const char *plugin, int width, int height,
                         int fps);
int StartVideoJob(VideoJob *job);
// Sets the outcome unless one is set already (then it returns 0), and stops both threads.
int EndVideoJob(VideoJob *job, LONG outcome, const char *why);
void CancelVideoJob(VideoJob *job);
int VideoJobRunning(const VideoJob *job);
void FreeVideoJob(VideoJob *job); // waits for its thread first
void DefaultPluginPath(char *path, size_t cap);
// A system error's text for a person, after a lead-in ("Cannot write X: ").
void DescribeError(char *out, size_t cap, const char *leadIn, DWORD error);

// video_encoder.cpp
DWORD WINAPI VideoEncoderThread(void *job);

// video_command_line.cpp
int IsVideoCommandLine();
int RunVideoCommandLine(); // the process's exit code

// video_progress.cpp (window thread)
HWND CreateVideoProgressWindow(HWND owner, VideoJob *job);

// save_video.cpp (window thread)
void SaveVideoOfPiece(HWND engineWindow);

// heard_sound.cpp
uint64_t Now();
uint64_t HeardFrame(); // the caller holds the lock
// The 512 frames around what will be heard `ahead` performance-counter
// ticks from now (fewer near the end), with the piece's channels and
// generation; takes the lock itself.
uint32_t ReadHeardWindow(uint64_t ahead, int16_t *samples, uint16_t *channels, LONG *generation);
// 1 while a piece is heard, with its path in path (size bytes, may be 0);
// takes the lock itself.
int PieceHeard(char *path, size_t size);

// pcm_ring.cpp (callers hold Lock)
void RingWrite(PcmRing *ring, const int16_t *samples, uint32_t frames, uint16_t channels);
uint32_t RingRead(const PcmRing *ring, uint64_t first, uint32_t frames, uint16_t channels, int16_t *out);

// frequency_bands.cpp
void ComputeSpectrum(const int16_t *samples, uint32_t frames, uint16_t channels,
                     float spectrum[SPECTRUM_BANDS], uint16_t *level1, uint16_t *level2);
int StrongestBand(const float spectrum[SPECTRUM_BANDS]);
