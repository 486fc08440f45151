// The scene's and the texture's numbers, as tables.
#include <gtest/gtest.h>
#include <math.h>
#include "plugin/color_tables.h"
#include "plugin/scene.h"
#include "plugin/textures.h"
#include "plugin/vortiq_state.h"

TEST(SceneNumbers, LoudnessStepFromTheLouderLevel)
{
    struct Case {
        unsigned level1, level2;
        double step;
    };
    // Read from the table: the louder level is divided by 700, rounded half to even, then divided
    // by 7. For example, 65535 / 700 = 93.6 rounds to 94, giving 94/7.
    const Case cases[] = {
        {350, 0, 0.0},                           // 0.5 rounds to even 0
        {1050, 0, 2 / 7.0},                      // 1.5 rounds to 2
        {1750, 0, 2 / 7.0},                      // 2.5 rounds to even 2
        {0, 65535, 94 / 7.0},                    // the loudest 16-bit level
        {4900, 0, 1.0},       {1050, 4900, 1.0}, // the larger of the two
        {0, 0, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LoudnessStep(c.level1, c.level2), c.step) << c.level1 << ", " << c.level2;
}

TEST(SceneNumbers, BandLevelIsTheRootOfTwiceTheRoot)
{
    struct Case {
        float value, level;
    };
    // Non-negative values follow sqrt(2 * sqrt(v)), so 0.0625 gives sqrt(0.5) = 0.7071. The two
    // negative rows expect twice the value instead.
    const Case cases[] = {{1.0f, 1.41421356f}, {0.0625f, 0.70710678f}, {0.25f, 1.0f},
                          {0.0f, 0.0f},        {-0.5f, -1.0f},         {-2.0f, -4.0f}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(BandLevel(c.value), c.level) << c.value;
}

TEST(SceneNumbers, RampAndFactors)
{
    BuildColorRamp();
    BuildColorFactors();
    EXPECT_EQ(RampColor(-1), 0u); // i + 1 below the ramp
    EXPECT_EQ(RampColor(INT_MIN), 0u);
    // RampColor indexes the ramp directly, with row 0 being grey. Every index from 32 up, INT_MAX
    // included, gives the last row, which is red.
    EXPECT_EQ(RampColor(0), RGB(32, 32, 32));
    EXPECT_EQ(RampColor(1), RGB(0, 44, 233));
    EXPECT_EQ(RampColor(27), RGB(253, 137, 0));
    EXPECT_EQ(RampColor(32), RGB(255, 0, 0));
    EXPECT_EQ(RampColor(255), RGB(255, 0, 0));
    EXPECT_EQ(RampColor(INT_MAX), RGB(255, 0, 0));
    // Each factor is a ramp component plus one, divided by 256. Red of row 0 is 32, giving 33/256,
    // and blue of row 1 is 233, giving 234/256. Row 40 is clamped to red (255, 0, 0), so its green
    // factor is 1/256.
    EXPECT_FLOAT_EQ(RedFactor[0], 33 / 256.0f);
    EXPECT_FLOAT_EQ(BlueFactor[1], 234 / 256.0f);
    EXPECT_FLOAT_EQ(RedFactor[40], 1.0f);
    EXPECT_FLOAT_EQ(GreenFactor[40], 1 / 256.0f);
}

TEST(SceneNumbers, BandColoursAreCrossedAndWrapAsGlBytes)
{
    BuildColorRamp();
    BuildColorFactors();
    struct Case {
        int band;
        float level;
        signed char r, g, b;
    };
    // Band 1 at level 1 uses row 1 (0, 44, 233). Red gets the blue factor: 234/256 * 127 = 116.1,
    // so 116. Green gets 45/256 * 127 = 22.3, so 22. Blue gets the red factor: 1/256 * 255 =
    // 0.996, so 1. Each result is rounded to nearest and stored as a signed byte.
    const Case cases[] = {
        {1, 1.0f, 116, 22, 1},
        {40, 1.0f, 0, 0, -1}, // 255 read as a signed byte
        {40, 0.4f, 0, 0, 102},
        {40, 0.6f, 0, 0, -103}, // 153 wraps
        {20, 0.0f, 0, 0, 0},
        // beyond the range of a 32-bit integer the low eight bits still count
        {40, 8421505.0f, -64, -64, 127},
        {40, -8421505.0f, 64, 64, -127},
        {40, INFINITY, 0, 0, 0},
        {40, NAN, 0, 0, 0},
    };
    for (const Case &c : cases) {
        signed char rgb[3];
        BandColor(c.band, c.level, rgb);
        EXPECT_EQ(rgb[0], c.r) << "band " << c.band << " at " << c.level;
        EXPECT_EQ(rgb[1], c.g) << "band " << c.band << " at " << c.level;
        EXPECT_EQ(rgb[2], c.b) << "band " << c.band << " at " << c.level;
    }
}

TEST(SceneNumbers, HalfSizeAtTheFirstMiddleAndLastBand)
{
    // the loop values as a single-precision float steps them
    float s = 1.0f, last = 0;
    int bands = 0;
    // Each 0.1f step rounds, so the 51st value lands at 5.9999967, just under 6.0. The loop
    // therefore runs 51 times, and BAND_COUNT_DRAWN must match that count.
    for (; s <= 6.0f; s = s + 0.1f) {
        last = s;
        ++bands;
    }
    EXPECT_EQ(bands, BAND_COUNT_DRAWN);
    EXPECT_NEAR(last, 5.9999967f, 1e-6);
    // Half-size is cos^2(s/10) * log2(s/2) + s. At s = 1 that is 0.990033 * -1 + 1 = 0.009967. At
    // s = 2 the logarithm is 0, leaving 2.
    EXPECT_NEAR(BandHalfSize(1.0f), 0.009967, 1e-6);
    EXPECT_NEAR(BandHalfSize(2.0f), 2.0, 1e-6);
    EXPECT_NEAR(BandHalfSize(last), 7.0796, 1e-4);
}

TEST(SceneNumbers, ShortOrMissingSpectrumIsReadOnlyWithinItsBound)
{
    float host[4] = {0.25f, 1.0f, 0.0625f, 4.0f};
    PluginRecord record = {};
    record.spectrum = host;
    record.spectrumBound = 2; // the host has only three valid values
    float levels[256];
    ReadBandLevels(&record, levels);
    // host[0] = 0.25 gives sqrt(2 * 0.5) = 1. host[3] = 4.0 would give 2 if it were read, so
    // levels[3] = 0 shows that indices above the bound are skipped.
    EXPECT_FLOAT_EQ(levels[0], 1.0f);
    EXPECT_FLOAT_EQ(levels[1], 1.41421356f);
    EXPECT_FLOAT_EQ(levels[2], 0.70710678f);
    for (int k = 3; k < 256; ++k)
        ASSERT_EQ(levels[k], 0.0f) << k;

    record.spectrum = NULL;
    record.spectrumBound = 255;
    // levels still holds the first call's results, so an all-zero output shows that every entry is
    // rewritten when spectrum is NULL.
    ReadBandLevels(&record, levels);
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(levels[k], 0.0f) << k;
}

TEST(TextureNumbers, SizeLadderFitAndCentre)
{
    struct Case {
        int w, h;
        TextureFit fit; // width, height, drawWidth, drawHeight, x, y
    };
    // Each side drops to a power of two not above it (300 to 256, 3000 to 2048, 10 to 8), capped
    // at 4096. In the first row the picture is scaled by 128/200 to 192x128 and centred at x =
    // (256 - 192) / 2 = 32. A 1x1 picture gets an all-zero fit.
    const Case cases[] = {
        {300, 200, {256, 128, 192, 128, 32, 0}},
        {200, 300, {128, 256, 128, 192, 0, 32}},
        {4000, 3000, {2048, 2048, 2048, 1536, 0, 256}},
        {8192, 8192, {4096, 4096, 4096, 4096, 0, 0}},
        {100, 100, {64, 64, 64, 64, 0, 0}},
        {64, 64, {64, 64, 64, 64, 0, 0}},
        {5000, 10, {4096, 8, 4096, 8, 0, 0}},
        {1, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        TextureFit f = FitTexture(c.w, c.h);
        EXPECT_EQ(f.width, c.fit.width) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.fit.height) << c.w << "x" << c.h;
        EXPECT_EQ(f.drawWidth, c.fit.drawWidth) << c.w << "x" << c.h;
        EXPECT_EQ(f.drawHeight, c.fit.drawHeight) << c.w << "x" << c.h;
        EXPECT_EQ(f.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.fit.y) << c.w << "x" << c.h;
    }
}

TEST(TextureNumbers, AcceptedPictureTypes)
{
    // Only the last extension counts, in any letter case. The dot in x.y is ignored and a.png.txt
    // is refused, as are partial or near names such as .PN and .jpe.
    const char *accepted[] = {"a.png", "a.Jpeg", "b.TIF", "c.dib", "x.y\\pic.gif", "i.ico", "t.tiff"};
    const char *refused[] = {"a.jpe", "a.tga", "a.p", "picture", "a.png.txt", "a.", "a.PN"};
    for (const char *p : accepted)
        EXPECT_TRUE(IsAcceptedImageType(p)) << p;
    for (const char *p : refused)
        EXPECT_FALSE(IsAcceptedImageType(p)) << p;
}
