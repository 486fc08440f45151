// The engine's video export through its real boundaries: the staged
// Orvane.exe started with /video as a batch user starts it, and "Save video
// of this piece..." chosen from the visual's menu, the menu, its Save dialog
// and progress window driven by real input (xdotool) on the bench's display. The
// files are read back with Debian's ffprobe and ffmpeg; the sound is checked
// against the engine's own decoding of the piece, a frame against the live
// plug-in's drawing of the same spectrum.
#include <gtest/gtest.h>
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "common/dib_section.h"
#include "common/gdiplus_start.h"
#include "bench_emulated.h"
#include "engine_process.h"
#include "engine_state.h"
#include "monitor_rects.h"
#include "plugin_host.h"
#include "stage.h"
#include "top_window.h"
#include "unix_command.h"
#include "wait_for.h"
#include <commctrl.h>
#include <shlobj.h>

// An export of the short piece, or a decoding of it, on a busy machine.
static const DWORD EXPORT_BOUND_MS = 600000;
// A few live frames beside an export, or the end of the export's frame in
// flight: an emulated bench beside other benches takes seconds to tens of
// seconds a frame.
static const DWORD SLOW_FRAMES_BOUND_MS = 180000;
// The command-line exports: the smallest size, a rate that divides neither
// the piece's length nor its sample rate.
static const int SMALL_WIDTH = 320, SMALL_HEIGHT = 240, SMALL_FPS = 24;
// The frame compared with the live plug-in's drawing: well into the piece,
// where the sweep and both levels are up.
static const int COMPARED_FRAME = 40;
// Lossy coding of the frame (VP8 at the export's quality, 4:2:0 colour)
// keeps it this close to the drawing, in dB of PSNR over red, green, blue.
static const double SAME_FRAME_PSNR = 30;

static std::string WorkPath(const std::string &name)
{
    std::string p = std::string(TEST_WORK_DIR) + "\\video\\" + name;
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

static bool FileExists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

static std::vector<char> ReadBytes(const std::string &path)
{
    std::vector<char> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

static std::string ReadText(const std::string &path)
{
    std::vector<char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct Ended {
    DWORD code;        // the exit code, or STILL_ACTIVE when the bound ran out
    std::string error; // what it wrote on standard error
};

// Orvane.exe with these arguments, its standard error into a file of this
// run's own, until it ends. A run that cannot start says why in its error.
static Ended RunEngine(const std::string &arguments)
{
    static int runs = 0; // each run's standard error in a file of its own
    Ended ended = {STILL_ACTIVE, ""};
    std::string errorFile = WorkPath("engine-error-" + std::to_string(++runs) + ".txt");
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, 0, TRUE};
    HANDLE error =
        CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, 0);
    if (error == INVALID_HANDLE_VALUE) {
        ended.error = "cannot create " + errorFile + " (error " + std::to_string(GetLastError()) + ")";
        return ended;
    }
    std::string program = StagePath("Orvane.exe");
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = error;
    PROCESS_INFORMATION p = {};
    BOOL started =
        CreateProcessA(program.c_str(), &line[0], 0, 0, TRUE, 0, 0, StagePath("").c_str(), &si, &p);
    DWORD startError = GetLastError();
    CloseHandle(error);
    if (!started) {
        ended.error = "cannot start " + program + " (error " + std::to_string(startError) + ")";
        return ended;
    }
    if (WaitForSingleObject(p.hProcess, EXPORT_BOUND_MS) != WAIT_OBJECT_0) TerminateProcess(p.hProcess, 99);
    GetExitCodeProcess(p.hProcess, &ended.code);
    CloseHandle(p.hProcess);
    CloseHandle(p.hThread);
    ended.error = ReadText(errorFile);
    return ended;
}

static std::string Quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

static std::string VideoArguments(const std::string &piece, const std::string &out, int width, int height,
                                  int fps)
{
    return "/video " + Quoted(piece) + " " + Quoted(out) + " /size " + std::to_string(width) + "x" +
           std::to_string(height) + " /fps " + std::to_string(fps);
}

// ffprobe's account of a file: one map per stream and one for the format.
struct Probe {
    int code;
    std::string warnings;
    std::map<std::string, std::string> video, sound, format;
};

static std::map<std::string, std::string> Fields(const std::string &line)
{
    std::map<std::string, std::string> fields;
    std::stringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '|')) {
        size_t eq = part.find('=');
        if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    }
    return fields;
}

static Probe ProbeFile(const std::string &file)
{
    Probe probe;
    std::string out = WorkPath("probe.txt"), err = WorkPath("probe-warnings.txt");
    probe.code =
        RunUnix("ffprobe -v warning -count_frames -show_entries "
                "format=duration:stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,"
                "sample_rate,channels -of compact=p=0 '" +
                    UnixPath(file) + "' >" + UnixPath(out) + " 2>" + UnixPath(err),
                EXPORT_BOUND_MS);
    probe.warnings = ReadText(err);
    std::stringstream lines(ReadText(out));
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> fields = Fields(line);
        if (fields["codec_type"] == "video")
            probe.video = fields;
        else if (fields["codec_type"] == "audio")
            probe.sound = fields;
        else if (fields.count("duration"))
            probe.format = fields;
    }
    return probe;
}

// ffmpeg's decoding of every frame (RGB, top row first) and of the sound
// (16-bit interleaved).
struct Decoded {
    int code;
    std::string errors;
    std::vector<char> pictures;
    std::vector<int16_t> sound;
};

static Decoded DecodeFile(const std::string &file, const std::string &name)
{
    Decoded d;
    std::string pictures = WorkPath(name + ".rgb"), sound = WorkPath(name + ".pcm"),
                err = WorkPath(name + "-errors.txt");
    d.code = RunUnix("ffmpeg -v error -nostdin -y -i '" + UnixPath(file) +
                         "' -map 0:v -f rawvideo -pix_fmt rgb24 '" + UnixPath(pictures) +
                         "' -map 0:a -f s16le -c:a pcm_s16le '" + UnixPath(sound) + "' 2>" + UnixPath(err),
                     EXPORT_BOUND_MS);
    d.errors = ReadText(err);
    d.pictures = ReadBytes(pictures);
    std::vector<char> bytes = ReadBytes(sound);
    d.sound.resize(bytes.size() / 2);
    if (!d.sound.empty()) memcpy(d.sound.data(), bytes.data(), d.sound.size() * 2);
    DeleteFileA(pictures.c_str());
    DeleteFileA(sound.c_str());
    return d;
}

// The piece as the engine's own decoder gives it.
struct Piece {
    uint32_t rate;
    uint16_t channels;
    std::vector<int16_t> samples;
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

static Piece DecodePiece(const std::string &path)
{
    Piece piece = {0, 0, {}};
    static MusicStream stream;
    if (!OpenMusicStream(&stream, path.c_str())) return piece;
    piece.rate = stream.rate;
    piece.channels = stream.channels;
    std::vector<int16_t> step(4096 * MUSIC_MAX_CHANNELS);
    uint32_t got;
    while ((got = ReadMusicStream(&stream, step.data(), 4096)) > 0)
        piece.samples.insert(piece.samples.end(), step.begin(), step.begin() + (size_t)got * stream.channels);
    CloseMusicStream(&stream);
    return piece;
}

// Normalised correlation of one channel of two interleaved signals.
static double Correlation(const std::vector<int16_t> &a, const std::vector<int16_t> &b, int channels,
                          int channel)
{
    double ab = 0, aa = 0, bb = 0;
    size_t frames = std::min(a.size(), b.size()) / channels;
    for (size_t i = 0; i < frames; ++i) {
        double x = a[i * channels + channel], y = b[i * channels + channel];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

static double Psnr(const uint8_t *a, const uint8_t *b, size_t bytes)
{
    double sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        double d = (double)a[i] - b[i];
        sum += d * d;
    }
    double mse = sum / bytes;
    return mse > 0 ? 10 * log10(255.0 * 255.0 / mse) : 99;
}

static long FramesFor(const Piece &piece, int fps)
{
    return (long)ceil((double)piece.Frames() * fps / piece.rate);
}

static std::string SweepPath()
{
    return WorkPath("sweep.ogg");
}

// The menu exports the piece that plays, at the default size: one that
// still plays when the item is clicked on a busy machine.
static std::string GlidePath()
{
    return WorkPath("glide.ogg");
}

// A piece that plays on through an export and its Cancel however slow the
// bench.
static std::string LongPiecePath()
{
    return WorkPath("long.ogg");
}

// One export of the short piece through the command line serves most cases:
// its file, ffprobe's account, ffmpeg's decoding and the piece's own.
class CommandLineExport : public ::testing::Test
{
  protected:
    static Ended run;
    static Probe probe;
    static Decoded decoded;
    static Piece piece;

    static void SetUpTestSuite()
    {
        std::string out = WorkPath("sweep-a.webm");
        DeleteFileA(out.c_str());
        run = RunEngine(VideoArguments(SweepPath(), out, SMALL_WIDTH, SMALL_HEIGHT, SMALL_FPS));
        probe = ProbeFile(out);
        decoded = DecodeFile(out, "sweep-a");
        piece = DecodePiece(SweepPath());
    }
};
Ended CommandLineExport::run;
Probe CommandLineExport::probe;
Decoded CommandLineExport::decoded;
Piece CommandLineExport::piece;

TEST_F(CommandLineExport, EndsWellAndFfprobeReadsTheRightVideoWithoutWarning)
{
    ASSERT_EQ(0u, run.code) << run.error;
    EXPECT_EQ("", run.error);
    ASSERT_EQ(2u, piece.channels) << "the fixture decodes";
    EXPECT_EQ(0, probe.code);
    EXPECT_EQ("", probe.warnings);
    EXPECT_EQ("vp8", probe.video["codec_name"]);
    EXPECT_EQ(std::to_string(SMALL_WIDTH), probe.video["width"]);
    EXPECT_EQ(std::to_string(SMALL_HEIGHT), probe.video["height"]);
    EXPECT_EQ(std::to_string(SMALL_FPS) + "/1", probe.video["r_frame_rate"]);
    // the last frame shows the piece's last sound
    EXPECT_EQ(std::to_string(FramesFor(piece, SMALL_FPS)), probe.video["nb_read_frames"]);
    double seconds = (double)piece.Frames() / piece.rate;
    EXPECT_NEAR(seconds, atof(probe.format["duration"].c_str()), 1.0 / SMALL_FPS);
    EXPECT_EQ("vorbis", probe.sound["codec_name"]);
    EXPECT_EQ(std::to_string(piece.rate), probe.sound["sample_rate"]);
    EXPECT_EQ("2", probe.sound["channels"]);
}

TEST_F(CommandLineExport, FfmpegDecodesEveryFrameAndTheSoundIsThePiece)
{
    ASSERT_EQ(0u, run.code) << run.error;
    EXPECT_EQ(0, decoded.code);
    EXPECT_EQ("", decoded.errors);
    EXPECT_EQ((size_t)FramesFor(piece, SMALL_FPS) * SMALL_WIDTH * SMALL_HEIGHT * 3, decoded.pictures.size());
    // the piece's own samples, encoded, not re-recorded: aligned to the
    // sample and as long as the piece
    EXPECT_EQ(piece.samples.size(), decoded.sound.size());
    for (int c = 0; c < 2; ++c)
        EXPECT_GT(Correlation(piece.samples, decoded.sound, 2, c), 0.99) << "channel " << c;
}

TEST_F(CommandLineExport, TwoExportsGiveIdenticalFrames)
{
    ASSERT_EQ(0u, run.code) << run.error;
    std::string out = WorkPath("sweep-b.webm");
    Ended again = RunEngine(VideoArguments(SweepPath(), out, SMALL_WIDTH, SMALL_HEIGHT, SMALL_FPS));
    ASSERT_EQ(0u, again.code) << again.error;
    Decoded second = DecodeFile(out, "sweep-b");
    ASSERT_FALSE(decoded.pictures.empty());
    EXPECT_TRUE(decoded.pictures == second.pictures) << "decoded frames differ between two runs";
}

// The plug-in as the live engine hosts it, in a window of the export's size,
// fed frame by frame with the spectrum the engine computes at each frame's
// moment; its drawing of one frame read back.
static std::vector<uint8_t> LiveDrawing(const Piece &piece, int frame)
{
    std::vector<uint8_t> rgb;
    static ULONG_PTR gdiplus = 0;
    StartGdiplusOnce(&gdiplus);
    // the plug-in finds its texture beside its host program, as in the program folder
    char self[MAX_PATH] = {};
    GetModuleFileNameA(0, self, sizeof self);
    std::string folder = std::string(self).substr(0, std::string(self).rfind('\\') + 1) + "Vumoplugin";
    CreateDirectoryA(folder.c_str(), 0);
    CreateDirectoryA((folder + "\\Texture").c_str(), 0);
    if (!CopyFileA(StagePath("VumoPlugin\\Texture\\Didudi.png").c_str(),
                   (folder + "\\Texture\\Didudi.png").c_str(), FALSE))
        return rgb;
    GlHost host;
    LoadedPlugin plugin = LoadPlugin();
    if (OpenGlHost(host, SMALL_WIDTH, SMALL_HEIGHT) && plugin.proc) {
        PluginRecord record = HostedRecord(host);
        record.backColor = ENGINE_BACK_COLOR;
        float spectrum[SPECTRUM_BANDS] = {};
        record.spectrum = spectrum;
        record.spectrumBound = SPECTRUM_BOUND;
        SendPluginMessage(plugin, &record, PLUGIN_INFO);
        SendPluginMessage(plugin, &record, PLUGIN_CREATE);
        SendPluginMessage(plugin, &record, PLUGIN_SIZE);
        std::vector<uint8_t> bgra((size_t)SMALL_WIDTH * SMALL_HEIGHT * 4);
        for (int n = 0; n <= frame; ++n) {
            uint64_t first = FrameAtTime((uint64_t)n, SMALL_FPS, piece.rate);
            uint32_t frames = (uint32_t)std::min<uint64_t>(SPECTRUM_POINTS, piece.Frames() - first);
            ComputeSpectrum(piece.samples.data() + first * piece.channels, frames, piece.channels, spectrum,
                            &record.level1, &record.level2);
            glViewport(0, 0, SMALL_WIDTH, SMALL_HEIGHT);
            SendPluginMessage(plugin, &record, PLUGIN_RENDER);
            if (n == frame) {
                glReadBuffer(GL_BACK);
                glReadPixels(0, 0, SMALL_WIDTH, SMALL_HEIGHT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra.data());
            }
            SwapBuffers(host.dc);
        }
        SendPluginMessage(plugin, &record, PLUGIN_DESTROY);
        // top row first, red, green, blue, as ffmpeg writes it
        for (int y = SMALL_HEIGHT - 1; y >= 0; --y)
            for (int x = 0; x < SMALL_WIDTH; ++x) {
                const uint8_t *p = &bgra[((size_t)y * SMALL_WIDTH + x) * 4];
                rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            }
    }
    CloseGlHost(host);
    UnloadPlugin(plugin);
    return rgb;
}

TEST_F(CommandLineExport, AFrameLooksAsTheLivePluginDrawsTheSameSpectrum)
{
    ASSERT_EQ(0u, run.code) << run.error;
    size_t frameBytes = (size_t)SMALL_WIDTH * SMALL_HEIGHT * 3;
    ASSERT_GE(decoded.pictures.size(), frameBytes * (COMPARED_FRAME + 1));
    std::vector<uint8_t> live = LiveDrawing(piece, COMPARED_FRAME);
    ASSERT_EQ(frameBytes, live.size()) << "the live host drew";
    const uint8_t *exported = (const uint8_t *)decoded.pictures.data();
    double same = Psnr(live.data(), exported + frameBytes * COMPARED_FRAME, frameBytes);
    EXPECT_GT(same, SAME_FRAME_PSNR);
    // the comparison tells frames apart: a few frames earlier looks different
    double earlier = Psnr(live.data(), exported + frameBytes * (COMPARED_FRAME - 4), frameBytes);
    EXPECT_LT(earlier, SAME_FRAME_PSNR) << "frame " << COMPARED_FRAME - 4 << " at " << earlier << " dB";
}

// Private copies of the plug-in that an export loads from the temporary folder.
static int PluginCopies()
{
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "ovp*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do
        ++n;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return n;
}

TEST(CommandLineFailure, OneLineOfWhyAndNothingLeftBehind)
{
    struct Case {
        const char *what;
        std::string piece, out;
        const char *says;
    } cases[] = {
        {"a piece no decoder takes", WorkPath("broken.mp3"), WorkPath("broken.webm"),
         "Orvane: Cannot decode "},
        // sysfs refuses new files even to root, whom folder permissions do not stop
        {"a folder the system refuses writes to", SweepPath(), "Z:\\sys\\orvane-video.webm",
         "Orvane: Cannot write Z:\\sys\\orvane-video.webm: "},
        {"a folder that does not exist", SweepPath(), WorkPath("no such folder\\sweep.webm"),
         "Orvane: Cannot write "},
    };
    for (const Case &c : cases) {
        DeleteFileA(c.out.c_str());
        int copies = PluginCopies();
        Ended ended = RunEngine(VideoArguments(c.piece, c.out, SMALL_WIDTH, SMALL_HEIGHT, SMALL_FPS));
        EXPECT_EQ(1u, ended.code) << c.what;
        EXPECT_EQ(0u, ended.error.rfind(c.says, 0)) << c.what << ": " << ended.error;
        size_t lineEnd = ended.error.find('\n');
        EXPECT_EQ(ended.error.size() - 1, lineEnd) << c.what << ": one line";
        EXPECT_GT(lineEnd, strlen(c.says) + 1) << c.what << ": a reason after the lead-in";
        EXPECT_FALSE(FileExists(c.out)) << c.what;
        EXPECT_EQ(copies, PluginCopies()) << c.what << ": no copy of the plug-in left";
    }
}

// A disk that fills up during the export: a small memory file system mounted
// for the case (root may mount one on the bench; where mounting is not
// allowed the case is skipped).
TEST(CommandLineFailure, AFullDiskIsToldAndThePartialFileRemoved)
{
    std::string folder = WorkPath("full-disk"), out = folder + "\\sweep.webm";
    CreateDirectoryA(folder.c_str(), 0);
    if (RunUnix("mount -t tmpfs -o size=64k tmpfs '" + UnixPath(folder) + "'") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    Ended ended = RunEngine(VideoArguments(SweepPath(), out, SMALL_WIDTH, SMALL_HEIGHT, SMALL_FPS));
    bool left = FileExists(out);
    EXPECT_EQ(0, RunUnix("umount '" + UnixPath(folder) + "'"));
    EXPECT_EQ(1u, ended.code);
    EXPECT_EQ("Orvane: Cannot write " + out + ": the disk is full\r\n", ended.error);
    EXPECT_FALSE(left) << "the partial file";
}

TEST(CommandLineFailure, ACommandLineItCannotFollowIsToldAndNothingRuns)
{
    std::string sweep = Quoted(SweepPath()), out = WorkPath("refused.webm");
    struct Case {
        std::string arguments;
        const char *says;
    } cases[] = {
        {"/video " + sweep, "Orvane: usage: Orvane.exe /video PIECE OUT"},
        {"/video " + sweep + " " + Quoted(out) + " /size 100x100",
         "Orvane: /size takes WIDTHxHEIGHT from 320x240"},
        {"/video " + sweep + " " + Quoted(out) + " /fps 90", "Orvane: /fps takes 24 to 60"},
        {"/video " + sweep + " " + Quoted(out) + " /colour red", "Orvane: unknown option /colour"},
    };
    for (const Case &c : cases) {
        DeleteFileA(out.c_str());
        Ended ended = RunEngine(c.arguments);
        EXPECT_EQ(2u, ended.code) << c.arguments;
        EXPECT_EQ(0u, ended.error.rfind(c.says, 0)) << c.arguments << ": " << ended.error;
        EXPECT_FALSE(FileExists(out)) << c.arguments;
    }
}

// A window's text, asked of the window itself: GetWindowText does not ask
// another process's windows.
static std::string TextOf(HWND window)
{
    char text[600] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, WAIT_BOUND_MS, &result);
    return text;
}

static POINT CentreOf(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

struct ChildSearch {
    int id;
    const char *cls;
    HWND found;
};

static BOOL CALLBACK MatchChild(HWND w, LPARAM lp)
{
    ChildSearch *s = (ChildSearch *)lp;
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (GetDlgCtrlID(w) == s->id && lstrcmpiA(cls, s->cls) == 0 && IsWindowVisible(w)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// A control of a dialog at any depth.
static HWND FindControl(HWND dialog, int id, const char *cls)
{
    ChildSearch s = {id, cls, 0};
    EnumChildWindows(dialog, MatchChild, (LPARAM)&s);
    return s.found;
}

// The file name box of the standard Save dialog (the edit of cmb13), and
// its folder box (cmb2).
static const int SAVE_DIALOG_FILE_NAME = 0x47c;
static const int SAVE_DIALOG_FOLDER = 0x471;

static BOOL CALLBACK AddFolderWindow(HWND w, LPARAM lp)
{
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, "ExplorerWClass") == 0 && IsWindowVisible(w)) ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

// The system's folder windows on the screen (the explorer's).
static std::vector<HWND> FolderWindows()
{
    std::vector<HWND> windows;
    EnumWindows(AddFolderWindow, (LPARAM)&windows);
    return windows;
}

// The name of the user's Videos folder, as the dialog's folder box shows it.
static std::string VideosFolderName()
{
    char folder[MAX_PATH] = {};
    SHGetFolderPathA(0, CSIDL_MYVIDEO, 0, SHGFP_TYPE_CURRENT, folder);
    const char *slash = strrchr(folder, '\\');
    return slash ? slash + 1 : folder;
}

// The screen's pixels in a rectangle, as the X server shows them.
static std::vector<COLORREF> ScreenPixels(const RECT &r)
{
    std::vector<COLORREF> pixels;
    int width = r.right - r.left, height = r.bottom - r.top;
    void *bits = 0;
    HBITMAP dib = CreateTopDownDib(width, height, &bits);
    if (!dib) return pixels;
    HDC screen = GetDC(0), memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    const uint8_t *p = (const uint8_t *)bits;
    for (int i = 0; i < width * height; ++i, p += 4)
        pixels.push_back(RGB(p[2], p[1], p[0]));
    DeleteObject(dib);
    return pixels;
}

// The darkest pixel of a menu row: the core of its text's glyphs, in the
// menu's text colour for an item that can be chosen, in the system's grey
// for a greyed one.
static COLORREF DarkestInk(const RECT &row)
{
    COLORREF darkest = RGB(255, 255, 255);
    int least = 3 * 255 + 1;
    for (COLORREF c : ScreenPixels(row)) {
        int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
        if (sum < least) {
            least = sum;
            darkest = c;
        }
    }
    return darkest;
}

// Per channel, for a colour read back from the screen.
static const int INK_TOLERANCE = 24;
// Wine draws a greyed menu item's text in this grey (over a white shadow),
// whatever the system's COLOR_GRAYTEXT is.
static const COLORREF GREYED_TEXT = RGB(0x80, 0x80, 0x80);

static bool NearColour(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) <= INK_TOLERANCE &&
           abs(GetGValue(a) - GetGValue(b)) <= INK_TOLERANCE &&
           abs(GetBValue(a) - GetBValue(b)) <= INK_TOLERANCE;
}

static std::string Hex(COLORREF c)
{
    char t[16];
    snprintf(t, sizeof t, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return t;
}

// The engine started as the controller starts it, its window shown as the
// visual over the controller's inner area, driven by real input: a
// right-click on it opens its menu, whose last row is "Save video of this
// piece…", then the windows that item opens.
class MenuExport : public ::testing::Test
{
  protected:
    EngineProcess engine = EngineProcess();

    void SetUp() override
    {
        CreateDirectoryA(WorkPath("").c_str(), 0);
        ASSERT_EQ(0, Xdo("version >/dev/null")) << "xdotool on the bench's display";
        ASSERT_TRUE(StartEngineProcess(engine, StagePath("VumoPlugin\\Vortiq.dll"), WAIT_BOUND_MS));
        SetWindowPos(engine.window, HWND_TOP, 0, 0, SMALL_WIDTH, SMALL_HEIGHT,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    void TearDown() override
    {
        if (!engine.process.hProcess) return;
        Command(ENGINE_COMMAND_DESTROY);
        if (WaitForSingleObject(engine.process.hProcess, WAIT_BOUND_MS) != WAIT_OBJECT_0)
            TerminateProcess(engine.process.hProcess, 1);
        CloseHandle(engine.process.hProcess);
        CloseHandle(engine.process.hThread);
    }

    // As the controller sends: blocking until the engine has taken it.
    bool Command(const std::string &text, DWORD boundMs = WAIT_BOUND_MS)
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(engine.window, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_NORMAL, boundMs,
                                   &result) != 0;
    }

    bool Play(const std::string &piece)
    {
        return Command(ENGINE_COMMAND_PLAY + piece) &&
               WaitFor([&] { return GetWindowLongA(engine.window, ENGINE_EXTRA_PLAYING) == 1; });
    }

    HWND Window(const char *cls)
    {
        HWND w = TopWindowOf(engine.process.dwProcessId, cls);
        return w && IsWindowVisible(w) ? w : 0;
    }

    // The visual's menu, opened by a right-click on the visual; 0 when it
    // does not open.
    HWND OpenMenu()
    {
        HWND menu = 0;
        if (PressAt(CentreOf(engine.window), "click 3") != 0) return 0;
        WaitFor([&] { return (menu = Window("#32768")) != 0; });
        return menu;
    }

    // Row `index` (from 0) of the menu on the screen: its rows (one, one
    // per monitor, one) share the menu's inside evenly but for a margin
    // above and below.
    static RECT MenuRow(HWND menu, int index)
    {
        const int rows = 2 + (int)MonitorRects().size();
        RECT inside = {};
        GetClientRect(menu, &inside);
        MapWindowPoints(menu, 0, (POINT *)&inside, 2);
        int margin = GetSystemMetrics(SM_CYEDGE) + 1,
            height = (inside.bottom - inside.top - 2 * margin) / rows;
        int top = inside.top + margin + index * height;
        return {inside.left, top, inside.right, top + height};
    }

    // The last row, "Save video of this piece…".
    static int SaveRowIndex() { return 1 + (int)MonitorRects().size(); }

    // The middle half of a row, where its text lies, inside the menu's
    // border (drawn in a grey of its own).
    static RECT TextBand(const RECT &row)
    {
        int height = row.bottom - row.top, inset = GetSystemMetrics(SM_CXEDGE) + 1;
        return {row.left + inset, row.top + height / 4, row.right - inset, row.top + height * 3 / 4};
    }

    static POINT Middle(const RECT &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // Whether every pixel of a column of the screen is near a colour.
    static bool ColumnIs(int x, int top, int bottom, COLORREF colour)
    {
        std::vector<COLORREF> column = ScreenPixels({x, top, x + 1, bottom});
        for (COLORREF c : column)
            if (!NearColour(c, colour)) return false;
        return !column.empty();
    }

    // The darkest ink of a row's text once the menu has painted the row: its
    // background down both ends of the band, and the text, read the same
    // twice in a row (a slow bench paints the menu over what lay beneath in
    // steps); the background's colour when that does not come.
    static COLORREF PaintedInk(HWND menu, int index)
    {
        RECT band = TextBand(MenuRow(menu, index));
        const COLORREF background = GetSysColor(COLOR_MENU);
        COLORREF ink = background, last = background;
        WaitFor([&] {
            if (!ColumnIs(band.left, band.top, band.bottom, background) ||
                !ColumnIs(band.right - 1, band.top, band.bottom, background))
                return false;
            COLORREF now = DarkestInk(band);
            bool settled = !NearColour(now, background) && now == last;
            last = now;
            if (settled) ink = now;
            return settled;
        });
        return ink;
    }

    // "Save video of this piece…" chosen as a person chooses it: a
    // right-click on the visual, then a click on the item, which must not be
    // greyed. The Save dialog's proposal read, and a path typed into it as a
    // person types it; the progress window that follows.
    HWND SaveThroughDialog(const std::string &out, std::string *proposed, std::string *folder)
    {
        HWND menu = OpenMenu();
        if (!menu) {
            ADD_FAILURE() << "no menu on a right-click on the visual";
            return 0;
        }
        RECT save = MenuRow(menu, SaveRowIndex());
        COLORREF ink = PaintedInk(menu, SaveRowIndex());
        EXPECT_TRUE(NearColour(ink, GetSysColor(COLOR_MENUTEXT)))
            << "the item can be chosen: its text is " << Hex(ink);
        ClickAt(Middle(save));
        HWND dialog = 0, name = 0;
        if (!WaitFor([&] {
                return (dialog = Window("#32770")) &&
                       (name = FindControl(dialog, SAVE_DIALOG_FILE_NAME, "Edit"));
            }))
            return 0;
        *proposed = TextOf(name);
        *folder = TextOf(FindControl(dialog, SAVE_DIALOG_FOLDER, "ComboBox"));
        ClickAt(CentreOf(name));
        // the proposal selected with keys and typed over
        Xdo("key End shift+Home");
        Xdo("type --delay 20 '" + out + "'");
        if (!WaitFor([&] { return TextOf(name) == out; })) return 0;
        Xdo("key Return");
        HWND progress = 0;
        WaitFor([&] { return !Window("#32770") && (progress = Window(VIDEO_PROGRESS_CLASS)) != 0; });
        return progress;
    }
};

TEST_F(MenuExport, SavesThePieceAtTheDefaultSizeAndShowsItsFolder)
{
    // The command-line exports, and here the menu, the Save dialog, the
    // progress window and Cancel, are run under the emulator as well
    SKIP_WHEN_EMULATED("the menu saves the whole piece at 1280 x 720, and the emulator draws and encodes a "
                       "frame of that size in 5 s or more beside other benches: the piece that still "
                       "plays when its item is clicked takes longer than the export's 10-minute bound");
    std::string out = WorkPath("menu-glide.webm");
    DeleteFileA(out.c_str());
    ASSERT_TRUE(Play(GlidePath()));
    std::string proposed, folder;
    HWND progress = SaveThroughDialog(out, &proposed, &folder);
    EXPECT_EQ("glide.webm", proposed);
    EXPECT_EQ(VideosFolderName(), folder);
    ASSERT_TRUE(progress) << "the progress window";
    EXPECT_EQ(engine.window, GetWindow(progress, GW_OWNER));
    HWND status = GetDlgItem(progress, IDC_VIDEO_STATUS);
    ASSERT_TRUE(WaitFor([&] { return TextOf(status).rfind("Saved ", 0) == 0; }, EXPORT_BOUND_MS))
        << TextOf(status);
    EXPECT_EQ("Saved " + out, TextOf(status));

    Piece piece = DecodePiece(GlidePath());
    Probe probe = ProbeFile(out);
    EXPECT_EQ("", probe.warnings);
    EXPECT_EQ(std::to_string(VIDEO_DEFAULT_WIDTH), probe.video["width"]);
    EXPECT_EQ(std::to_string(VIDEO_DEFAULT_HEIGHT), probe.video["height"]);
    EXPECT_EQ(std::to_string(VIDEO_DEFAULT_FPS) + "/1", probe.video["r_frame_rate"]);
    EXPECT_EQ(std::to_string(FramesFor(piece, VIDEO_DEFAULT_FPS)), probe.video["nb_read_frames"]);
    EXPECT_EQ("vorbis", probe.sound["codec_name"]);
    std::string errors = WorkPath("menu-decode-errors.txt");
    EXPECT_EQ(0,
              RunUnix("ffmpeg -v error -nostdin -i '" + UnixPath(out) + "' -f null - 2>" + UnixPath(errors),
                      EXPORT_BOUND_MS));
    EXPECT_EQ("", ReadText(errors));

    // the finished file's folder opens from its button
    HWND open = GetDlgItem(progress, IDC_VIDEO_OPEN);
    ASSERT_TRUE(IsWindowVisible(open));
    std::vector<HWND> before = FolderWindows();
    ClickAt(CentreOf(open));
    HWND explorer = 0;
    EXPECT_TRUE(WaitFor([&] {
        for (HWND w : FolderWindows())
            if (std::find(before.begin(), before.end(), w) == before.end()) explorer = w;
        return explorer != 0;
    })) << "a folder window";
    // closed again first: it may lie over the progress window's buttons
    if (explorer) PostMessageA(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(explorer); })) << "the folder window closed";
    ClickAt(CentreOf(GetDlgItem(progress, IDCANCEL)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(progress); })) << "Close";
}

TEST_F(MenuExport, CancelRemovesThePartialFileWhileMusicAndVisualGoOn)
{
    std::string out = WorkPath("menu-cancelled.webm");
    DeleteFileA(out.c_str());
    // a piece long enough that the export is still under way when Cancel comes
    ASSERT_TRUE(Play(LongPiecePath()));
    std::string proposed, folder;
    HWND progress = SaveThroughDialog(out, &proposed, &folder);
    EXPECT_EQ("long.webm", proposed);
    ASSERT_TRUE(progress) << "the progress window";
    HWND bar = GetDlgItem(progress, IDC_VIDEO_BAR);
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) >= 1; }, EXPORT_BOUND_MS))
        << "a frame done";
    EXPECT_TRUE(FileExists(out)) << "the partial file";
    // meanwhile the engine answers at once, plays and draws the live visual
    LONG_PTR drawn = GetWindowLongPtrA(engine.window, GWLP_USERDATA);
    EXPECT_TRUE(Command("PARENT,0", WAIT_BOUND_MS));
    EXPECT_TRUE(WaitFor([&] { return GetWindowLongPtrA(engine.window, GWLP_USERDATA) > drawn + 2; },
                        SLOW_FRAMES_BOUND_MS))
        << "live frames";
    EXPECT_EQ(1, GetWindowLongA(engine.window, ENGINE_EXTRA_PLAYING));

    HWND cancel = GetDlgItem(progress, IDCANCEL);
    ClickAt(CentreOf(cancel));
    HWND status = GetDlgItem(progress, IDC_VIDEO_STATUS);
    EXPECT_TRUE(WaitFor([&] { return TextOf(status) == "Cancelled: the partial file was removed."; },
                        SLOW_FRAMES_BOUND_MS))
        << TextOf(status);
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ("Close", TextOf(cancel));
    ClickAt(CentreOf(cancel));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(progress); })) << "Close";
}

// With nothing playing there is nothing to save, whether no piece was asked
// for yet, it was stopped, it ended by itself or its file was not there: the
// item shows greyed on the screen, and a click on it leaves the menu open
// (the next key moves its selection there), so that no command comes of it.
TEST_F(MenuExport, SaveIsGreyedWhileNothingPlays)
{
    enum Silence { NO_PIECE_YET, STOPPED, ENDED, NO_SUCH_FILE };
    const struct {
        const char *what;
        Silence silence;
    } cases[] = {
        {"before any piece", NO_PIECE_YET},
        {"a piece played and stopped", STOPPED},
        {"a piece played to its end", ENDED},
        // the engine stays silent, as after "STOP"
        {"a piece whose file is not there", NO_SUCH_FILE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.silence == STOPPED || c.silence == ENDED) {
            LONG ended = GetWindowLongA(engine.window, ENGINE_EXTRA_ENDED);
            ASSERT_TRUE(Play(SweepPath()));
            if (c.silence == STOPPED) {
                ASSERT_TRUE(Command(ENGINE_COMMAND_STOP));
            }
            ASSERT_TRUE(WaitFor([&] {
                return GetWindowLongA(engine.window, ENGINE_EXTRA_PLAYING) == 0 &&
                       (c.silence == STOPPED || GetWindowLongA(engine.window, ENGINE_EXTRA_ENDED) > ended);
            }));
        }
        if (c.silence == NO_SUCH_FILE) {
            ASSERT_TRUE(Command(ENGINE_COMMAND_PLAY + WorkPath("no such piece.ogg")));
        }
        HWND menu = OpenMenu();
        ASSERT_TRUE(menu) << "the menu on a right-click on the visual";
        RECT save = MenuRow(menu, SaveRowIndex()), above = MenuRow(menu, SaveRowIndex() - 1);
        COLORREF ink = PaintedInk(menu, SaveRowIndex());
        EXPECT_TRUE(NearColour(ink, GREYED_TEXT)) << "greyed: its text is " << Hex(ink);
        ASSERT_EQ(0, ClickAt(Middle(save)));
        ASSERT_EQ(0, Xdo("key Up"));
        // the row above is selected once both were handled by the open menu
        RECT edge = TextBand(above);
        edge.right = edge.left + 1;
        EXPECT_TRUE(WaitFor([&] {
            std::vector<COLORREF> pixels = ScreenPixels(edge);
            return !pixels.empty() && NearColour(pixels[0], GetSysColor(COLOR_HIGHLIGHT));
        })) << "the menu stayed open after the click";
        ASSERT_EQ(0, Xdo("key Escape"));
        ASSERT_TRUE(WaitFor([&] { return !Window("#32768"); })) << "the menu closed";
    }
}
