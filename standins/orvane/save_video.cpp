// "Save video of this piece...": the standard Save dialog, proposing the
// piece's name as a WebM file in the user's Videos folder, then the export
// of the piece that plays, with the visual's plug-in, at the default size
// and rate, followed in its progress window. The dialog runs on the window
// thread, which goes on answering the controller's commands meanwhile; the
// player and the live visual have threads of their own.
#include "engine_state.h"
#include "common/bounded_text.h"
#include <commdlg.h>
#include <shlobj.h>
#include <string.h>

static const char VIDEO_EXTENSION[] = "webm";
static const char VIDEO_FILTER[] = "WebM video (*.webm)\0*.webm\0";

// The piece's file name with the video's extension in place of its own.
static void ProposeName(const char *piece, char *name, size_t cap)
{
    const char *slash = strrchr(piece, '\\');
    CopyText(name, cap, slash ? slash + 1 : piece);
    char *dot = strrchr(name, '.');
    if (dot && dot != name) *dot = 0;
    AppendText(name, cap, ".");
    AppendText(name, cap, VIDEO_EXTENSION);
}

static int AskWhere(HWND owner, const char *piece, char *path, size_t cap)
{
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(0, CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, 0, SHGFP_TYPE_CURRENT, folder) != S_OK)
        folder[0] = 0;
    ProposeName(piece, path, cap);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = VIDEO_FILTER;
    dialog.lpstrFile = path;
    dialog.nMaxFile = (DWORD)cap;
    dialog.lpstrInitialDir = folder[0] ? folder : 0;
    dialog.lpstrDefExt = VIDEO_EXTENSION;
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // the dialog's shell parts want COM on the calling thread
    HRESULT com = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    BOOL chosen = GetSaveFileNameA(&dialog);
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

void SaveVideoOfPiece(HWND engineWindow)
{
    // one export at a time: a second request shows the first one's window
    if (Engine.video) {
        if (Engine.video->progressWindow) SetForegroundWindow(Engine.video->progressWindow);
        return;
    }
    char piece[ENGINE_PATH_SIZE], plugin[ENGINE_PATH_SIZE], path[ENGINE_PATH_SIZE];
    // nothing plays (any more): there is no piece to save
    if (!PieceHeard(piece, sizeof piece)) return;
    EnterCriticalSection(&Engine.lock);
    CopyText(plugin, sizeof plugin, Engine.requests.pluginPath);
    LeaveCriticalSection(&Engine.lock);
    if (!plugin[0]) DefaultPluginPath(plugin, sizeof plugin);
    if (!AskWhere(engineWindow, piece, path, sizeof path)) return;
    VideoJob *job =
        CreateVideoJob(piece, path, plugin, VIDEO_DEFAULT_WIDTH, VIDEO_DEFAULT_HEIGHT, VIDEO_DEFAULT_FPS);
    if (!job) return;
    job->progressWindow = CreateVideoProgressWindow(engineWindow, job);
    if (!job->progressWindow) {
        Engine.video = 0;
        FreeVideoJob(job);
        return;
    }
    if (!StartVideoJob(job)) {
        EndVideoJob(job, VIDEO_FAILED, "Cannot start the export");
        PostMessageA(job->progressWindow, WM_VIDEO_ENDED, 0, 0);
    }
}
