// Tracker modules (XM, MOD, IT, S3M, MO3 and the other formats libopenmpt
// knows) rendered in stereo. The module file is read whole: libopenmpt needs
// all of it, and a module's length in time does not grow its file.
#include "music_stream.h"
#include <stdlib.h>
#include <string.h>
#include <libopenmpt/libopenmpt.h>

int OpenTrackerStream(MusicStream *stream, const char *path)
{
    memset(stream, 0, sizeof *stream);
    uint32_t size = 0;
    unsigned char *file = ReadWholeFile(path, MUSIC_MAX_WHOLE_FILE, &size);
    if (!file) return 0;
    int error = 0;
    openmpt_module *module = 0;
    // the quick look at the header keeps other files from a full load attempt
    if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, file, size, size,
                                  openmpt_log_func_silent, 0, openmpt_error_func_ignore, 0, &error,
                                  0) == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS)
        module = openmpt_module_create_from_memory2(file, size, openmpt_log_func_silent, 0,
                                                    openmpt_error_func_ignore, 0, &error, 0, 0);
    if (!module) {
        free(file);
        return 0;
    }
    stream->tracker.module = module;
    stream->tracker.file = file;
    stream->rate = TRACKER_RATE;
    stream->channels = 2;
    stream->format = MUSIC_TRACKER;
    return 1;
}

uint32_t ReadTrackerStream(MusicStream *stream, int16_t *samples, uint32_t frames)
{
    return (uint32_t)openmpt_module_read_interleaved_stereo((openmpt_module *)stream->tracker.module,
                                                            TRACKER_RATE, frames, samples);
}

void CloseTrackerStream(MusicStream *stream)
{
    if (stream->tracker.module) openmpt_module_destroy((openmpt_module *)stream->tracker.module);
    free(stream->tracker.file);
    stream->tracker.module = 0;
    stream->tracker.file = 0;
}
