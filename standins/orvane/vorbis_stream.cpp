// Ogg Vorbis through stb_vorbis, which reads the file as it goes; more than
// two channels are mixed down to two.
#include "music_stream.h"
#include <string.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

int OpenVorbisStream(MusicStream *stream, const char *path)
{
    memset(stream, 0, sizeof *stream);
    int error = 0;
    stb_vorbis *decoder = stb_vorbis_open_filename(path, &error, 0);
    if (!decoder) return 0;
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    if (info.channels < 1 || info.sample_rate < MUSIC_MIN_RATE || info.sample_rate > MUSIC_MAX_RATE) {
        stb_vorbis_close(decoder);
        return 0;
    }
    stream->vorbis.decoder = decoder;
    stream->rate = info.sample_rate;
    stream->channels = (uint16_t)(info.channels < MUSIC_MAX_CHANNELS ? info.channels : MUSIC_MAX_CHANNELS);
    stream->format = MUSIC_VORBIS;
    return 1;
}

uint32_t ReadVorbisStream(MusicStream *stream, int16_t *samples, uint32_t frames)
{
    stb_vorbis *decoder = (stb_vorbis *)stream->vorbis.decoder;
    uint32_t done = 0;
    // the decoder hands out at most one packet per call
    while (done < frames) {
        int got = stb_vorbis_get_samples_short_interleaved(decoder, stream->channels,
                                                           samples + (size_t)done * stream->channels,
                                                           (int)((frames - done) * stream->channels));
        if (got <= 0) break;
        done += (uint32_t)got;
    }
    return done;
}

void CloseVorbisStream(MusicStream *stream)
{
    if (stream->vorbis.decoder) stb_vorbis_close((stb_vorbis *)stream->vorbis.decoder);
    stream->vorbis.decoder = 0;
}
