// LoadImagePixels on real files beside this program: which names it takes,
// and the pixels it hands back. The program starts GDI+ as a host would.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "picture_files.h"
#include "plugin/textures.h"

// Cuts the running program's full path after its last backslash and keeps that backslash, so
// C:\Engine\tests.exe gives C:\Engine\.
static std::string HostFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1);
}

// Top half red, bottom half blue, both opaque.
static unsigned int RedOverBlue(int, int y, int h)
{
    // With h = 200, rows 0 to 99 take the first colour and rows 100 to 199 the second. Every
    // picture below passes 200, so the 100-row photo.Jpeg is wholly the first colour.
    return y < h / 2 ? 0xFFFF0000u : 0xFF0000FFu;
}

// Each test gets a fresh PixelCases folder beside the program holding six files, and TearDown
// removes the files and the folder again.
class ImagePixels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GDI+ is running before any picture is written or loaded, and TearDown stops it only
        // after the files are gone.
        gdiplus = StartGdiplus();
        folder = HostFolder() + "PixelCases\\";
        CreateDirectoryA(folder.c_str(), NULL);
        auto picture = [](int x, int y) { return RedOverBlue(x, y, 200); };
        ASSERT_TRUE(WritePicture(folder + "wide.png", 300, 200, picture));
        // This file is written the same way as wide.png, so the refusal the cases table expects
        // for it comes from its name alone.
        ASSERT_TRUE(WritePicture(folder + "wide", 300, 200, picture));     // no extension
        ASSERT_TRUE(WritePicture(folder + "wide.tga", 300, 200, picture)); // a refused type
        ASSERT_TRUE(WritePicture(folder + "photo.Jpeg", 100, 100, picture, L"image/jpeg"));
        ASSERT_TRUE(WritePicture(folder + "dot.png", 1, 1, picture));
        HANDLE f =
            CreateFileA((folder + "corrupt.png").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        // The eight-byte PNG signature followed by text, so the name and the first bytes say PNG
        // but decoding must fail. Because sizeof is used, the closing zero byte is written too.
        const char junk[] = "\x89PNG\r\n\x1a\nnot a picture at all";
        DWORD written = 0;
        WriteFile(f, junk, sizeof junk, &written, NULL);
        CloseHandle(f);
    }
    void TearDown() override
    {
        // This list must name every file SetUp writes, because RemoveDirectoryA fails on a folder
        // that is not empty.
        for (const char *name : {"wide.png", "wide", "wide.tga", "photo.Jpeg", "dot.png", "corrupt.png"})
            DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
        StopGdiplus(gdiplus);
    }
    GdiplusSession gdiplus;
    std::string folder;
};

TEST_F(ImagePixels, NamesAreResolvedAgainstTheHostFolderAndFiltered)
{
    struct Case {
        std::string path;
        bool loaded;
        int width, height;
    };
    const std::string host = HostFolder();
    // A loaded picture comes back at its texture size, not its own size: 300x200 becomes 256x128
    // and 100x100 becomes 64x64.
    const Case cases[] = {
        {"PixelCases\\wide.png", true, 256, 128},
        {"PixelCases/wide.png", true, 256, 128},         // forward slashes
        {host + "PixelCases\\wide.png", true, 256, 128}, // already holds the host folder
        {"PixelCases\\photo.Jpeg", true, 64, 64},        // any case of the extension
        {"PixelCases\\wide", false, 0, 0},               // exists, but no extension
        {"PixelCases\\wide.tga", false, 0, 0},           // exists, type refused
        {"PixelCases\\missing.png", false, 0, 0},
        {"PixelCases\\corrupt.png", false, 0, 0},
        {"PixelCases\\dot.png", false, 0, 0}, // 1 x 1: no texture size
        {"D:\\Pictures\\a.png", false, 0, 0}, // taken under the host folder
    };
    for (const Case &c : cases) {
        // Width and height also start at -1, but after a refusal only the pointer is checked, and
        // it must have been set to NULL.
        unsigned char *pixels = (unsigned char *)1; // replaced on every path
        int width = -1, height = -1;
        bool loaded = LoadImagePixels(c.path.c_str(), &width, &height, &pixels);
        EXPECT_EQ(loaded, c.loaded) << c.path;
        EXPECT_EQ(pixels != NULL, c.loaded) << c.path;
        if (!loaded) continue;
        EXPECT_EQ(width, c.width) << c.path;
        EXPECT_EQ(height, c.height) << c.path;
        // The buffer is released with free, so the loader hands over a heap block that the caller
        // owns.
        free(pixels);
    }
}

TEST_F(ImagePixels, RowsBottomUpInRgbaWithZeroMargins)
{
    unsigned char *pixels = NULL;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadImagePixels("PixelCases\\wide.png", &width, &height, &pixels));
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 128);
    // Each pixel takes four bytes, each row holds 256 pixels, and row 0 is the bottom row, so
    // at(128, 0) is byte 512.
    auto at = [&](int x, int row) { return pixels + (row * 256 + x) * 4; };
    // drawn 192 x 128 at x = 32: columns 0..31 and 224..255 stay zero
    struct Case {
        int x, row;
        unsigned char rgba[4];
        const char *what;
    };
    // The 128 drawn rows split at 64, and rows 0 to 63 hold the picture's bottom half, which is
    // blue. So (40, 32) is blue, because x = 40 lies past the 32 margin columns.
    const Case cases[] = {
        {128, 0, {0, 0, 255, 255}, "bottom row is the picture's bottom (blue)"},
        {128, 127, {255, 0, 0, 255}, "top row is the picture's top (red)"},
        {40, 32, {0, 0, 255, 255}, "inside, lower half"},
        {0, 64, {0, 0, 0, 0}, "left margin"},
        {31, 64, {0, 0, 0, 0}, "last margin column"},
        {224, 64, {0, 0, 0, 0}, "first right margin column"},
        {255, 127, {0, 0, 0, 0}, "right margin, top"},
    };
    for (const Case &c : cases) {
        const unsigned char *p = at(c.x, c.row);
        EXPECT_EQ(memcmp(p, c.rgba, 4), 0)
            << c.what << ": got " << (int)p[0] << "," << (int)p[1] << "," << (int)p[2] << "," << (int)p[3];
    }
    free(pixels);
}
