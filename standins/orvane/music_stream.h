// Music files read as a stream of 16-bit interleaved frames, a step at a
// time, so that memory does not grow with the length of a piece. Every size
// read from a file is checked against what the file can hold; a corrupt or
// truncated file gives what it can and then ends.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <stdint.h>

const int MUSIC_MAX_CHANNELS = 2;
const uint32_t MUSIC_MIN_RATE = 1000;
// The highest rate a sound server takes (PulseAudio's); under Wine 8 a higher
// one is not refused but aborts the program inside waveOutOpen.
const uint32_t MUSIC_MAX_RATE = 384000;
// Tracker modules are rendered at this rate, in stereo.
const uint32_t TRACKER_RATE = 44100;
// Files read whole into memory (tracker modules) may be at most this long.
const uint32_t MUSIC_MAX_WHOLE_FILE = 64u * 1024 * 1024;

enum MusicFormat { MUSIC_NONE = 0, MUSIC_WAVE, MUSIC_MP3, MUSIC_VORBIS, MUSIC_TRACKER };

struct Mp3Header {
    uint32_t rate;
    uint16_t channels;
    uint32_t bitrate;    // bits per second
    uint32_t frameBytes; // length of this frame, header included
};

struct WaveReader {
    HANDLE file;
    uint32_t bytesLeft; // of the data chunk, never past the end of the file
    uint16_t bits;      // 8 or 16
    uint16_t blockAlign;
};

// The system's ACM MPEG Layer-3 codec fed from the file in small pieces.
const uint32_t MP3_SOURCE_STEP = 4096;
const uint32_t MP3_SEARCH_BYTES = 64 * 1024;
struct Mp3Reader {
    HANDLE file;
    HACMSTREAM codec;
    ACMSTREAMHEADER part;   // source and decoded buffers as the codec sees them
    unsigned char *source;  // MP3_SOURCE_STEP bytes
    unsigned char *decoded; // decodedSize bytes
    uint32_t decodedSize;
    uint32_t sourceUsed;  // bytes waiting in source
    uint32_t decodedUsed; // bytes of decoded sound in decoded
    uint32_t decodedRead; // of which already handed out
    int prepared;         // the codec's header is prepared
    int fileDone;         // the file has given its last byte
    int finished;         // the codec has been flushed
};

struct VorbisReader {
    void *decoder; // stb_vorbis
};

struct TrackerReader {
    void *module;        // openmpt_module
    unsigned char *file; // the module file, kept while the module lives
};

struct MusicStream {
    int format; // MusicFormat, MUSIC_NONE when closed
    uint32_t rate;
    uint16_t channels; // 1 or 2
    WaveReader wave;
    Mp3Reader mp3;
    VorbisReader vorbis;
    TrackerReader tracker;
};

// 1 when the file is music of a known format and is open.
int OpenMusicStream(MusicStream *stream, const char *path);
// Fills up to frames frames; fewer (and finally 0) at the end of the piece.
uint32_t ReadMusicStream(MusicStream *stream, int16_t *samples, uint32_t frames);
void CloseMusicStream(MusicStream *stream);

// Per format (music_stream.cpp picks one).
int OpenWaveStream(MusicStream *stream, const char *path);
uint32_t ReadWaveStream(MusicStream *stream, int16_t *samples, uint32_t frames);
void CloseWaveStream(MusicStream *stream);
int OpenMp3Stream(MusicStream *stream, const char *path);
uint32_t ReadMp3Stream(MusicStream *stream, int16_t *samples, uint32_t frames);
void CloseMp3Stream(MusicStream *stream);
int ParseMp3Header(const unsigned char *bytes, Mp3Header *header);
int OpenVorbisStream(MusicStream *stream, const char *path);
uint32_t ReadVorbisStream(MusicStream *stream, int16_t *samples, uint32_t frames);
void CloseVorbisStream(MusicStream *stream);
int OpenTrackerStream(MusicStream *stream, const char *path);
uint32_t ReadTrackerStream(MusicStream *stream, int16_t *samples, uint32_t frames);
void CloseTrackerStream(MusicStream *stream);

// The whole of a file in memory, at most limit bytes; 0 on failure.
unsigned char *ReadWholeFile(const char *path, uint32_t limit, uint32_t *size);
