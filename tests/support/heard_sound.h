// What the bench's sound device played (scripts/sound-server.sh): every
// sample since its sink started, silence included, and the moment each was
// played, read from the recorder's files through Wine's Z: drive.
#pragma once
#include <windows.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "unix_command.h"

// The sink's format, as scripts/sound-server.sh sets it.
const uint32_t DEVICE_RATE = 44100;
const int DEVICE_CHANNELS = 2;
const int DEVICE_FRAME_BYTES = 4;

// The recorder's folder of this bench (BENCH_SOUND), "" when it has none.
inline std::string HeardFolder()
{
    char value[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("BENCH_SOUND", value, sizeof value);
    return n > 0 && n < sizeof value ? WindowsPath(value) : std::string();
}

inline uint64_t FileBytes(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// Frames the device has played so far (written ahead of their moment).
inline uint64_t HeardFrames(const std::string &folder)
{
    return FileBytes(folder + "\\heard.raw") / DEVICE_FRAME_BYTES;
}

// Waits, up to boundMs, until the device has played up to frame `frames`.
inline bool WaitHeard(const std::string &folder, uint64_t frames, DWORD boundMs = 30000)
{
    for (DWORD start = GetTickCount(); HeardFrames(folder) < frames; Sleep(20))
        if (GetTickCount() - start > boundMs) return false;
    return true;
}

// Frames [first, first + frames) of what the device played, interleaved
// stereo; what it has not played yet reads as silence.
inline std::vector<int16_t> ReadHeard(const std::string &folder, uint64_t first, uint64_t frames)
{
    std::vector<int16_t> samples((size_t)frames * DEVICE_CHANNELS, 0);
    HANDLE f = CreateFileA((folder + "\\heard.raw").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           0, OPEN_EXISTING, 0, 0);
    if (f == INVALID_HANDLE_VALUE) return samples;
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)(first * DEVICE_FRAME_BYTES);
    DWORD got = 0;
    if (SetFilePointerEx(f, at, 0, FILE_BEGIN))
        ReadFile(f, samples.data(), (DWORD)(samples.size() * sizeof(int16_t)), &got, 0);
    CloseHandle(f);
    return samples;
}

// The recorder's timeline: the sink started at its first line's moment, and
// plays frame n n / DEVICE_RATE seconds later. Its lines carry both clocks:
// CLOCK_MONOTONIC_RAW (QueryPerformanceCounter's, in 100 ns) and the sound
// server's CLOCK_MONOTONIC; the latest line gives how they stand.
struct DeviceTimeline {
    int64_t startMono;    // ns, the sink's first sample
    int64_t rawMinusMono; // ns, from the latest line
};

inline bool ReadDeviceTimeline(const std::string &folder, DeviceTimeline &t)
{
    FILE *f = fopen((folder + "\\timeline").c_str(), "rb");
    if (!f) return false;
    long long bytes = 0, raw = 0, mono = 0;
    int ok = fscanf(f, "%lld %lld %lld", &bytes, &raw, &mono) == 3;
    t.startMono = mono;
    // the latest whole line
    char tail[256] = {};
    fseek(f, -(long)sizeof tail + 1, SEEK_END);
    size_t n = fread(tail, 1, sizeof tail - 1, f);
    fclose(f);
    tail[n] = 0;
    char *end = tail + n;
    while (end > tail && (end[-1] == '\n' || end[-1] == '\r'))
        *--end = 0;
    char *line = strrchr(tail, '\n');
    if (ok && sscanf(line ? line + 1 : tail, "%lld %lld %lld", &bytes, &raw, &mono) == 3)
        t.rawMinusMono = raw - mono;
    return ok != 0;
}

// The device frame played at a moment of QueryPerformanceCounter.
inline int64_t DeviceFrameAt(const DeviceTimeline &t, int64_t counter)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double ns = (double)counter * 1e9 / (double)frequency.QuadPart;
    return (int64_t)floor((ns - t.rawMinusMono - t.startMono) * DEVICE_RATE / 1e9);
}

// The moment (QueryPerformanceCounter) the device plays a frame.
inline int64_t DeviceCounterAt(const DeviceTimeline &t, int64_t frame)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double ns = t.startMono + t.rawMinusMono + (double)frame * 1e9 / DEVICE_RATE;
    return (int64_t)(ns * (double)frequency.QuadPart / 1e9);
}

// The moment (the sound server's CLOCK_MONOTONIC, ns) the device plays a frame.
inline int64_t DeviceMonoAt(const DeviceTimeline &t, int64_t frame)
{
    return t.startMono + frame * 1000000000 / DEVICE_RATE;
}

// A moment the machine itself stood still (scripts/stall-watcher.py).
struct MachineStall {
    double ms;       // how long, 0 for none
    double stealMs;  // the virtual machine's steal time since the watcher's line before
    double beforeMs; // how long before the moment asked about it began
};

// The longest stall of the machine from half a second before the moment
// `mono` (CLOCK_MONOTONIC, ns) to a tenth of a second after it: a gap heard
// at that moment after the machine stood still longer than the sound server
// holds is the machine's, not a player's.
inline MachineStall LongestStallNear(const std::string &folder, int64_t mono)
{
    const int64_t BEFORE_NS = 500000000, AFTER_NS = 100000000;
    MachineStall longest = {0, 0, 0};
    FILE *f = fopen((folder + "\\stalls").c_str(), "rb");
    if (!f) return longest;
    long long end = 0;
    double ms = 0, steal = 0;
    while (fscanf(f, "%lld %lf %lf", &end, &ms, &steal) == 3) {
        int64_t begin = end - (int64_t)(ms * 1e6);
        if (end < mono - BEFORE_NS || begin > mono + AFTER_NS || ms <= longest.ms) continue;
        longest = {ms, steal, (mono - begin) / 1e6};
    }
    fclose(f);
    return longest;
}

inline int64_t CounterNow()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// The first frame from `from` on with a sample louder than threshold, or
// the number of frames when there is none.
inline size_t FirstSound(const std::vector<int16_t> &s, size_t from = 0, int threshold = 0)
{
    for (size_t i = from * DEVICE_CHANNELS; i < s.size(); ++i)
        if (abs(s[i]) > threshold) return i / DEVICE_CHANNELS;
    return s.size() / DEVICE_CHANNELS;
}

// The last frame with a sample louder than threshold + 1, 0 when none.
inline size_t LastSound(const std::vector<int16_t> &s, int threshold = 0)
{
    for (size_t i = s.size(); i > 0; --i)
        if (abs(s[i - 1]) > threshold) return (i - 1) / DEVICE_CHANNELS + 1;
    return 0;
}

// Normalised correlation of two stretches of interleaved stereo frames.
inline double Correlation(const int16_t *a, const int16_t *b, size_t frames)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < frames * DEVICE_CHANNELS; ++i) {
        ab += (double)a[i] * b[i];
        aa += (double)a[i] * a[i];
        bb += (double)b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

// The best correlation of heard frames with the reference delayed by a
// fraction of a frame (up to half a frame either way, by four-point Lagrange
// interpolation): two resamplers, the device's and a reference decoder's,
// may place their output a fraction of a frame apart, which costs the
// correlation more the higher the piece's sound. The delay in *delay.
inline double FractionalCorrelation(const int16_t *heard, const int16_t *reference, size_t frames,
                                    double *delay)
{
    const int STEPS = 10; // tenths of a frame each way
    double best = Correlation(heard, reference, frames);
    *delay = 0;
    for (int k = -STEPS / 2; k <= STEPS / 2; ++k) {
        double d = (double)k / STEPS;
        if (k == 0) continue;
        // weights of frames -1, 0, 1, 2 around the point d frames on
        double w[4] = {-d * (d - 1) * (d - 2) / 6, (d + 1) * (d - 1) * (d - 2) / 2,
                       -(d + 1) * d * (d - 2) / 2, (d + 1) * d * (d - 1) / 6};
        double ab = 0, aa = 0, bb = 0;
        for (size_t f = 1; f + 2 < frames; ++f)
            for (int c = 0; c < DEVICE_CHANNELS; ++c) {
                const int16_t *r = reference + f * DEVICE_CHANNELS + c;
                double b = w[0] * r[-DEVICE_CHANNELS] + w[1] * r[0] + w[2] * r[DEVICE_CHANNELS] +
                           w[3] * r[2 * DEVICE_CHANNELS];
                double a = heard[f * DEVICE_CHANNELS + c];
                ab += a * b;
                aa += a * a;
                bb += b * b;
            }
        double c = aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
        if (c > best) {
            best = c;
            *delay = d;
        }
    }
    return best;
}

// The shift in [-most, most] at which heard[heardAt + shift ...] best matches
// reference[refAt ...] over `frames` frames; its correlation in *best.
inline long BestShift(const std::vector<int16_t> &heard, size_t heardAt,
                      const std::vector<int16_t> &reference, size_t refAt, size_t frames, long most,
                      double *best)
{
    long shift = 0;
    *best = -2;
    for (long s = -most; s <= most; ++s) {
        if ((long)heardAt + s < 0 || (heardAt + s + frames) * DEVICE_CHANNELS > heard.size() ||
            (refAt + frames) * DEVICE_CHANNELS > reference.size())
            continue;
        double c =
            Correlation(&heard[(heardAt + s) * DEVICE_CHANNELS], &reference[refAt * DEVICE_CHANNELS], frames);
        if (c > *best) {
            *best = c;
            shift = s;
        }
    }
    return shift;
}

// A raw 16-bit stereo file (a reference decoder's output) read whole.
inline std::vector<int16_t> ReadRawSound(const std::string &path)
{
    std::vector<int16_t> samples((size_t)(FileBytes(path) / sizeof(int16_t)));
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return std::vector<int16_t>();
    size_t n = fread(samples.data(), sizeof(int16_t), samples.size(), f);
    fclose(f);
    samples.resize(n);
    return samples;
}

// A fault in a counting piece as heard: every frame carries its number (left:
// the low 16 bits, right: the rest + 1), so a gap (silence or other sound in
// between) or a slip (frames lost or repeated) shows exactly.
struct CountingFault {
    size_t at;     // heard frames from the piece's first
    long long by;  // frames the count jumped by (0 for a run of silence)
    size_t frames; // heard frames the fault lasted
};

// The faults between the first and the last frame of the counting piece.
inline std::vector<CountingFault> CountingFaults(const std::vector<int16_t> &heard, size_t *played = 0)
{
    std::vector<CountingFault> faults;
    size_t first = FirstSound(heard), last = LastSound(heard);
    if (played) *played = last > first ? last - first : 0;
    uint32_t expected = 0;
    for (size_t f = first; f < last; ++f) {
        uint16_t high = (uint16_t)heard[f * 2 + 1];
        uint32_t value = (uint16_t)heard[f * 2] | ((uint32_t)(uint16_t)(high - 1) << 16);
        if (f > first && (high == 0 || value != expected)) {
            size_t start = f;
            while (f < last && (uint16_t)heard[f * 2 + 1] == 0)
                ++f;
            value = (uint16_t)heard[f * 2] | ((uint32_t)(uint16_t)((uint16_t)heard[f * 2 + 1] - 1) << 16);
            faults.push_back({start - first, (long long)value - (long long)expected, f - start});
        }
        expected = value + 1;
    }
    return faults;
}
