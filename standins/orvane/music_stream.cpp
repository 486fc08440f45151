// Picks the decoder for a music file: by its first bytes where the format has
// a mark of its own, else by its extension, else whatever takes it.
#include "music_stream.h"
#include <stdlib.h>
#include <string.h>

static int EndsWithNoCase(const char *text, const char *tail)
{
    // Compares the last strlen(tail) characters case-insensitively. A text shorter than the tail
    // never matches.
    size_t n = strlen(text), m = strlen(tail);
    return n >= m && lstrcmpiA(text + n - m, tail) == 0;
}

// The first bytes of the file; fewer for a short file, 0 when it cannot be read.
static DWORD ReadFileStart(const char *path, unsigned char *bytes, DWORD size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD got = 0;
    if (!ReadFile(file, bytes, size, &got, 0)) got = 0;
    CloseHandle(file);
    return got;
}

int OpenMusicStream(MusicStream *stream, const char *path)
{
    // Cleared first, so that a failed open leaves format at MUSIC_NONE, which ReadMusicStream and
    // CloseMusicStream treat as nothing open.
    memset(stream, 0, sizeof *stream);
    if (!path || !path[0]) return 0;
    unsigned char start[12] = {};
    DWORD got = ReadFileStart(path, start, sizeof start);
    if (got == 0) return 0;
    // Wave and Ogg files are recognised by their marks. An Ogg file goes to the Vorbis decoder
    // whatever it holds.
    if (got >= 12 && memcmp(start, "RIFF", 4) == 0 && memcmp(start + 8, "WAVE", 4) == 0)
        return OpenWaveStream(stream, path);
    if (got >= 4 && memcmp(start, "OggS", 4) == 0) return OpenVorbisStream(stream, path);
    // MP3 has no fixed mark at the file's start, so the extension decides. Any other file is tried
    // as a tracker module and then as MP3, whose frame search accepts files without the extension.
    if (EndsWithNoCase(path, ".mp3")) return OpenMp3Stream(stream, path);
    return OpenTrackerStream(stream, path) || OpenMp3Stream(stream, path);
}

uint32_t ReadMusicStream(MusicStream *stream, int16_t *samples, uint32_t frames)
{
    switch (stream->format) {
    case MUSIC_WAVE: return ReadWaveStream(stream, samples, frames);
    case MUSIC_MP3: return ReadMp3Stream(stream, samples, frames);
    case MUSIC_VORBIS: return ReadVorbisStream(stream, samples, frames);
    case MUSIC_TRACKER: return ReadTrackerStream(stream, samples, frames);
    }
    // MUSIC_NONE, or any unknown format, gives no frames, which a caller reads as the end of the
    // piece.
    return 0;
}

void CloseMusicStream(MusicStream *stream)
{
    switch (stream->format) {
    case MUSIC_WAVE: CloseWaveStream(stream); break;
    case MUSIC_MP3: CloseMp3Stream(stream); break;
    case MUSIC_VORBIS: CloseVorbisStream(stream); break;
    case MUSIC_TRACKER: CloseTrackerStream(stream); break;
    }
    memset(stream, 0, sizeof *stream);
}

unsigned char *ReadWholeFile(const char *path, uint32_t limit, uint32_t *size)
{
    *size = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER length = {};
    unsigned char *bytes = 0;
    DWORD got = 0;
    // Empty files and files longer than limit are refused, so the whole size fits the single
    // ReadFile call.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && (uint64_t)length.QuadPart <= limit) {
        bytes = (unsigned char *)malloc((size_t)length.QuadPart);
        if (bytes &&
            (!ReadFile(file, bytes, (DWORD)length.QuadPart, &got, 0) || got != (DWORD)length.QuadPart)) {
            free(bytes);
            bytes = 0;
        }
    }
    CloseHandle(file);
    // size is set only when the whole file was read. The caller owns the bytes and releases them
    // with free.
    if (bytes) *size = got;
    return bytes;
}
