// How far the visual lies from what is heard: an engine, shown, plays
// clicks.wav (silence, and a burst every second from 1 s on; the sound
// tests' make_sound_fixtures.py), and the moment each frame appears (its
// count moves) is set against the moment the device plays the burst it is
// the first to show. A frame appears at its own moment, so the first frame
// of a burst comes up to one frame period after it is heard when the two are
// in step; the figures carry each such frame's period to judge by.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <algorithm>
#include <stdint.h>
#include <vector>
#include "engine_process.h"
#include "heard_sound.h"

const double SYNC_BURST_SECONDS = 1.0; // clicks.wav: a burst every second
const double SYNC_FIRST_BURST_SECONDS = 1.0;
const LONG SYNC_SHOWN_LEVEL = 4000; // a frame whose level shows a burst

// A frame as it appeared: when its count moved, and the level it showed.
struct ShownFrame {
    int64_t at; // QueryPerformanceCounter
    LONG level;
};

struct SyncFigures {
    std::vector<double> distances; // ms: the first frame showing a burst minus the burst heard
    std::vector<double> periods;   // ms: that frame's period (since the frame before it)
    double leadMs = 0;  // how far the device's position ran ahead of its sound (DevicePositionLeadMs)
    double startMs = 0; // how long the device took from its first sound given to playing it
    size_t frames = 0;  // frames seen while the clicks played
    int started = 0;    // 1 once the piece began to play
};

// The frames the engine shows for `seconds`, seen within a millisecond.
inline std::vector<ShownFrame> WatchFrames(const EngineProcess &e, double seconds)
{
    std::vector<ShownFrame> frames;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    int64_t start = CounterNow(), end = start + (int64_t)(seconds * frequency.QuadPart);
    LONG_PTR count = GetWindowLongPtrA(e.window, GWLP_USERDATA);
    for (int64_t now = start; now < end; now = CounterNow()) {
        LONG_PTR seen = GetWindowLongPtrA(e.window, GWLP_USERDATA);
        // the engine writes a frame's level just after its count
        LONG level = GetWindowLongA(e.window, ENGINE_EXTRA_LEVEL);
        if (seen != count) {
            frames.push_back({now, level});
            count = seen;
        } else if (!frames.empty()) {
            frames.back().level = level;
        }
        Sleep(1);
    }
    return frames;
}

// Each burst (the moment it is heard) against the first frame, within half
// the time between bursts, that shows it.
inline void MatchBursts(const std::vector<ShownFrame> &frames, const std::vector<int64_t> &bursts,
                        SyncFigures &f)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double ms = 1000.0 / frequency.QuadPart;
    int64_t half = (int64_t)(SYNC_BURST_SECONDS / 2 * frequency.QuadPart);
    for (int64_t b : bursts)
        for (size_t k = 1; k < frames.size(); ++k)
            if (frames[k].at > b - half && frames[k].at < b + half && frames[k].level > SYNC_SHOWN_LEVEL) {
                f.distances.push_back((frames[k].at - b) * ms);
                f.periods.push_back((frames[k].at - frames[k - 1].at) * ms);
                break;
            }
}

// The bursts' moments at the device: the device frames [from, until) read
// from the recorder, the first sound taken for the first burst.
inline std::vector<int64_t> HeardBursts(const std::string &heard, uint64_t from, uint64_t until)
{
    std::vector<int64_t> bursts;
    DeviceTimeline t = {};
    if (!ReadDeviceTimeline(heard, t) || !WaitHeard(heard, until)) return bursts;
    std::vector<int16_t> samples = ReadHeard(heard, from, until - from);
    size_t first = FirstSound(samples);
    for (double s = 0; first + s * DEVICE_RATE < until - from; s += SYNC_BURST_SECONDS)
        bursts.push_back(DeviceCounterAt(t, (int64_t)(from + first + (size_t)(s * DEVICE_RATE))));
    return bursts;
}

inline double SyncMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// How far ahead of what the device plays its own position runs, in ms: the
// sound server holds what the system's device layer has handed on (Wine's
// winepulse counts it as played), which no program sees through waveOut. A
// second of tone played through waveOut here; each reading of the position
// against the moment the sink plays that frame (the recorder's timeline).
// 0 when the device cannot be measured. *startMs, when asked for: from the
// tone given to the device to its first sample played; no program sees that
// either, and Wine's sound server waits for more than Wine first hands it.
inline double DevicePositionLeadMs(const std::string &heard, double *startMs = 0)
{
    const uint32_t frames = DEVICE_RATE;
    std::vector<int16_t> tone(frames * DEVICE_CHANNELS);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (int16_t)(8000 * sin(2 * 3.14159265 * 440 * (double)(i / DEVICE_CHANNELS) / DEVICE_RATE));
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = DEVICE_CHANNELS;
    format.nSamplesPerSec = DEVICE_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = DEVICE_FRAME_BYTES;
    format.nAvgBytesPerSec = DEVICE_RATE * DEVICE_FRAME_BYTES;
    HWAVEOUT out = 0;
    if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return 0;
    WAVEHDR header = {};
    header.lpData = (LPSTR)tone.data();
    header.dwBufferLength = frames * DEVICE_FRAME_BYTES;
    uint64_t from = HeardFrames(heard);
    std::vector<std::pair<int64_t, uint32_t>> readings; // (moment, position)
    int64_t given = 0;
    if (waveOutPrepareHeader(out, &header, sizeof header) == MMSYSERR_NOERROR &&
        (given = CounterNow(), waveOutWrite(out, &header, sizeof header) == MMSYSERR_NOERROR)) {
        while (!(header.dwFlags & WHDR_DONE)) {
            MMTIME time = {};
            time.wType = TIME_SAMPLES;
            int64_t at = CounterNow();
            if (waveOutGetPosition(out, &time, sizeof time) == MMSYSERR_NOERROR &&
                time.wType == TIME_SAMPLES && time.u.sample > 0 && time.u.sample < frames)
                readings.push_back({at, time.u.sample});
            Sleep(5);
        }
    }
    waveOutReset(out);
    waveOutUnprepareHeader(out, &header, sizeof header);
    waveOutClose(out);
    DeviceTimeline t = {};
    uint64_t until = from + 2 * DEVICE_RATE;
    if (readings.empty() || !ReadDeviceTimeline(heard, t) || !WaitHeard(heard, until)) return 0;
    size_t first = FirstSound(ReadHeard(heard, from, until - from));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    if (startMs)
        *startMs = 1000.0 * (DeviceCounterAt(t, (int64_t)(from + first)) - given) / frequency.QuadPart;
    std::vector<double> leads;
    for (const auto &r : readings)
        leads.push_back(1000.0 * (DeviceCounterAt(t, (int64_t)(from + first + r.second)) - r.first) /
                        frequency.QuadPart);
    return SyncMedian(leads);
}

// One watch: the engine (shown already) plays `clicks` for `seconds` and each
// burst is matched with its first frame. With the device, a burst's moment is
// when the sink plays it, which is when it is heard (the engine makes up for
// its device's position running ahead of that, f.leadMs here); without one,
// when the engine's clock reaches it, the clock starting as the piece begins
// to play.
inline void WatchBursts(const EngineProcess &e, const std::string &clicks, const std::string &heard,
                        int device, double seconds, SyncFigures &f)
{
    uint64_t from = device ? HeardFrames(heard) : 0;
    LONG started = GetWindowLongA(e.window, ENGINE_EXTRA_STARTED);
    if (!SendEngineText(e, "PLAY," + clicks, 30000)) return;
    for (DWORD t = GetTickCount(); GetWindowLongA(e.window, ENGINE_EXTRA_STARTED) == started; Sleep(1))
        if (GetTickCount() - t > 30000) return;
    f.started = 1;
    int64_t begun = CounterNow();
    std::vector<ShownFrame> frames = WatchFrames(e, seconds);
    f.frames = frames.size();
    SendEngineText(e, "STOP", 30000);
    if (frames.empty()) return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<int64_t> bursts;
    if (device) {
        DeviceTimeline t = {};
        if (!ReadDeviceTimeline(heard, t)) return;
        bursts = HeardBursts(heard, from, (uint64_t)DeviceFrameAt(t, frames.back().at));
    } else {
        for (double s = SYNC_FIRST_BURST_SECONDS; s < seconds; s += SYNC_BURST_SECONDS)
            bursts.push_back(begun + (int64_t)(s * frequency.QuadPart));
    }
    MatchBursts(frames, bursts, f);
}
