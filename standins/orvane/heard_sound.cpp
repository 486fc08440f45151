// What is heard now: the play position (the sound device's, or the clock's
// without one) and the decoded frames around it.
#include "engine_state.h"
#include "common/bounded_text.h"

uint64_t Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (uint64_t)t.QuadPart;
}

// Frames at rate in a span of performance-counter ticks.
static uint64_t TicksToFrames(uint64_t ticks, uint32_t rate)
{
    return FrameAtTime(ticks, Engine.clockFrequency, rate);
}

// The frame of the piece being heard; the caller holds the lock. With a
// device: its last reading, carried on by the clock since (the device plays
// in real time), less what it counts as played before it is heard.
uint64_t HeardFrame()
{
    if (!Engine.player.playing) return 0;
    uint64_t frame = 0;
    if (Engine.device.handle) {
        if (!Engine.player.deviceRead) return 0;
        frame = Engine.player.devicePosition +
                TicksToFrames(Now() - Engine.player.deviceRead, Engine.player.rate);
        frame = frame > Engine.player.deviceLead ? frame - Engine.player.deviceLead : 0;
    } else {
        if (!Engine.player.clockStart) return 0;
        frame = TicksToFrames(Now() - Engine.player.clockStart, Engine.player.rate);
    }
    // nothing is heard that has not been decoded yet
    return frame < Engine.ring.written ? frame : Engine.ring.written;
}

uint32_t ReadHeardWindow(uint64_t ahead, int16_t *samples, uint16_t *channels, LONG *generation)
{
    EnterCriticalSection(&Engine.lock);
    uint32_t frames = 0;
    *channels = Engine.player.channels;
    *generation = Engine.player.generation;
    if (Engine.player.playing) {
        // centred on the frame heard when the picture appears
        uint64_t at = HeardFrame() + TicksToFrames(ahead, Engine.player.rate);
        at = at > SPECTRUM_POINTS / 2 ? at - SPECTRUM_POINTS / 2 : 0;
        frames = RingRead(&Engine.ring, at, SPECTRUM_POINTS, Engine.player.channels, samples);
    }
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
