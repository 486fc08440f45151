// What is heard now: the play position (the sound device's, or the clock's
// without one) and the decoded frames from there on.
#include "engine_state.h"
#include "common/bounded_text.h"

uint64_t Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (uint64_t)t.QuadPart;
}

// The frame of the piece being heard; the caller holds the lock.
uint64_t HeardFrame()
{
    if (!Engine.player.playing) return 0;
    if (Engine.device.handle) {
        MMTIME time = {};
        time.wType = TIME_SAMPLES;
        if (waveOutGetPosition(Engine.device.handle, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
        if (time.wType == TIME_SAMPLES) return time.u.sample;
        if (time.wType == TIME_BYTES) return time.u.cb / (2u * Engine.player.channels);
        return 0;
    }
    if (!Engine.player.clockStart) return 0;
    uint64_t ticks = Now() - Engine.player.clockStart;
    uint64_t frame = FrameAtTime(ticks, Engine.clockFrequency, Engine.player.rate);
    // nothing is heard that has not been decoded yet
    return frame < Engine.ring.written ? frame : Engine.ring.written;
}

uint32_t ReadHeardWindow(int16_t *samples, uint16_t *channels, LONG *generation)
{
    EnterCriticalSection(&Engine.lock);
    uint32_t frames = 0;
    *channels = Engine.player.channels;
    *generation = Engine.player.generation;
    if (Engine.player.playing)
        frames = RingRead(&Engine.ring, HeardFrame(), SPECTRUM_POINTS, Engine.player.channels, samples);
    LeaveCriticalSection(&Engine.lock);
    return frames;
}

int PieceHeard(char *path, size_t size)
{
    EnterCriticalSection(&Engine.lock);
    // the player carries out the last request: not a piece that ended, nor
    // one whose file was not there, nor the one before a "PLAY," it has not
    // taken up yet
    int heard = Engine.player.playing && Engine.player.generation == Engine.requests.musicGeneration;
    if (path) CopyText(path, size, heard ? Engine.requests.musicPath : "");
    LeaveCriticalSection(&Engine.lock);
    return heard;
}
