// A video export's own thread: it decodes the piece with a decoder of its
// own, and for frame n takes the spectrum and levels of the sound at n / fps
// seconds exactly as the live visual takes those of the sound heard now,
// draws the frame with its own instance of the plug-in into its offscreen
// target, reads it back and hands it, with the frame's share of the sound,
// to the encoder thread through a bounded queue. Nothing here depends on the
// time a frame takes, so the same piece, plug-in, size and rate give the same
// frames on every run.
#include "engine_state.h"
#include "common/bounded_text.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char PLUGIN_COPY_PREFIX[] = "ovp";

void DescribeError(char *out, size_t cap, const char *leadIn, DWORD error)
{
    char text[VIDEO_WHY_SIZE] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, 0, error, 0, text,
                             sizeof text, 0);
    // the system's texts end with a line break
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = 0;
    if (n == 0) snprintf(text, sizeof text, "system error %lu", (unsigned long)error);
    JoinText(out, cap, leadIn, text);
}

void DefaultPluginPath(char *path, size_t cap)
{
    char program[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(0, program, sizeof program);
    if (n == 0 || n >= sizeof program) n = 0;
    program[n] = 0;
    char *slash = strrchr(program, '\\');
    if (slash) slash[1] = 0;
    JoinText(path, cap, program, "VumoPlugin\\Vortiq.dll");
}

VideoJob *CreateVideoJob(const char *piece, const char *output, const char *plugin, int width, int height,
                         int fps)
{
    VideoJob *job = (VideoJob *)calloc(1, sizeof *job);
    if (!job) return 0;
    CopyText(job->piece, sizeof job->piece, piece);
    CopyText(job->output, sizeof job->output, output);
    CopyText(job->plugin, sizeof job->plugin, plugin);
    job->width = width;
    job->height = height;
    job->fps = fps;
    job->freeSlots = CreateSemaphoreA(0, VIDEO_QUEUE_FRAMES, VIDEO_QUEUE_FRAMES, 0);
    job->filledSlots = CreateSemaphoreA(0, 0, VIDEO_QUEUE_FRAMES, 0);
    job->stop = CreateEventA(0, TRUE, FALSE, 0);
    if (!job->freeSlots || !job->filledSlots || !job->stop) {
        FreeVideoJob(job);
        return 0;
    }
    return job;
}

int EndVideoJob(VideoJob *job, LONG outcome, const char *why)
{
    if (InterlockedCompareExchange(&job->outcome, outcome, VIDEO_RUNNING) != VIDEO_RUNNING) return 0;
    if (why) CopyText(job->why, sizeof job->why, why);
    SetEvent(job->stop);
    return 1;
}

void CancelVideoJob(VideoJob *job)
{
    EndVideoJob(job, VIDEO_CANCELLED, 0);
}

int VideoJobRunning(const VideoJob *job)
{
    return job->thread && WaitForSingleObject(job->thread, 0) == WAIT_TIMEOUT;
}

void FreeVideoJob(VideoJob *job)
{
    if (!job) return;
    if (job->thread) {
        WaitForSingleObject(job->thread, INFINITE);
        CloseHandle(job->thread);
    }
    if (job->freeSlots) CloseHandle(job->freeSlots);
    if (job->filledSlots) CloseHandle(job->filledSlots);
    if (job->stop) CloseHandle(job->stop);
    free(job);
}

static int Fail(VideoJob *job, const char *why)
{
    EndVideoJob(job, VIDEO_FAILED, why);
    return 0;
}

static int Stopped(VideoJob *job)
{
    return WaitForSingleObject(job->stop, 0) == WAIT_OBJECT_0;
}

// The piece's length, read through once with a decoder of its own: the
// number of frames (and the progress) is known before the first is drawn.
static int MeasurePiece(VideoJob *job)
{
    char why[VIDEO_WHY_SIZE];
    if (GetFileAttributesA(job->piece) == INVALID_FILE_ATTRIBUTES) {
        char leadIn[VIDEO_WHY_SIZE];
        snprintf(leadIn, sizeof leadIn, "Cannot read %s: ", job->piece);
        DescribeError(why, sizeof why, leadIn, GetLastError());
        return Fail(job, why);
    }
    snprintf(why, sizeof why, "Cannot decode %s: it is not music the engine plays", job->piece);
    if (!OpenMusicStream(&job->stream, job->piece)) return Fail(job, why);
    job->rate = job->stream.rate;
    job->channels = job->stream.channels;
    uint64_t frames = 0;
    uint32_t got;
    while ((got = ReadMusicStream(&job->stream, job->decodeStep, DECODE_STEP_FRAMES)) > 0) {
        frames += got;
        if (Stopped(job)) return 0;
    }
    CloseMusicStream(&job->stream);
    if (frames == 0) {
        snprintf(why, sizeof why, "Cannot decode %s: it holds no sound", job->piece);
        return Fail(job, why);
    }
    job->pieceFrames = frames;
    uint64_t count = (frames * (uint64_t)job->fps + job->rate - 1) / job->rate;
    if (count > 0x7FFFFFFF) return Fail(job, "The piece is too long for a video");
    InterlockedExchange(&job->frameCount, (LONG)count);
    // the pass that draws decodes it again from its start
    if (!OpenMusicStream(&job->stream, job->piece)) return Fail(job, why);
    return 1;
}

// Created before anything is drawn, so that a folder that cannot be written
// is told at once.
static int CreateOutput(VideoJob *job)
{
    HANDLE file = CreateFileA(job->output, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
        char leadIn[VIDEO_WHY_SIZE], why[VIDEO_WHY_SIZE];
        snprintf(leadIn, sizeof leadIn, "Cannot write %s: ", job->output);
        DescribeError(why, sizeof why, leadIn, GetLastError());
        return Fail(job, why);
    }
    job->file = file;
    return 1;
}

static int AllocateFrames(VideoJob *job)
{
    size_t pixels = (size_t)job->width * job->height * 4;
    // the sound of one frame: the longest stretch between two frames' starts
    size_t sound = ((size_t)job->rate / job->fps + 1) * job->channels * sizeof(int16_t);
    for (int i = 0; i < VIDEO_QUEUE_FRAMES; ++i) {
        job->slots[i].pixels = (uint8_t *)malloc(pixels);
        job->slots[i].sound = (int16_t *)malloc(sound);
        if (!job->slots[i].pixels || !job->slots[i].sound) {
            char why[VIDEO_WHY_SIZE];
            snprintf(why, sizeof why, "Not enough memory for frames of %d x %d", job->width, job->height);
            return Fail(job, why);
        }
    }
    return 1;
}

static void FreeFrames(VideoJob *job)
{
    for (int i = 0; i < VIDEO_QUEUE_FRAMES; ++i) {
        free(job->slots[i].pixels);
        free(job->slots[i].sound);
        job->slots[i].pixels = 0;
        job->slots[i].sound = 0;
    }
}

// The plug-in keeps its state in its library's module (its rotation, its
// texture), and loading the same file again would hand back the live
// visual's module: the export loads a private copy under another name.
static int LoadPrivatePlugin(VideoJob *job)
{
    char why[VIDEO_WHY_SIZE];
    char folder[MAX_PATH] = {};
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, PLUGIN_COPY_PREFIX, 0, job->pluginCopy)) {
        job->pluginCopy[0] = 0;
        DescribeError(why, sizeof why,
                      "Cannot make a copy of the plug-in in the temporary folder: ", GetLastError());
        return Fail(job, why);
    }
    if (!CopyFileA(job->plugin, job->pluginCopy, FALSE)) {
        char leadIn[VIDEO_WHY_SIZE];
        snprintf(leadIn, sizeof leadIn, "Cannot read the plug-in %s: ", job->plugin);
        DescribeError(why, sizeof why, leadIn, GetLastError());
        return Fail(job, why);
    }
    if (!LoadPlugin(&job->host, job->pluginCopy)) {
        snprintf(why, sizeof why, "%s is not a visual plug-in", job->plugin);
        return Fail(job, why);
    }
    return 1;
}

static int PrepareDrawing(VideoJob *job)
{
    if (!OpenOffscreenTarget(&job->host, &job->target, job->width, job->height)) {
        char why[VIDEO_WHY_SIZE];
        snprintf(why, sizeof why, "OpenGL cannot draw offscreen frames of %d x %d here", job->width,
                 job->height);
        return Fail(job, why);
    }
    return LoadPrivatePlugin(job);
}

// The hidden window belongs to this thread, which answers what is sent to it
// (a broadcast waits for every top-level window) between frames.
static void AnswerMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// Decoded sound in the ring up to frame end of the piece (less at its end).
static void DecodeUpTo(VideoJob *job, uint64_t end)
{
    while (job->ring.written < end) {
        uint32_t got = ReadMusicStream(&job->stream, job->decodeStep, DECODE_STEP_FRAMES);
        if (got == 0) return;
        RingWrite(&job->ring, job->decodeStep, got, job->channels);
    }
}

// The next slot in turn, once the encoder has given it back; 0 when stopped.
static VideoFrame *TakeFreeSlot(VideoJob *job, LONG index)
{
    HANDLE waits[2] = {job->stop, job->freeSlots};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
    return &job->slots[index % VIDEO_QUEUE_FRAMES];
}

static void DrawFrames(VideoJob *job)
{
    HostedPlugin *host = &job->host;
    LONG n = 0;
    for (; n < job->frameCount; ++n) {
        AnswerMessages();
        uint64_t first = FrameAtTime((uint64_t)n, (uint64_t)job->fps, job->rate);
        uint64_t next = FrameAtTime((uint64_t)n + 1, (uint64_t)job->fps, job->rate);
        if (next > job->pieceFrames) next = job->pieceFrames;
        DecodeUpTo(job, first + SPECTRUM_POINTS > next ? first + SPECTRUM_POINTS : next);
        // the 512 frames from this moment on, as the live visual takes them
        // from the moment heard
        uint32_t frames = RingRead(&job->ring, first, SPECTRUM_POINTS, job->channels, job->heardWindow);
        ComputeSpectrum(job->heardWindow, frames, job->channels, host->spectrum, &host->level1,
                        &host->level2);
        VideoFrame *slot = TakeFreeSlot(job, n);
        if (!slot) return;
        RenderPluginFrame(host, job->width, job->height);
        ReadOffscreenFrame(job->width, job->height, slot->pixels);
        slot->soundFrames =
            next > first ? RingRead(&job->ring, first, (uint32_t)(next - first), job->channels, slot->sound)
                         : 0;
        slot->last = 0;
        ReleaseSemaphore(job->filledSlots, 1, 0);
    }
    VideoFrame *slot = TakeFreeSlot(job, n);
    if (!slot) return;
    slot->last = 1;
    ReleaseSemaphore(job->filledSlots, 1, 0);
}

static DWORD WINAPI VideoExportThread(void *parameter)
{
    VideoJob *job = (VideoJob *)parameter;
    // the live visual and the controller come first
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    HANDLE encoder = 0;
    if (MeasurePiece(job) && CreateOutput(job) && AllocateFrames(job) && PrepareDrawing(job)) {
        encoder = CreateThread(0, 0, VideoEncoderThread, job, 0, 0);
        if (encoder)
            DrawFrames(job);
        else
            Fail(job, "Cannot start the encoder");
    }
    if (encoder) {
        WaitForSingleObject(encoder, INFINITE);
        CloseHandle(encoder);
    }
    // every way out of the encoder sets how it ended; this is only a guard
    Fail(job, "The export ended unexpectedly");
    if (job->file) {
        CloseHandle(job->file);
        // cancelled, failed or a full disk: no partial file is left
        if (job->outcome != VIDEO_SAVED) DeleteFileA(job->output);
    }
    ReleasePlugin(&job->host);
    if (job->pluginCopy[0]) DeleteFileA(job->pluginCopy);
    CloseOffscreenTarget(&job->host, &job->target);
    CloseMusicStream(&job->stream);
    FreeFrames(job);
    if (job->progressWindow) PostMessageA(job->progressWindow, WM_VIDEO_ENDED, 0, 0);
    return 0;
}

int StartVideoJob(VideoJob *job)
{
    job->started = Now();
    job->thread = CreateThread(0, 0, VideoExportThread, job, 0, 0);
    return job->thread != 0;
}
