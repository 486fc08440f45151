/* stb_vorbis from Debian's libstb-dev, compiled once for the engine (and for
   libopenmpt's Vorbis samples in MO3 files). Its two ways in that the suite
   uses check the comment header first (vorbis_comments.h): the decoder
   itself would crash on one that claims more than it holds. */
#define stb_vorbis_open_filename stb_vorbis_open_filename_unchecked
#define stb_vorbis_open_pushdata stb_vorbis_open_pushdata_unchecked
#include <stb_vorbis.h>
#undef stb_vorbis_open_filename
#undef stb_vorbis_open_pushdata
#include "vorbis_comments.h"

/* A file's start is read in growing steps until its comment header is whole;
   a header still cut at the largest step is refused. */
static const size_t HEADER_READ_FIRST = 64 * 1024;
static const size_t HEADER_READ_MOST = 16 * 1024 * 1024;

static int FileCommentsFit(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    unsigned char *data = 0;
    size_t have = 0, want = HEADER_READ_FIRST;
    int state = VORBIS_COMMENTS_CUT;
    for (;;) {
        unsigned char *grown = (unsigned char *)realloc(data, want);
        if (!grown) break;
        data = grown;
        have += fread(data + have, 1, want - have, f);
        state = VorbisCommentsFit(data, have);
        if (state != VORBIS_COMMENTS_CUT || have < want || want >= HEADER_READ_MOST) break;
        want *= 4;
    }
    free(data);
    fclose(f);
    return state == VORBIS_COMMENTS_FIT;
}

stb_vorbis *stb_vorbis_open_filename(const char *filename, int *error, const stb_vorbis_alloc *alloc_buffer)
{
    if (!FileCommentsFit(filename)) {
        if (error) *error = VORBIS_invalid_setup;
        return NULL;
    }
    return stb_vorbis_open_filename_unchecked(filename, error, alloc_buffer);
}

/* libopenmpt hands over a whole sample at once */
stb_vorbis *stb_vorbis_open_pushdata(const unsigned char *datablock, int datablock_length_in_bytes,
                                     int *datablock_memory_consumed_in_bytes, int *error,
                                     const stb_vorbis_alloc *alloc_buffer)
{
    if (datablock_length_in_bytes < 0 ||
        VorbisCommentsFit(datablock, (size_t)datablock_length_in_bytes) != VORBIS_COMMENTS_FIT) {
        if (error) *error = VORBIS_invalid_setup;
        if (datablock_memory_consumed_in_bytes) *datablock_memory_consumed_in_bytes = 0;
        return NULL;
    }
    return stb_vorbis_open_pushdata_unchecked(datablock, datablock_length_in_bytes,
                                              datablock_memory_consumed_in_bytes, error, alloc_buffer);
}
