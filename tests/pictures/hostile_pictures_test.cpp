// Hostile picture files through every library that decodes pictures, loaded
// as their callers load them: the plug-in's texture (PLUGIN_CREATE with a
// real OpenGL context), PICTORA's file calls and VELVANE's image button. Each
// is refused as a quiet failure of that step, the process lives on, the file
// is free again at once, and repeated tries keep no memory.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <ctype.h>
#include <string>
#include "gl_host.h"
#include "picture_files.h"
#include "picture_set.h"
#include "plugin_host.h"
#include "tests/image_library/pictora_host.h"
#include "tests/skin/velvane_host.h"

static std::string TextureFile()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(NULL, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1) + "Vumoplugin\\Texture\\Didudi.png";
}

static SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage; // PrivateUsage answers 0 on Wine
}

static const int BUTTON_FALLBACK_SIZE = 40; // VELVANE's button without a picture

class HostilePictures : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gdiplus = StartGdiplus();
        std::string file = TextureFile();
        CreateDirectoryA(file.substr(0, file.rfind("\\Texture")).c_str(), NULL);
        CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), NULL);
        ASSERT_TRUE(OpenGlHost(host, 64, 64));
        plugin = LoadPlugin();
        ASSERT_NE(plugin.proc, nullptr);
        record = HostedRecord(host);
        ASSERT_TRUE(Pictora().GetImageSizeFromFile);
        ASSERT_TRUE(LoadVelvane(&velvane));
    }
    void TearDown() override
    {
        UnloadPlugin(plugin);
        CloseGlHost(host);
        StopGdiplus(gdiplus);
        DeleteFileA(TextureFile().c_str());
    }

    // The texture that PLUGIN_CREATE made of the file (0: none).
    GLuint TextureOf(const std::string &picture)
    {
        if (!CopyFileA(picture.c_str(), TextureFile().c_str(), FALSE)) return (GLuint)-1;
        SendPluginMessage(plugin, &record, PLUGIN_CREATE);
        SendPluginMessage(plugin, &record, PLUGIN_RENDER);
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        SendPluginMessage(plugin, &record, PLUGIN_DESTROY);
        return (GLuint)name;
    }

    // What every caller made of the file, as one line.
    std::string WhatCallersMade(const std::string &picture)
    {
        // a fresh name each time: a file still held by an earlier try must
        // not hide what this one does
        static int tries = 0;
        std::string copy = HostilePicture("in-use-" + std::to_string(++tries) + ".picture");
        if (!CopyFileA(picture.c_str(), copy.c_str(), FALSE)) return "no copy";
        PictoraCalls &p = Pictora();
        int w = -1, h = -1, ow = -1, oh = -1;
        p.GetImageSizeFromFile(copy.c_str(), &w, &h);
        HBITMAP fitted = p.FitBitmapFromFile(copy.c_str(), 300, 300);
        HBITMAP own = p.CreateBitmapFromFile(copy.c_str(), &ow, &oh);
        HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 400, NULL, NULL, NULL, NULL);
        HWND button = velvane.ButtonImage(parent, copy.c_str(), 0, 0, 7, 1);
        RECT r = {};
        GetClientRect(button, &r);
        DestroyWindow(parent);
        if (fitted) DeleteObject(fitted);
        if (own) DeleteObject(own);
        GLuint texture = TextureOf(copy);
        bool free = DeleteFileA(copy.c_str()) != 0;
        char line[256];
        wsprintfA(line, "size %dx%d, fit %s, own %s %dx%d, button %dx%d, texture %s, file %s", w, h,
                  fitted ? "made" : "none", own ? "made" : "none", ow, oh, (int)r.right, (int)r.bottom,
                  texture ? "made" : "none", free ? "free" : "held");
        return line;
    }

    GdiplusSession gdiplus = {};
    GlHost host;
    LoadedPlugin plugin;
    PluginRecord record;
    VelvaneCalls velvane = {};
};

// What every caller makes of a file it refuses.
static std::string RefusedEverywhere()
{
    char refused[200];
    wsprintfA(refused, "size 0x0, fit none, own none 0x0, button %dx%d, texture none, file free",
              BUTTON_FALLBACK_SIZE, BUTTON_FALLBACK_SIZE);
    return refused;
}

TEST_F(HostilePictures, EveryCallerRefusesThemQuietlyAndLeavesTheFileFree)
{
    for (const char *file : HOSTILE_PICTURES)
        EXPECT_EQ(WhatCallersMade(HostilePicture(file)), RefusedEverywhere()) << file;
    // the header passes and the decoders make what they can of the damaged
    // data: the file is free again all the same
    std::string damaged = WhatCallersMade(HostilePicture(DAMAGED_PICTURE));
    EXPECT_EQ(damaged.substr(damaged.rfind(", ") + 2), "file free") << damaged;
}

TEST_F(HostilePictures, AnOrdinaryPictureStillLoadsEverywhereAndStaysFree)
{
    std::string ordinary = HostilePicture("ordinary.png");
    ASSERT_TRUE(WritePicture(ordinary, 120, 80, [](int, int) { return 0xFF336699u; }));
    EXPECT_EQ(WhatCallersMade(ordinary),
              "size 120x80, fit made, own made 120x80, button 120x80, texture made, file free");
}

TEST_F(HostilePictures, ValidPicturesOfEveryFormatAndLayoutLoadEverywhere)
{
    for (const SizedPicture &p : FORMAT_PICTURES) {
        char made[200];
        wsprintfA(made, "size %dx%d, fit made, own made %dx%d, button %dx%d, texture made, file free",
                  p.width, p.height, p.width, p.height, p.width, p.height);
        EXPECT_EQ(WhatCallersMade(FormatPicture(p.file)), made) << p.file;
    }
}

// One picture per region that its header sends the decoder to, lying past
// the end of the file: the decoders read wild memory there (a strip at
// 0x7FFFFFF0 ended the process) or made a picture of what lay beyond.
class RegionPastTheEnd : public HostilePictures, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RegionPastTheEnd, IsRefusedByEveryCaller)
{
    EXPECT_EQ(WhatCallersMade(RegionPicture(GetParam())), RefusedEverywhere());
}

static std::string FileCaseName(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, RegionPastTheEnd, ::testing::ValuesIn(REGION_PICTURES), FileCaseName);

TEST_F(HostilePictures, RepeatedTriesKeepNoMemory)
{
    // one round first, so that the libraries' one-time set-up is counted out
    for (const char *file : HOSTILE_PICTURES)
        WhatCallersMade(HostilePicture(file));
    SIZE_T before = CommittedBytes();
    for (int round = 0; round < 3; ++round)
        for (const char *file : HOSTILE_PICTURES)
            WhatCallersMade(HostilePicture(file));
    SIZE_T after = CommittedBytes();
    long long grown = (long long)after - (long long)before;
    EXPECT_LT(grown, 8ll << 20) << "committed memory grew by " << grown / 1024 << " KB over three rounds";
}
