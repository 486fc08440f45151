// MP3 through the system's ACM MPEG Layer-3 codec, fed from the file a few
// kilobytes at a time.
#include "music_stream.h"
#include <stdlib.h>
#include <string.h>

// Decoded sound for one source step must fit in this (a very low bit rate
// stretches a few kilobytes into seconds).
static const DWORD MP3_DECODED_LIMIT = 8u * 1024 * 1024;

// Reads a four-byte MPEG audio frame header (layer III only).
int ParseMp3Header(const unsigned char *b, Mp3Header *header)
{
    // Kilobits per second by bitrate index. Index 0 and index 15 are rejected below, so their zero
    // entries are never used.
    static const uint16_t BITRATES_V1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                             112, 128, 160, 192, 224, 256, 320, 0};
    static const uint16_t BITRATES_V2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const uint32_t RATES[3] = {44100, 48000, 32000};
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return 0;
    int version = (b[1] >> 3) & 3; // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    int layer = (b[1] >> 1) & 3;   // 1 = layer III
    int bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3, padding = (b[2] >> 1) & 1;
    // Version 1 is reserved, and only layer III is accepted. A rejected header makes
    // FindFirstFrame try the next offset.
    if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return 0;
    uint32_t rate = RATES[rateIndex];
    // MPEG-2 halves the sample rate and MPEG-2.5 quarters it, so rate index 0 gives 44100, 22050
    // or 11025.
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    uint32_t kbps = version == 3 ? BITRATES_V1[bitrateIndex] : BITRATES_V2[bitrateIndex];
    header->rate = rate;
    header->channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    header->bitrate = kbps * 1000;
    // Frame length in bytes, by integer division. MPEG-1 at 128 kbps and 44100 Hz gives 144 *
    // 128000 / 44100 = 417, or 418 with the padding byte. MPEG-2 and 2.5 frames hold half the
    // samples, hence 72.
    header->frameBytes = (version == 3 ? 144 : 72) * header->bitrate / rate + padding;
    return 1;
}

// Offset of the first frame header that a second header follows (or that
// the end of the bytes cuts off), or -1.
static long FindFirstFrame(const unsigned char *bytes, uint32_t size, Mp3Header *header)
{
    // Every offset is tried, so a stray sync pattern in junk or tag bytes is passed over unless
    // its claimed length lands on another valid header.
    for (uint32_t i = 0; i + 4 <= size; ++i) {
        if (!ParseMp3Header(bytes + i, header)) continue;
        uint32_t next = i + header->frameBytes;
        Mp3Header second;
        // A candidate whose next header would lie past the bytes read cannot be checked, and it is
        // taken as it is.
        if (next + 4 > size || ParseMp3Header(bytes + next, &second)) return (long)i;
    }
    return -1;
}

// Size of a leading ID3v2 tag (0 without one), from its synch-safe length.
static uint32_t Id3Size(const unsigned char *b, uint32_t size)
{
    if (size < 10 || memcmp(b, "ID3", 3) != 0) return 0;
    // Each of the four length bytes gives seven bits, and the ten-byte tag header is added. Length
    // bytes 0, 0, 2, 1 give 257 + 10 = 267.
    return 10 + (((b[6] & 0x7F) << 21) | ((b[7] & 0x7F) << 14) | ((b[8] & 0x7F) << 7) | (b[9] & 0x7F));
}

static int SeekTo(HANDLE file, uint64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    return SetFilePointerEx(file, at, 0, FILE_BEGIN);
}

// Leaves the file at the first frame; 1 with its header.
static int FindStart(HANDLE file, Mp3Header *header)
{
    unsigned char *search = (unsigned char *)malloc(MP3_SEARCH_BYTES);
    if (!search) return 0;
    DWORD got = 0;
    int found = 0;
    if (ReadFile(file, search, MP3_SEARCH_BYTES, &got, 0)) {
        uint32_t tag = Id3Size(search, got);
        // With a tag, the search starts again right after it. A failed seek or read leaves got at
        // 0, so no frame is found and the open fails.
        if (tag > 0 && (!SeekTo(file, tag) || !ReadFile(file, search, MP3_SEARCH_BYTES, &got, 0))) got = 0;
        long first = FindFirstFrame(search, got, header);
        found = first >= 0 && SeekTo(file, (uint64_t)tag + (uint64_t)first);
    }
    free(search);
    return found;
}

static int OpenCodec(MusicStream *stream, const Mp3Header *header)
{
    Mp3Reader *m = &stream->mp3;
    // The source format describes one whole frame per block, sized from the first frame found. The
    // target is 16-bit PCM at the same rate and channels, so the codec is asked for no resampling.
    MPEGLAYER3WAVEFORMAT source = {};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = header->channels;
    source.wfx.nSamplesPerSec = header->rate;
    source.wfx.nAvgBytesPerSec = header->bitrate / 8;
    source.wfx.nBlockAlign = 1;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    source.nBlockSize = (WORD)header->frameBytes;
    source.nFramesPerBlock = 1;
    WAVEFORMATEX target = {};
    target.wFormatTag = WAVE_FORMAT_PCM;
    target.nChannels = header->channels;
    target.nSamplesPerSec = header->rate;
    target.wBitsPerSample = 16;
    target.nBlockAlign = (WORD)(2 * header->channels);
    target.nAvgBytesPerSec = header->rate * target.nBlockAlign;
    if (acmStreamOpen(&m->codec, 0, &source.wfx, &target, 0, 0, 0, 0) != 0) {
        m->codec = 0;
        return 0;
    }
    DWORD decodedSize = 0;
    // The codec is asked for the most decoded bytes that one source step can give, and the decoded
    // buffer is sized to that. A zero answer or one above the limit fails the open.
    if (acmStreamSize(m->codec, MP3_SOURCE_STEP, &decodedSize, ACM_STREAMSIZEF_SOURCE) != 0 ||
        decodedSize == 0 || decodedSize > MP3_DECODED_LIMIT)
        return 0;
    m->decodedSize = decodedSize;
    m->source = (unsigned char *)malloc(MP3_SOURCE_STEP);
    m->decoded = (unsigned char *)malloc(decodedSize);
    // After any failure from here on, the codec and whatever was allocated stay in the reader.
    // OpenMp3Stream then releases them through CloseMp3Stream.
    if (!m->source || !m->decoded) return 0;
    m->part.cbStruct = sizeof m->part;
    m->part.pbSrc = m->source;
    m->part.cbSrcLength = MP3_SOURCE_STEP;
    m->part.pbDst = m->decoded;
    m->part.cbDstLength = decodedSize;
    // The header is prepared once, with the full buffer lengths. Convert later changes only
    // cbSrcLength and the used lengths.
    m->prepared = acmStreamPrepareHeader(m->codec, &m->part, 0) == 0;
    return m->prepared;
}

int OpenMp3Stream(MusicStream *stream, const char *path)
{
    // Zeroing first means that a failed open leaves CloseMp3Stream a null codec, null buffers and
    // a clear prepared flag to skip.
    memset(stream, 0, sizeof *stream);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    stream->mp3.file = file;
    Mp3Header header;
    if (!FindStart(file, &header) || !OpenCodec(stream, &header)) {
        CloseMp3Stream(stream);
        memset(stream, 0, sizeof *stream);
        return 0;
    }
    stream->rate = header.rate;
    stream->channels = header.channels;
    stream->format = MUSIC_MP3;
    return 1;
}

// One conversion: more of the file in, decoded sound out.
static void Convert(Mp3Reader *m)
{
    if (!m->fileDone) {
        DWORD got = 0;
        // The read appends to what earlier conversions left unconsumed. A failed or empty read
        // marks the file done.
        if (!ReadFile(m->file, m->source + m->sourceUsed, MP3_SOURCE_STEP - m->sourceUsed, &got, 0) ||
            got == 0)
            m->fileDone = 1;
        m->sourceUsed += got;
    }
    m->part.cbSrcLength = m->sourceUsed;
    m->part.cbSrcLengthUsed = 0;
    m->part.cbDstLengthUsed = 0;
    // With BLOCKALIGN the codec converts only whole blocks and leaves any partial frame in the
    // source. END is added only once the file is done, which flushes the codec.
    DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (m->fileDone ? ACM_STREAMCONVERTF_END : 0);
    if (acmStreamConvert(m->codec, &m->part, flags) != 0) {
        m->finished = 1;
        return;
    }
    uint32_t consumed = m->part.cbSrcLengthUsed < m->sourceUsed ? m->part.cbSrcLengthUsed : m->sourceUsed;
    memmove(m->source, m->source + consumed, m->sourceUsed - consumed);
    m->sourceUsed -= consumed;
    m->decodedUsed = m->part.cbDstLengthUsed < m->decodedSize ? m->part.cbDstLengthUsed : m->decodedSize;
    // ReadMp3Stream calls Convert only once every whole frame of the decoded buffer has been
    // handed out, so reading starts again at its beginning.
    m->decodedRead = 0;
    // Once the file is done, the stream ends as soon as a conversion makes no progress or leaves
    // no source.
    if (m->fileDone && (m->decodedUsed == 0 || m->sourceUsed == 0 || consumed == 0)) m->finished = 1;
    // a codec that takes nothing and gives nothing from a full step is stuck
    if (!m->fileDone && consumed == 0 && m->decodedUsed == 0 && m->sourceUsed == MP3_SOURCE_STEP)
        m->finished = 1;
}

uint32_t ReadMp3Stream(MusicStream *stream, int16_t *samples, uint32_t frames)
{
    Mp3Reader *m = &stream->mp3;
    uint32_t frameBytes = 2u * stream->channels, done = 0;
    while (done < frames) {
        uint32_t ready = (m->decodedUsed - m->decodedRead) / frameBytes;
        if (ready > 0) {
            uint32_t take = frames - done < ready ? frames - done : ready;
            memcpy((unsigned char *)samples + (size_t)done * frameBytes, m->decoded + m->decodedRead,
                   (size_t)take * frameBytes);
            m->decodedRead += take * frameBytes;
            done += take;
            continue;
        }
        // finished is checked only after the decoded buffer has been drained, so the sound from
        // the last conversion is still delivered.
        if (m->finished) break;
        Convert(m);
    }
    return done;
}

void CloseMp3Stream(MusicStream *stream)
{
    Mp3Reader *m = &stream->mp3;
    if (m->prepared) {
        // Convert changes cbSrcLength on every call, and ACM expects the lengths given at
        // preparation to be restored before the header is unprepared.
        m->part.cbSrcLength = MP3_SOURCE_STEP;
        m->part.cbDstLength = m->decodedSize;
        acmStreamUnprepareHeader(m->codec, &m->part, 0);
    }
    if (m->codec) acmStreamClose(m->codec, 0);
    if (m->file) CloseHandle(m->file);
    free(m->source);
    free(m->decoded);
    memset(m, 0, sizeof *m);
}
