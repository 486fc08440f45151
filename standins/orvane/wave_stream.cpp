// PCM WAV files (8 or 16 bits, one or two channels) read from the file a
// step at a time. The data chunk's declared size is only believed as far as
// the file really reaches.
#include "music_stream.h"
#include <string.h>

// An extensible format keeps its real tag at byte 24 of the chunk body, which is read only when at
// least 26 bytes were read.
static const uint16_t WAVE_FORMAT_EXTENSIBLE_TAG = 0xFFFE;

static uint32_t Le32(const unsigned char *b)
{
    // The top byte is widened before its shift, since a promoted int byte of 128 or more shifted
    // by 24 would pass the int range.
    return b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
}
static uint16_t Le16(const unsigned char *b)
{
    return (uint16_t)(b[0] | (b[1] << 8));
}

static int ReadExactly(HANDLE file, void *bytes, DWORD size)
{
    DWORD got = 0;
    // A short read fails like an error, so a cut header is refused.
    return ReadFile(file, bytes, size, &got, 0) && got == size;
}

static uint64_t FilePosition(HANDLE file)
{
    LARGE_INTEGER zero = {}, at = {};
    // A move of zero from the current point only reports where the file pointer stands.
    SetFilePointerEx(file, zero, &at, FILE_CURRENT);
    return (uint64_t)at.QuadPart;
}

static int Skip(HANDLE file, uint64_t bytes)
{
    LARGE_INTEGER by;
    by.QuadPart = (LONGLONG)bytes;
    return SetFilePointerEx(file, by, 0, FILE_CURRENT);
}

// Reads "fmt " and finds "data"; 1 when both are usable.
static int ReadWaveHeader(MusicStream *stream, HANDLE file, uint64_t fileSize)
{
    unsigned char riff[12];
    if (!ReadExactly(file, riff, sizeof riff)) return 0;
    int haveFormat = 0;
    unsigned char chunk[8];
    while (ReadExactly(file, chunk, sizeof chunk)) {
        uint32_t size = Le32(chunk + 4);
        uint64_t at = FilePosition(file);
        // Bytes from this chunk's body to the file's end; 0 when the body would start past the
        // end.
        uint64_t inFile = at < fileSize ? fileSize - at : 0;
        if (memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char format[40] = {};
            // At most 40 bytes are kept: a chunk of 18 reads 18, one of 60 reads 40 and skips 20.
            DWORD want = size < sizeof format ? size : (DWORD)sizeof format;
            if (!ReadExactly(file, format, want)) return 0;
            uint16_t tag = Le16(format);
            if (tag == WAVE_FORMAT_EXTENSIBLE_TAG && want >= 26) tag = Le16(format + 24);
            uint16_t channels = Le16(format + 2), block = Le16(format + 12), bits = Le16(format + 14);
            uint32_t rate = Le32(format + 4);
            // ReadWaveStream divides by block, so it must equal channels * bits / 8 (2 channels of
            // 16 bits give 4) and is never 0.
            if (tag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16) || channels < 1 ||
                channels > MUSIC_MAX_CHANNELS || rate < MUSIC_MIN_RATE || rate > MUSIC_MAX_RATE ||
                block != channels * bits / 8)
                return 0;
            stream->rate = rate;
            stream->channels = channels;
            stream->wave.bits = bits;
            stream->wave.blockAlign = block;
            haveFormat = 1;
            // An odd-sized chunk is followed by one pad byte: a size of 19 with 19 read skips 1.
            if (!Skip(file, (uint64_t)size - want + (size & 1))) return 0;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return 0;
            // A declared size of 1000000 with 600000 bytes left in the file gives 600000.
            stream->wave.bytesLeft = size < inFile ? size : (uint32_t)inFile;
            return 1;
        } else if (!Skip(file, (uint64_t)size + (size & 1))) {
            return 0;
        }
    }
    return 0;
}

int OpenWaveStream(MusicStream *stream, const char *path)
{
    memset(stream, 0, sizeof *stream);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || !ReadWaveHeader(stream, file, (uint64_t)size.QuadPart)) {
        CloseHandle(file);
        // A failed open leaves no rate or channels half-set.
        memset(stream, 0, sizeof *stream);
        return 0;
    }
    stream->wave.file = file;
    stream->format = MUSIC_WAVE;
    return 1;
}

uint32_t ReadWaveStream(MusicStream *stream, int16_t *samples, uint32_t frames)
{
    WaveReader *w = &stream->wave;
    // Only whole frames count: 10 bytes with a block of 4 give 2 frames.
    uint32_t available = w->bytesLeft / w->blockAlign;
    if (frames > available) frames = available;
    if (frames == 0) return 0;
    // the raw bytes go into the back of the output and widen towards its front
    uint32_t values = frames * stream->channels;
    // With 3 values of 8 bits, the raw bytes fill bytes 3 to 5, and sample i, written to bytes 2i
    // and 2i+1, overwrites only raw bytes already widened.
    unsigned char *raw = (unsigned char *)samples + (w->bits == 8 ? values : 0);
    DWORD want = frames * w->blockAlign, got = 0;
    if (!ReadFile(w->file, raw, want, &got, 0)) got = 0;
    w->bytesLeft = got == want ? w->bytesLeft - want : 0; // a short read is the end
    frames = got / w->blockAlign;
    values = frames * stream->channels;
    // Eight-bit data is unsigned with silence at 128: 255 becomes 32512 and 0 becomes -32768.
    if (w->bits == 8)
        for (uint32_t i = 0; i < values; ++i)
            samples[i] = (int16_t)((raw[i] - 128) * 256);
    return frames;
}

void CloseWaveStream(MusicStream *stream)
{
    if (stream->wave.file) CloseHandle(stream->wave.file);
    // A second close finds no handle and does nothing.
    stream->wave.file = 0;
}
