// The engine's music decoders on real files: a piece per format from the
// build (a tone on a known band), WAV files written here, and damaged files,
// all read through the same stream calls the engine's player makes.
#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>
#include <vector>
#include "engine_state.h"
#include "engine_audio.h"
#include "stage.h"

// Reads a whole stream in the player's steps; keeps the 512 frames from
// `at` on for the spectrum. Returns the frames read (bounded).
static uint64_t ReadAll(MusicStream *s, uint64_t at, std::vector<int16_t> &window)
{
    std::vector<int16_t> step(2048 * MUSIC_MAX_CHANNELS);
    uint64_t total = 0;
    window.assign(512 * MUSIC_MAX_CHANNELS, 0);
    for (int guard = 0; guard < 100000; ++guard) {
        uint32_t got = ReadMusicStream(s, step.data(), 2048);
        if (got == 0) break;
        for (uint32_t i = 0; i < got; ++i)
            if (total + i >= at && total + i < at + 512)
                for (int c = 0; c < s->channels; ++c)
                    window[(size_t)(total + i - at) * s->channels + c] = step[(size_t)i * s->channels + c];
        total += got;
    }
    return total;
}

TEST(EngineDecoder, Mp3FrameHeadersGiveRateChannelsAndLength)
{
    struct Case {
        unsigned char bytes[4];
        int valid;
        uint32_t rate;
        uint16_t channels;
        uint32_t bitrate, frameBytes;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, 1, 44100, 2, 128000, 417}, // MPEG-1, 128 kbit/s, joint stereo
        {{0xFF, 0xFB, 0x92, 0xC4}, 1, 44100, 1, 128000, 418}, // padded, mono
        {{0xFF, 0xFB, 0x54, 0x00}, 1, 48000, 2, 64000, 192},  // 48 kHz
        {{0xFF, 0xF3, 0x80, 0xC0}, 1, 22050, 1, 64000, 208},  // MPEG-2
        {{0xFF, 0xE3, 0x80, 0xC0}, 1, 11025, 1, 64000, 417},  // MPEG-2.5
        {{0xFF, 0xFD, 0x90, 0x64}, 0, 0, 0, 0, 0},            // layer II
        {{0xFF, 0xFB, 0xF0, 0x64}, 0, 0, 0, 0, 0},            // bad bit rate
        {{0xFF, 0xFB, 0x0C, 0x64}, 0, 0, 0, 0, 0},            // free format / bad rate
        {{0xFF, 0xEB, 0x90, 0x64}, 0, 0, 0, 0, 0},            // reserved version
        {{0x49, 0x44, 0x33, 0x03}, 0, 0, 0, 0, 0},            // "ID3", no sync
    };
    for (const Case &c : cases) {
        Mp3Header h = {};
        int valid = ParseMp3Header(c.bytes, &h);
        SCOPED_TRACE(testing::Message() << std::hex << (int)c.bytes[1] << " " << (int)c.bytes[2]);
        EXPECT_EQ(valid, c.valid);
        if (!valid || !c.valid) continue;
        EXPECT_EQ(h.rate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.bitrate, c.bitrate);
        EXPECT_EQ(h.frameBytes, c.frameBytes);
    }
}

TEST(EngineDecoder, EveryFormatDecodesToItsTone)
{
    struct Case {
        const char *file;
        int format;
        uint32_t rate;
        uint16_t channels;
        int band;
    };
    const Case cases[] = {
        {"tone.mp3", MUSIC_MP3, 44100, 1, 20},     {"tone.ogg", MUSIC_VORBIS, 44100, 1, 48},
        {"tone.mod", MUSIC_TRACKER, 44100, 2, 24}, {"tone.s3m", MUSIC_TRACKER, 44100, 2, 32},
        {"tone.xm", MUSIC_TRACKER, 44100, 2, 30},  {"tone.it", MUSIC_TRACKER, 44100, 2, 80},
        {"tone.mo3", MUSIC_TRACKER, 44100, 2, 56}, {"tone-vorbis.mo3", MUSIC_TRACKER, 44100, 2, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        MusicStream s;
        ASSERT_EQ(OpenMusicStream(&s, EngineWorkPath(c.file).c_str()), 1);
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.rate, c.rate);
        EXPECT_EQ(s.channels, c.channels);
        std::vector<int16_t> window;
        uint64_t frames = ReadAll(&s, 44100 * 5, window);
        // every piece lasts about 30 s
        EXPECT_NEAR((double)frames / s.rate, 30.0, 3.0);
        float spectrum[SPECTRUM_BANDS];
        uint16_t level1, level2;
        ComputeSpectrum(window.data(), 512, s.channels, spectrum, &level1, &level2);
        EXPECT_EQ(StrongestBand(spectrum), c.band);
        EXPECT_GT(level1 > level2 ? level1 : level2, 5000);
        CloseMusicStream(&s);
        EXPECT_EQ(s.format, MUSIC_NONE);
    }
}

TEST(EngineDecoder, WaveFileDecodesToItsSamples)
{
    std::string path = EngineWorkPath("decoder-stereo.wav");
    const double amplitude[2] = {0.5, 0.25};
    ASSERT_TRUE(WriteSineWave(path, 16000, 2, amplitude, BandFrequency(32, 16000), 0.5));
    MusicStream s;
    ASSERT_EQ(OpenMusicStream(&s, path.c_str()), 1);
    EXPECT_EQ(s.format, MUSIC_WAVE);
    EXPECT_EQ(s.rate, 16000u);
    EXPECT_EQ(s.channels, 2);
    std::vector<int16_t> window;
    EXPECT_EQ(ReadAll(&s, 4000, window), 8000u);
    float spectrum[SPECTRUM_BANDS];
    uint16_t level1, level2;
    ComputeSpectrum(window.data(), 512, 2, spectrum, &level1, &level2);
    EXPECT_EQ(StrongestBand(spectrum), 32);
    EXPECT_NEAR(level1, 32767, 300);
    EXPECT_NEAR(level2, 16383, 300);
    CloseMusicStream(&s);
}

// A WAV whose data chunk claims far more than the file holds: only the real
// data is read, and nothing is allocated for the claim.
TEST(EngineDecoder, WaveSizesBeyondTheFileGiveOnlyWhatIsThere)
{
    std::string path = EngineWorkPath("claims-4gb.wav");
    const double amplitude[1] = {0.5};
    ASSERT_TRUE(WriteSineWave(path, 8000, 1, amplitude, 1000, 0.08)); // 640 frames, 1.3 KB
    FILE *f = fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const uint32_t huge = 0xFFFFFFF0u;
    fseek(f, 40, SEEK_SET); // the data chunk's size
    fwrite(&huge, 4, 1, f);
    fseek(f, 4, SEEK_SET); // and the RIFF size
    fwrite(&huge, 4, 1, f);
    fclose(f);
    MusicStream s;
    ASSERT_EQ(OpenMusicStream(&s, path.c_str()), 1);
    std::vector<int16_t> window;
    EXPECT_EQ(ReadAll(&s, 0, window), 640u);
    CloseMusicStream(&s);
}

// Writes a damaged piece, then checks that it opens or not as expected and,
// when it opens, that it ends no later than the whole piece.
static void ExpectDamagedPiece(const std::string &path, const void *bytes, size_t size, int opens)
{
    FILE *out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(bytes, 1, size, out);
    fclose(out);
    MusicStream s;
    ASSERT_EQ(OpenMusicStream(&s, path.c_str()), opens);
    if (!opens) return;
    std::vector<int16_t> window;
    EXPECT_LT((double)ReadAll(&s, 0, window) / s.rate, 31.0) << "ends, and no later than the whole piece";
    CloseMusicStream(&s);
}

// Damaged files of every format give what they can and then end; files
// that are no music do not open.
TEST(EngineDecoder, TruncatedAndWrongFilesEndOrDoNotOpen)
{
    struct Case {
        const char *source;
        long keep; // bytes kept of the source, -1 for a text file
        int opens;
    };
    const Case cases[] = {
        {"tone.mp3", 100000, 1}, {"tone.ogg", 20000, 1},
        {"tone.mod", 1500, 1},   {"tone.s3m", 300, 1},
        {"tone.xm", 700, 1},     {"tone.it", 400, 1},
        {"tone.ogg", 40, 0},     {"tone.it", 100, 0},
        {"tone.mp3", 3, 0},      {"", -1, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " cut to " << c.keep);
        std::string damaged =
            EngineWorkPath("damaged-" + std::to_string(n++) + (c.keep < 0 ? ".mp3" : c.source));
        std::vector<char> bytes(c.keep > 0 ? c.keep : 0);
        if (c.keep > 0) {
            FILE *in = fopen(EngineWorkPath(c.source).c_str(), "rb");
            ASSERT_NE(in, nullptr);
            ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), in), bytes.size());
            fclose(in);
        } else {
            const char text[] = "this is plain text and holds no frame sync at all";
            bytes.assign(text, text + sizeof text);
        }
        ExpectDamagedPiece(damaged, bytes.data(), bytes.size(), c.opens);
    }
}

static std::vector<unsigned char> FileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *in = fopen(path.c_str(), "rb");
    if (!in) return bytes;
    fseek(in, 0, SEEK_END);
    bytes.resize((size_t)ftell(in));
    fseek(in, 0, SEEK_SET);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
    fclose(in);
    return bytes;
}

static void Put32(std::vector<unsigned char> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (unsigned char)(value >> (8 * i));
}

// A Vorbis comment header that claims more than it holds (the decoder would
// fail half-way through it and then free what it never allocated, a crash
// of the engine): the file does not open, or opens and plays what it can,
// never crashing. Each case rewrites one count or length of tone.ogg's (and
// of the Vorbis sample in tone-vorbis.mo3) comment header.
TEST(EngineDecoder, VorbisCommentHeadersClaimingMoreThanTheyHoldAreRefused)
{
    struct Case {
        const char *source;
        const char *what;
        int field;      // 0 the vendor's length, 1 the comment count
        uint32_t value; // written there
        int opens;
    };
    const Case cases[] = {
        {"tone.ogg", "a count whose list size overflows", 1, 0x40000000u, 0},
        {"tone.ogg", "a count past the packet's end", 1, 1000, 0},
        {"tone.ogg", "a vendor longer than the file", 0, 0xFFFFFFF0u, 0},
        {"tone.ogg", "the count it has", 1, 0, 1},
        {"tone-vorbis.mo3", "a count whose list size overflows", 1, 0x40000000u, 1},
        {"tone-vorbis.mo3", "a count past the packet's end", 1, 1000, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << ": " << c.what);
        std::vector<unsigned char> bytes = FileBytes(EngineWorkPath(c.source));
        const unsigned char word[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
        auto header = std::search(bytes.begin(), bytes.end(), word, word + sizeof word);
        ASSERT_NE(header, bytes.end()) << "a comment header";
        size_t vendor = (size_t)(header - bytes.begin()) + sizeof word;
        size_t count = vendor + 4 +
                       (bytes[vendor] | bytes[vendor + 1] << 8 | bytes[vendor + 2] << 16 |
                        (size_t)bytes[vendor + 3] << 24);
        Put32(bytes, c.field == 0 ? vendor : count, c.value);
        std::string damaged = EngineWorkPath("comments-" + std::to_string(n++) + strrchr(c.source, '.'));
        ExpectDamagedPiece(damaged, bytes.data(), bytes.size(), c.opens);
    }
}

TEST(EngineDecoder, MissingFilesAndFoldersDoNotOpen)
{
    const std::string paths[] = {"", EngineWorkPath("missing.wav"), EngineWorkPath("missing.mp3"),
                                 EngineWorkPath("")};
    for (const std::string &p : paths) {
        MusicStream s;
        EXPECT_EQ(OpenMusicStream(&s, p.c_str()), 0) << p;
        EXPECT_EQ(s.format, MUSIC_NONE) << p;
    }
}

// The sample pieces that ship in Audio\ open, last a while and carry sound.
TEST(EngineDecoder, ShippedPiecesPlay)
{
    const char *pieces[] = {"Tessaro_Dusk.mp3", "Dusk.ogg", "Chime.xm"};
    for (const char *piece : pieces) {
        SCOPED_TRACE(piece);
        MusicStream s;
        ASSERT_EQ(OpenMusicStream(&s, StagePath(std::string("Audio\\") + piece).c_str()), 1);
        std::vector<int16_t> window;
        uint64_t frames = ReadAll(&s, (uint64_t)s.rate * 2, window);
        EXPECT_GT((double)frames / s.rate, 15.0);
        float spectrum[SPECTRUM_BANDS];
        uint16_t level1, level2;
        ComputeSpectrum(window.data(), 512, s.channels, spectrum, &level1, &level2);
        EXPECT_GT(level1 > level2 ? level1 : level2, 1000);
        CloseMusicStream(&s);
    }
}
