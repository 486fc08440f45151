// Where in a piece a moment falls: the live visual asks for the moment heard
// now (clock ticks since the piece began), an export for frame n of its video
// (n ticks of 1 / fps seconds). Both take the frame of sound that began last.
#include "engine_state.h"

uint64_t FrameAtTime(uint64_t ticks, uint64_t ticksPerSecond, uint32_t rate)
{
    // whole seconds and the rest apart, so that the product cannot overflow
    uint64_t seconds = ticks / ticksPerSecond, rest = ticks % ticksPerSecond;
    return seconds * rate + rest * rate / ticksPerSecond;
}
