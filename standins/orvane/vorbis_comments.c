/* The comment header of an Ogg Vorbis stream, read page by page as
   stb_vorbis reads it, with every declared size checked against the bytes
   the packet really has. */
#include "vorbis_comments.h"
#include <stdlib.h>
#include <string.h>

enum { PAGE_HEADER = 27, PAGE_SEGMENTS_AT = 26, PACKET_COMMENT = 3, VORBIS_WORD = 6, LACING_GOES_ON = 255 };

/* The page at *at: its segment count and table; 0 when damaged, -1 when cut. */
static int PageAt(const unsigned char *data, size_t size, size_t at, int *segments,
                  const unsigned char **table)
{
    if (size - at < PAGE_HEADER) return VORBIS_COMMENTS_CUT;
    if (memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) return VORBIS_COMMENTS_CLAIM_TOO_MUCH;
    *segments = data[at + PAGE_SEGMENTS_AT];
    if (size - at - PAGE_HEADER < (size_t)*segments) return VORBIS_COMMENTS_CUT;
    *table = data + at + PAGE_HEADER;
    return VORBIS_COMMENTS_FIT;
}

static unsigned long Read32(const unsigned char *p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
           (unsigned long)p[3] << 24;
}

/* Takes a declared length of the packet's rest: 0 when it claims more. */
static int Take(size_t *left, size_t *at, unsigned long bytes)
{
    if (bytes > *left) return 0;
    *left -= bytes;
    *at += bytes;
    return 1;
}

static int CommentsFitPacket(const unsigned char *packet, size_t size)
{
    size_t at = 0, left = size;
    if (!Take(&left, &at, 1 + VORBIS_WORD) || packet[0] != PACKET_COMMENT) return 0;
    if (!Take(&left, &at, 4) || !Take(&left, &at, Read32(packet + at - 4))) return 0; /* vendor */
    if (!Take(&left, &at, 4)) return 0;
    unsigned long count = Read32(packet + at - 4);
    if (count > left / 4) return 0;
    for (unsigned long i = 0; i < count; ++i)
        if (!Take(&left, &at, 4) || !Take(&left, &at, Read32(packet + at - 4))) return 0;
    return 1;
}

int VorbisCommentsFit(const unsigned char *data, size_t size)
{
    int segments = 0, state;
    const unsigned char *table = 0;
    /* the first page holds the identification header alone */
    if ((state = PageAt(data, size, 0, &segments, &table)) != VORBIS_COMMENTS_FIT) return state;
    size_t at = PAGE_HEADER + (size_t)segments;
    for (int s = 0; s < segments; ++s)
        at += table[s];
    if (at > size) return VORBIS_COMMENTS_CUT;
    /* the comment packet from the second page on, never longer than the data */
    unsigned char *packet = (unsigned char *)malloc(size ? size : 1);
    if (!packet) return VORBIS_COMMENTS_CLAIM_TOO_MUCH;
    size_t length = 0;
    int ended = 0;
    while (!ended) {
        if ((state = PageAt(data, size, at, &segments, &table)) != VORBIS_COMMENTS_FIT) break;
        at += PAGE_HEADER + (size_t)segments;
        if (segments == 0) {
            state = VORBIS_COMMENTS_CLAIM_TOO_MUCH;
            break;
        }
        for (int s = 0; s < segments && !ended; ++s) {
            if (size - at < table[s]) {
                state = VORBIS_COMMENTS_CUT;
                break;
            }
            memcpy(packet + length, data + at, table[s]);
            length += table[s];
            at += table[s];
            ended = table[s] < LACING_GOES_ON;
        }
        if (state != VORBIS_COMMENTS_FIT) break;
    }
    if (ended)
        state = CommentsFitPacket(packet, length) ? VORBIS_COMMENTS_FIT : VORBIS_COMMENTS_CLAIM_TOO_MUCH;
    free(packet);
    return state;
}
