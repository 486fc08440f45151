// The player thread: opens the piece a "PLAY," asked for, decodes it a
// bounded amount ahead of what is heard into the ring (and the sound device's
// buffers when there is a device), and ends the piece when all of it has been
// heard: it then tells the controller, as when the user leaves the visual.
#include "engine_state.h"
#include <string.h>

// Frames to keep decoded ahead of the heard position without a device.
static uint32_t ReadAheadFrames(uint32_t rate)
{
    uint64_t frames = (uint64_t)rate * READ_AHEAD_MS / 1000;
    return frames < RING_FRAMES / 4 ? (uint32_t)frames : RING_FRAMES / 4;
}

// Decodes up to frames frames into out and the ring; 0 at the end.
static uint32_t DecodeStep(int16_t *out, uint32_t frames)
{
    uint32_t got = ReadMusicStream(&Engine.stream, out, frames);
    if (got == 0) return 0;
    EnterCriticalSection(&Engine.lock);
    RingWrite(&Engine.ring, out, got, Engine.stream.channels);
    LeaveCriticalSection(&Engine.lock);
    return got;
}

// Ends the device's sound at once. A cut at full level can be heard as a
// click, but under Wine the sound server holds 70 ms and more that the
// device's volume no longer reaches (the volume is applied as sound is
// handed to the server) and the device layer about 110 ms that no data of
// ours reaches any more (measured on the bench: the volume set to 0 at
// "STOP" silenced the sound 77 ms later, the queued buffers cleared 110 ms
// later), so a fade would end past the 50 ms in which "STOP" must be silent.
static void CloseDevice()
{
    WaveDevice *d = &Engine.device;
    if (!d->handle) return;
    HWAVEOUT handle = d->handle;
    EnterCriticalSection(&Engine.lock);
    d->handle = 0; // the heard position is the clock's from now on
    SetDiagnostic(ENGINE_EXTRA_DEVICE, 0);
    LeaveCriticalSection(&Engine.lock);
    waveOutReset(handle);
    for (int i = 0; i < WAVE_BUFFERS; ++i)
        if (d->headers[i].dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(handle, &d->headers[i], sizeof(WAVEHDR));
    waveOutClose(handle);
    memset(d->headers, 0, sizeof d->headers);
}

// A device when the system has one; its returned buffers wake this thread.
static void OpenDevice()
{
    if (waveOutGetNumDevs() == 0) return;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = Engine.stream.channels;
    format.nSamplesPerSec = Engine.stream.rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(2 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    HWAVEOUT handle = 0;
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, (DWORD_PTR)Engine.playerWake, 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR)
        return;
    WaveDevice *d = &Engine.device;
    memset(d->headers, 0, sizeof d->headers);
    d->next = 0;
    Engine.deviceQueued = 0;
    for (int i = 0; i < WAVE_BUFFERS; ++i) {
        d->headers[i].lpData = (LPSTR)d->buffers[i];
        d->headers[i].dwBufferLength = sizeof d->buffers[i];
        if (waveOutPrepareHeader(handle, &d->headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            d->handle = handle;
            CloseDevice();
            return;
        }
        d->headers[i].dwFlags |= WHDR_DONE; // free to fill
    }
    EnterCriticalSection(&Engine.lock);
    d->handle = handle;
    Engine.player.deviceRead = 0;
    Engine.player.devicePosition = 0;
    Engine.player.deviceStarted = 0;
    Engine.player.deviceLead = 0;
    SetDiagnostic(ENGINE_EXTRA_DEVICE, 1);
    LeaveCriticalSection(&Engine.lock);
    Engine.deviceMoved = Now();
}

// Stops what plays, if anything, and shows silence.
static void StopPiece()
{
    CloseDevice();
    CloseMusicStream(&Engine.stream);
    EnterCriticalSection(&Engine.lock);
    int was = Engine.player.playing;
    Engine.player.playing = 0;
    Engine.player.endOfStream = 0;
    Engine.player.clockStart = 0;
    Engine.ring.written = 0;
    PublishSilence();
    LeaveCriticalSection(&Engine.lock);
    if (was) SetEvent(Engine.renderWake);
}

// The piece has been heard to its end (or had nothing to hear).
static void EndPiece()
{
    StopPiece();
    CountDiagnostic(ENGINE_EXTRA_ENDED);
    NotifyVisualOff();
}

static int IsFile(const char *path)
{
    DWORD attributes = path[0] ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Fills every buffer the device has handed back, in the order they play,
// from the ring; the decoder keeps the ring the read-ahead beyond what the
// device has been given, so that a refill never waits for decoding and the
// render thread finds what will be heard when its frame appears. 1 while
// there is more to hear, 0 once all of the piece has been queued and heard,
// -1 when the device took no more (it has gone).
static int FeedDevice()
{
    WaveDevice *d = &Engine.device;
    uint32_t ahead = ReadAheadFrames(Engine.stream.rate);
    while (d->headers[d->next].dwFlags & WHDR_DONE) {
        while (!Engine.player.endOfStream &&
               Engine.ring.written < Engine.deviceQueued + WAVE_BUFFER_FRAMES + ahead)
            if (DecodeStep(Engine.decodeStep, DECODE_STEP_FRAMES) == 0) Engine.player.endOfStream = 1;
        WAVEHDR *h = &d->headers[d->next];
        EnterCriticalSection(&Engine.lock);
        uint32_t got = RingRead(&Engine.ring, Engine.deviceQueued, WAVE_BUFFER_FRAMES, Engine.stream.channels,
                                (int16_t *)h->lpData);
        LeaveCriticalSection(&Engine.lock);
        if (got == 0) break; // all of the piece is queued
        h->dwBufferLength = got * 2u * Engine.stream.channels;
        if (waveOutWrite(d->handle, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return -1;
        Engine.deviceQueued += got;
        d->next = (d->next + 1) % WAVE_BUFFERS;
    }
    for (int i = 0; i < WAVE_BUFFERS; ++i)
        if (!(d->headers[i].dwFlags & WHDR_DONE)) return 1;
    return !Engine.player.endOfStream || Engine.deviceQueued < Engine.ring.written;
}

// Reads the device's position and publishes it with the moment of reading;
// 0 when the device has stood still too long with sound queued (it has gone).
static int ReadDevicePosition()
{
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    uint64_t now = Now(), frame = 0;
    int read = waveOutGetPosition(Engine.device.handle, &time, sizeof time) == MMSYSERR_NOERROR;
    if (read && time.wType == TIME_SAMPLES) frame = time.u.sample;
    if (read && time.wType == TIME_BYTES) frame = time.u.cb / (2u * Engine.stream.channels);
    EnterCriticalSection(&Engine.lock);
    uint64_t before = Engine.player.devicePosition;
    int moved = frame > before || !Engine.player.deviceRead;
    if (moved) {
        Engine.player.devicePosition = frame;
        Engine.player.deviceRead = now;
    }
    // A device may count as played what its system still holds: Wine's
    // sound driver counts what it has handed to the sound server, some
    // 120 ms before it is heard. A device that plays in real time from the
    // moment it is set going is never further along than the time since,
    // so whatever its position is beyond that is not heard yet; the largest
    // such lead seen is taken (a device that ran dry falls behind, not
    // ahead). Where the position is what is heard, as on Windows, it stays 0.
    uint64_t since =
        FrameAtTime(now - Engine.player.deviceStarted, Engine.clockFrequency, Engine.player.rate);
    if (read && Engine.player.deviceStarted && frame > since + Engine.player.deviceLead)
        Engine.player.deviceLead =
            frame - since < DEVICE_LEAD_MAX_FRAMES ? frame - since : DEVICE_LEAD_MAX_FRAMES;
    LeaveCriticalSection(&Engine.lock);
    if (moved && frame > before) Engine.deviceMoved = now;
    return now - Engine.deviceMoved < (uint64_t)DEVICE_STALL_MS * Engine.clockFrequency / 1000;
}

// The device has gone: the piece goes on by the clock from what was heard,
// with what was decoded for the device kept.
static void ContinueByClock()
{
    EnterCriticalSection(&Engine.lock);
    uint64_t heard = HeardFrame();
    LeaveCriticalSection(&Engine.lock);
    CloseDevice();
    EnterCriticalSection(&Engine.lock);
    Engine.player.clockStart = Now() - heard * Engine.clockFrequency / Engine.player.rate;
    LeaveCriticalSection(&Engine.lock);
}

// Decodes up to the read-ahead without a device; returns the milliseconds
// until there is more to do, or 0 once the piece has been heard.
// Decoding fell behind the clock: the clock waits for it, as a device whose
// buffers ran dry stops counting.
static void HoldClock()
{
    EnterCriticalSection(&Engine.lock);
    uint64_t now = Now(), due = Engine.player.clockStart +
                                Engine.ring.written * Engine.clockFrequency / Engine.player.rate;
    if (now > due) Engine.player.clockStart += now - due;
    LeaveCriticalSection(&Engine.lock);
}

static DWORD FeedClock()
{
    uint32_t rate = Engine.stream.rate;
    for (;;) {
        EnterCriticalSection(&Engine.lock);
        uint64_t heard = HeardFrame(), written = Engine.ring.written;
        LeaveCriticalSection(&Engine.lock);
        if (Engine.player.endOfStream) {
            if (heard >= written) return 0;
            return (DWORD)((written - heard) * 1000 / rate) + 1;
        }
        if (written >= heard + ReadAheadFrames(rate)) return READ_AHEAD_MS / 4;
        if (heard == written && Engine.player.clockStart) HoldClock();
        if (DecodeStep(Engine.decodeStep, DECODE_STEP_FRAMES) == 0) Engine.player.endOfStream = 1;
        if (!Engine.player.clockStart) {
            // the clock starts with the first decoded sound, and the piece
            // with it
            EnterCriticalSection(&Engine.lock);
            Engine.player.clockStart = Now();
            LeaveCriticalSection(&Engine.lock);
            CountDiagnostic(ENGINE_EXTRA_STARTED);
        }
    }
}

static void StartPiece(const char *path, LONG generation)
{
    if (!OpenMusicStream(&Engine.stream, path)) {
        // a file that is no music (or is damaged beyond its header) is a
        // piece without sound: it ends at once; a path that names no file
        // leaves the engine silent, as after "STOP"
        if (IsFile(path)) EndPiece();
        return;
    }
    EnterCriticalSection(&Engine.lock);
    Engine.ring.written = 0;
    Engine.player.generation = generation;
    Engine.player.rate = Engine.stream.rate;
    Engine.player.channels = Engine.stream.channels;
    Engine.player.endOfStream = 0;
    Engine.player.clockStart = 0;
    Engine.player.playing = 1;
    SetDiagnostic(ENGINE_EXTRA_PLAYING, 1);
    LeaveCriticalSection(&Engine.lock);
    OpenDevice();
    if (Engine.device.handle) {
        // the device starts with its whole queue filled, not with one
        // buffer that it may play out before the next is decoded
        waveOutPause(Engine.device.handle);
        int fed = FeedDevice();
        EnterCriticalSection(&Engine.lock);
        Engine.player.deviceStarted = Now();
        LeaveCriticalSection(&Engine.lock);
        if (fed < 0 || waveOutRestart(Engine.device.handle) != MMSYSERR_NOERROR) ContinueByClock();
        CountDiagnostic(ENGINE_EXTRA_STARTED);
    }
    // without a device the piece begins when the clock starts (FeedClock)
    SetEvent(Engine.renderWake);
}

// One round of work for the piece that plays; the wait until the next.
static DWORD KeepPlaying()
{
    if (Engine.device.handle) {
        int more = ReadDevicePosition() ? FeedDevice() : -1;
        if (more > 0) return DEVICE_POLL_MS; // woken earlier by returned buffers
        if (more < 0) {
            ContinueByClock();
            return 0;
        }
        EndPiece();
        return INFINITE;
    }
    DWORD wait = FeedClock();
    if (wait) return wait;
    EndPiece();
    return INFINITE;
}

// Names this thread where the system names threads (Windows 10 and later,
// found at run time: the programs run from Windows Vista on). Wine passes the
// name on to the Unix thread, where the bench's sound server gives a thread
// named for sound the priority that Wine 8 records without applying.
typedef HRESULT(WINAPI *SetThreadDescriptionFn)(HANDLE, PCWSTR);
static void NameThisThread(const wchar_t *name)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetThreadDescriptionFn describe =
        kernel ? (SetThreadDescriptionFn)(void *)GetProcAddress(kernel, "SetThreadDescription") : 0;
    if (describe) describe(GetCurrentThread(), name);
}

DWORD WINAPI PlayerThread(void *)
{
    // the device runs dry when its feeder waits behind drawing or busy
    // programs; on Windows a higher priority sees to that
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    NameThisThread(L"Orvane sound");
    LONG carried = 0;
    char path[ENGINE_PATH_SIZE];
    for (;;) {
        EnterCriticalSection(&Engine.lock);
        int quit = Engine.requests.quit, wanted = Engine.requests.musicWanted;
        LONG generation = Engine.requests.musicGeneration;
        memcpy(path, Engine.requests.musicPath, sizeof path);
        LeaveCriticalSection(&Engine.lock);
        if (quit) break;
        DWORD wait = INFINITE;
        if (generation != carried) {
            carried = generation;
            StopPiece();
            if (wanted) StartPiece(path, generation);
            continue;
        }
        if (Engine.stream.format != MUSIC_NONE) wait = KeepPlaying();
        if (wait) WaitForSingleObject(Engine.playerWake, wait);
    }
    StopPiece();
    return 0;
}
