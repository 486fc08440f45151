// The engine's spectrum and levels computed from generated PCM.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>
#include "engine_state.h"
#include "engine_audio.h"

// Fills frames of interleaved PCM with a sine per channel.
static std::vector<int16_t> Sine(uint32_t rate, int channels, const double *amplitude, double frequency,
                                 uint32_t frames)
{
    // Samples are interleaved, so channel c of frame i sits at index i * channels + c.
    std::vector<int16_t> pcm((size_t)frames * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[(size_t)i * channels + c] = (int16_t)lround(
                32767 * amplitude[c] * sin(2 * 3.14159265358979323846 * frequency * i / rate));
    return pcm;
}

TEST(EngineSpectrum, SinePeaksInItsBandWithItsAmplitudeAndLevels)
{
    struct Case {
        uint32_t rate;
        int channels;
        double amplitude[2];
        int band;
        // Frames skipped before the call, so the tone reaches the engine at a phase other than
        // zero.
        uint32_t startFrame;
    };
    const Case cases[] = {
        {44100, 1, {0.5, 0}, 20, 0},     {22050, 1, {0.9, 0}, 40, 1000}, {8000, 2, {0.25, 0.25}, 3, 0},
        {48000, 2, {0.8, 0.2}, 100, 77}, {44100, 1, {1.0, 0}, 255, 0},   {11025, 2, {0.0, 0.6}, 128, 5},
    };
    for (const Case &c : cases) {
        // The tone sits exactly on the band's own frequency, so it should peak in that band alone.
        std::vector<int16_t> pcm = Sine(c.rate, c.channels, c.amplitude, BandFrequency(c.band, c.rate), 4096);
        float spectrum[SPECTRUM_BANDS];
        uint16_t level1 = 1, level2 = 1;
        // The frames passed shrink with the start, e.g. a start of 1000 leaves 3096 of the 4096.
        ComputeSpectrum(pcm.data() + (size_t)c.startFrame * c.channels, 4096 - c.startFrame,
                        (uint16_t)c.channels, spectrum, &level1, &level2);
        // The spectrum reads the mean of the channels, e.g. amplitudes {0.8, 0.2} should peak at
        // 0.5.
        double mono = c.channels == 1 ? c.amplitude[0] : (c.amplitude[0] + c.amplitude[1]) / 2;
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " band " << c.band);
        EXPECT_EQ(StrongestBand(spectrum), c.band);
        EXPECT_NEAR(spectrum[c.band], mono, 0.02);
        // a band well away from the tone holds almost nothing
        EXPECT_LT(spectrum[(c.band + 128) % 256], 0.01);
        // A single channel feeds both levels.
        double left = c.amplitude[0], right = c.channels == 1 ? c.amplitude[0] : c.amplitude[1];
        // A full-scale level is the amplitude times 65534, capped at 65535, e.g. 0.25 expects
        // about 16384 within 400.
        EXPECT_NEAR(level1, fmin(left * 65534, 65535), 400);
        EXPECT_NEAR(level2, fmin(right * 65534, 65535), 400);
    }
}

TEST(EngineSpectrum, NoMusicSilenceAndPastTheEndGiveSilence)
{
    const double loud[1] = {0.7};
    std::vector<int16_t> tone = Sine(8000, 1, loud, 1000, 2048);
    std::vector<int16_t> quiet(2048, 0);
    struct Case {
        const char *what;
        const int16_t *samples;
        uint32_t frames;
        uint16_t channels;
    };
    const Case cases[] = {
        {"no samples", 0, 512, 1},
        {"all zero", quiet.data(), 2048, 1},
        {"no frames left", tone.data(), 0, 1},
        {"no channels", tone.data(), 2048, 0},
    };
    for (const Case &c : cases) {
        float spectrum[SPECTRUM_BANDS];
        // Each band starts at 9 and each level at 9, so any value the call leaves unwritten fails
        // the checks below.
        for (float &v : spectrum)
            v = 9;
        uint16_t level1 = 9, level2 = 9;
        ComputeSpectrum(c.samples, c.frames, c.channels, spectrum, &level1, &level2);
        float largest = 0;
        for (float v : spectrum)
            largest = fmaxf(largest, v);
        EXPECT_EQ(largest, 0.0f) << c.what;
        EXPECT_EQ(level1, 0) << c.what;
        EXPECT_EQ(level2, 0) << c.what;
        // With every band at zero no band is strongest, which StrongestBand reports as -1.
        EXPECT_EQ(StrongestBand(spectrum), -1) << c.what;
    }
}

TEST(EngineSpectrum, ToneNearTheEndIsReadUpToTheLastFrame)
{
    const double loud[1] = {0.5};
    // The last 100 of these 1024 frames start at frame 924.
    std::vector<int16_t> tone = Sine(8000, 1, loud, BandFrequency(10, 8000), 1024);
    float spectrum[SPECTRUM_BANDS];
    uint16_t level1, level2;
    // only 100 frames remain: the rest of the window counts as silence
    ComputeSpectrum(tone.data() + 924, 100, 1, spectrum, &level1, &level2);
    EXPECT_GT(level1, 0);
    EXPECT_GT(spectrum[10], 0.0f);
    // The short tone shares the window with silence, so its band rises above zero but stays below
    // the tone's 0.5 amplitude.
    EXPECT_LT(spectrum[10], 0.5f);
}
