/* The Ogg Vorbis comment header checked before the decoder sees it: stb_vorbis
   trusts its declared counts and lengths, and a header that claims more than
   it holds makes it fail half-way and then free pointers it never set. */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VORBIS_COMMENTS_CLAIM_TOO_MUCH = 0, VORBIS_COMMENTS_FIT = 1, VORBIS_COMMENTS_CUT = -1 };

/* VORBIS_COMMENTS_FIT when the stream's comment header (its second packet,
   starting on its second page) lies whole within data and every length and
   count it declares fits in it; VORBIS_COMMENTS_CUT when data ends first;
   else VORBIS_COMMENTS_CLAIM_TOO_MUCH (damaged pages included). */
int VorbisCommentsFit(const unsigned char *data, size_t size);

#ifdef __cplusplus
}
#endif
