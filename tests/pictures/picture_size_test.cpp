// The declared size of a picture file, read before any decoder runs: every
// format at the edges of the bounds (16384 on a side, 2^26 pixels in all),
// and the files that declare nothing usable.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "common/picture_file.h"
#include "picture_set.h"

static std::vector<unsigned char> ReadWhole(const std::string &path)
{
    std::vector<unsigned char> data;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return data;
    data.resize(GetFileSize(f, NULL));
    DWORD read = 0;
    if (!data.empty()) ReadFile(f, data.data(), (DWORD)data.size(), &read, NULL);
    data.resize(read);
    CloseHandle(f);
    return data;
}

struct SizeCase {
    const char *file;  // in bounds/
    int width, height; // 0 x 0: refused
};

TEST(PictureSize, EdgesOfTheBoundsInEveryFormat)
{
    static const char *const formats[] = {"png", "jpg", "bmp", "gif", "tif", "ico"};
    static const SizeCase edges[] = {
        {"edge-8192x8192", 8192, 8192}, {"edge-16384x4096", 16384, 4096}, {"edge-1x16384", 1, 16384},
        {"edge-8193x8192", 0, 0},       {"edge-16385x1", 0, 0},           {"edge-4097x16384", 0, 0},
    };
    std::vector<std::string> expected, actual;
    for (const char *format : formats)
        for (const SizeCase &c : edges) {
            std::string name = std::string(c.file) + "." + format;
            std::vector<unsigned char> data = ReadWhole(BoundsPicture(name));
            ASSERT_FALSE(data.empty()) << name;
            int w = -1, h = -1;
            int ok = ReadPictureSize(data.data(), data.size(), &w, &h);
            expected.push_back(name + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                               (c.width ? " accepted" : " refused"));
            actual.push_back(name + " " + std::to_string(w) + "x" + std::to_string(h) +
                             (ok ? " accepted" : " refused"));
        }
    EXPECT_EQ(expected, actual);
}

TEST(PictureSize, ChunksByteOrderAndBrokenFiles)
{
    static const SizeCase cases[] = {
        {"texts-1000.png", 64, 64},         // a thousand text chunks pass
        {"texts-1025.png", 0, 0},           // past the chunk bound
        {"motorola-300x200.tif", 300, 200}, // big-endian, a SHORT and a LONG size
        {"motorola-20000x2.tif", 0, 0},
        {"cut-header.png", 0, 0},
        {"cut-after-idat.png", 64, 64}, // cut after a whole chunk: the decoder copes
        {"overrun-strips.tif", 0, 0},   // a field's values past the file's end
        {"empty.png", 0, 0},
        {"riff.png", 0, 0}, // no picture format the decoders are allowed
    };
    for (const SizeCase &c : cases) {
        std::vector<unsigned char> data = ReadWhole(BoundsPicture(c.file));
        int w = -1, h = -1;
        int ok = ReadPictureSize(data.data(), data.size(), &w, &h);
        EXPECT_EQ(ok, c.width != 0) << c.file;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
    }
}

TEST(PictureSize, EveryHostilePictureIsRefusedAndTheDamagedOnePasses)
{
    for (const char *file : HOSTILE_PICTURES) {
        std::vector<unsigned char> data = ReadWhole(HostilePicture(file));
        ASSERT_FALSE(data.empty()) << file;
        EXPECT_FALSE(ReadPictureSize(data.data(), data.size(), NULL, NULL)) << file;
    }
    std::vector<unsigned char> damaged = ReadWhole(HostilePicture(DAMAGED_PICTURE));
    int w = 0, h = 0;
    EXPECT_TRUE(ReadPictureSize(damaged.data(), damaged.size(), &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
}

TEST(PictureSize, EveryRegionPastTheEndIsRefused)
{
    // some decoders refuse these files themselves: the check must not rely
    // on it
    for (const char *file : REGION_PICTURES) {
        std::vector<unsigned char> data = ReadWhole(RegionPicture(file));
        ASSERT_FALSE(data.empty()) << file;
        EXPECT_FALSE(ReadPictureSize(data.data(), data.size(), NULL, NULL)) << file;
    }
}

TEST(PictureSize, OpeningReadsTheFileOnceAndLeavesItFree)
{
    std::string copy = HostilePicture("open-check.png");
    ASSERT_TRUE(CopyFileA(HostilePicture(DAMAGED_PICTURE).c_str(), copy.c_str(), FALSE));
    IStream *stream = OpenPictureStream(copy.c_str());
    ASSERT_TRUE(stream);
    EXPECT_TRUE(DeleteFileA(copy.c_str())) << "the file is closed while its stream lives";
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, (ULONGLONG)ReadWhole(HostilePicture(DAMAGED_PICTURE)).size());
    stream->Release();
    EXPECT_FALSE(OpenPictureStream(HostilePicture("claims-32768.png").c_str()));
    EXPECT_FALSE(OpenPictureStream(HostilePicture("missing.png").c_str()));
}
