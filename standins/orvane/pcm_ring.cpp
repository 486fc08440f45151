// The ring of the most recent decoded frames. Frame f of the piece lives at
// f % RING_FRAMES; only the last RING_FRAMES frames written can be read.
#include "engine_state.h"
#include <string.h>

void RingWrite(PcmRing *ring, const int16_t *samples, uint32_t frames, uint16_t channels)
{
    while (frames > 0) {
        uint32_t at = (uint32_t)(ring->written % RING_FRAMES);
        uint32_t run = RING_FRAMES - at < frames ? RING_FRAMES - at : frames;
        memcpy(ring->samples + (size_t)at * channels, samples, (size_t)run * channels * sizeof(int16_t));
        samples += (size_t)run * channels;
        ring->written += run;
        frames -= run;
    }
}

// Copies frames [first, first + frames) as far as the ring still holds them
// and they have been written; returns how many from first on were copied.
uint32_t RingRead(const PcmRing *ring, uint64_t first, uint32_t frames, uint16_t channels, int16_t *out)
{
    uint64_t oldest = ring->written > RING_FRAMES ? ring->written - RING_FRAMES : 0;
    if (first < oldest || first >= ring->written) return 0;
    if (ring->written - first < frames) frames = (uint32_t)(ring->written - first);
    uint32_t done = 0;
    while (done < frames) {
        uint32_t at = (uint32_t)((first + done) % RING_FRAMES);
        uint32_t run = RING_FRAMES - at < frames - done ? RING_FRAMES - at : frames - done;
        memcpy(out + (size_t)done * channels, ring->samples + (size_t)at * channels,
               (size_t)run * channels * sizeof(int16_t));
        done += run;
    }
    return done;
}
