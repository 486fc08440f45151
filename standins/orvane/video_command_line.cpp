// The export for batch use, without the visual being shown:
//   Orvane.exe /video PIECE OUT [/size WxH] [/fps N] [/plugin PLUGIN.dll]
// Exit code 0 when the file is written; otherwise 1 (2 for a command line
// that cannot be followed) and one line of why on standard error, when the
// process has one or its parent a console. Started as the controller starts
// it (a plug-in path as the only argument), the engine runs as always.
#include "engine_state.h"
#include "common/bounded_text.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char VIDEO_SWITCH[] = "/video";
static const int EXIT_VIDEO_FAILED = 1;
static const int EXIT_VIDEO_USAGE = 2;

int IsVideoCommandLine()
{
    return __argc >= 2 && lstrcmpiA(__argv[1], VIDEO_SWITCH) == 0;
}

// One line on standard error: the handle the process was given, or else
// the console of the program that started it.
static void TellWhy(const char *why)
{
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        out =
            CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
        if (out == INVALID_HANDLE_VALUE) return;
    }
    char line[VIDEO_WHY_SIZE + 16];
    int n = snprintf(line, sizeof line, "Orvane: %s\r\n", why);
    DWORD written = 0;
    if (n > 0) WriteFile(out, line, (DWORD)strlen(line), &written, 0);
}

static int Usage(const char *why)
{
    TellWhy(why);
    return EXIT_VIDEO_USAGE;
}

// A whole number from min to max and nothing after it.
static int ReadNumber(const char *text, int min, int max, int *value)
{
    char *end = 0;
    long v = strtol(text, &end, 10);
    if (end == text || *end != 0 || v < min || v > max) return 0;
    *value = (int)v;
    return 1;
}

static int ReadSize(const char *text, int *width, int *height)
{
    char w[16] = {};
    const char *x = strpbrk(text, "xX");
    if (!x || (size_t)(x - text) >= sizeof w) return 0;
    memcpy(w, text, (size_t)(x - text));
    return ReadNumber(w, VIDEO_MIN_WIDTH, VIDEO_MAX_WIDTH, width) &&
           ReadNumber(x + 1, VIDEO_MIN_HEIGHT, VIDEO_MAX_HEIGHT, height);
}

static int FullPath(const char *path, char *out, size_t cap)
{
    DWORD n = GetFullPathNameA(path, (DWORD)cap, out, 0);
    return n > 0 && n < cap;
}

int RunVideoCommandLine()
{
    char why[VIDEO_WHY_SIZE];
    if (__argc < 4)
        return Usage("usage: Orvane.exe /video PIECE OUT [/size WxH] [/fps N] [/plugin PLUGIN.dll]");
    int width = VIDEO_DEFAULT_WIDTH, height = VIDEO_DEFAULT_HEIGHT, fps = VIDEO_DEFAULT_FPS;
    char piece[ENGINE_PATH_SIZE], output[ENGINE_PATH_SIZE], plugin[ENGINE_PATH_SIZE];
    DefaultPluginPath(plugin, sizeof plugin);
    if (!FullPath(__argv[2], piece, sizeof piece) || !FullPath(__argv[3], output, sizeof output))
        return Usage("the piece's or the video's path is too long");
    for (int i = 4; i < __argc; i += 2) {
        const char *option = __argv[i], *value = i + 1 < __argc ? __argv[i + 1] : 0;
        if (!value) {
            snprintf(why, sizeof why, "%s needs a value", option);
            return Usage(why);
        }
        if (lstrcmpiA(option, "/size") == 0) {
            if (!ReadSize(value, &width, &height)) {
                snprintf(why, sizeof why, "/size takes WIDTHxHEIGHT from %dx%d to %dx%d, not %s",
                         VIDEO_MIN_WIDTH, VIDEO_MIN_HEIGHT, VIDEO_MAX_WIDTH, VIDEO_MAX_HEIGHT, value);
                return Usage(why);
            }
        } else if (lstrcmpiA(option, "/fps") == 0) {
            if (!ReadNumber(value, VIDEO_MIN_FPS, VIDEO_MAX_FPS, &fps)) {
                snprintf(why, sizeof why, "/fps takes %d to %d frames a second, not %s", VIDEO_MIN_FPS,
                         VIDEO_MAX_FPS, value);
                return Usage(why);
            }
        } else if (lstrcmpiA(option, "/plugin") == 0) {
            if (!FullPath(value, plugin, sizeof plugin)) return Usage("the plug-in's path is too long");
        } else {
            snprintf(why, sizeof why, "unknown option %s (known: /size, /fps, /plugin)", option);
            return Usage(why);
        }
    }
    VideoJob *job = CreateVideoJob(piece, output, plugin, width, height, fps);
    if (!job || !StartVideoJob(job)) {
        FreeVideoJob(job);
        TellWhy("cannot start the export");
        return EXIT_VIDEO_FAILED;
    }
    WaitForSingleObject(job->thread, INFINITE);
    int saved = job->outcome == VIDEO_SAVED;
    if (!saved) TellWhy(job->why[0] ? job->why : "the export failed");
    FreeVideoJob(job);
    return saved ? 0 : EXIT_VIDEO_FAILED;
}
