// The suite as a Windows user gets it, on a Wine prefix where it was never
// installed: the installer runs silently into Program Files, the installed
// and the unpacked portable suite start as a user starts them, and the
// uninstaller runs silently and leaves what the user added.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "recording_outside.h" // SameCalls: expected beside actual
#include "top_window.h"

// The window class of the main program; StartSuite waits for a visible top window of this class
// owned by the started process.
static const char MAIN_CLASS[] = "TESSAROMAIN";
static const char ENGINE_WINDOW[] = "ORVANEHOST"; // class and title
static const char INSTALL_FOLDER_NAME[] = "Tessaro Suite";
static const char UNINSTALLER[] = "Uninstall.exe";
static const char SHORTCUT_NAME[] = "Tessaro.lnk";
// Opened under HKEY_LOCAL_MACHINE; whether it exists is how the tests tell whether the Add/Remove
// entry is present.
static const char UNINSTALL_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TessaroSuite";
// the installer's answer when it refuses to start
static const DWORD SETUP_ABORTED = 2;
// bounds only: under emulation a process start costs seconds
static const DWORD SETUP_BOUND_MS = 300000;
// Bounds each single wait in StartSuite and StopSuite: the main window, the engine window, and the
// end of each process.
static const DWORD START_BOUND_MS = 180000;

static std::string WindowsPath(std::string p)
{
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

static std::string Lower(std::string s)
{
    // CharLowerBuffA lowers the string in place; the empty check keeps &s[0] from being taken on
    // an empty string.
    if (!s.empty()) CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

static std::string KnownFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(NULL, csidl, NULL, SHGFP_TYPE_CURRENT, path);
    return path;
}

static std::string InstallFolder()
{
    // Ends with a backslash so that file names can be appended directly; callers that need the
    // bare folder drop the last character.
    return KnownFolder(CSIDL_PROGRAM_FILES) + "\\" + INSTALL_FOLDER_NAME + "\\";
}

static std::string UnpackedFolder()
{
    return WindowsPath(TEST_UNPACKED_DIR) + "\\";
}

static std::string ShortcutPath()
{
    return KnownFolder(CSIDL_COMMON_PROGRAMS) + "\\" + SHORTCUT_NAME;
}

static bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The files under a folder as relative paths, sorted; folders are not listed.
static void AddFiles(const std::string &folder, const std::string &relative, std::vector<std::string> &files)
{
    WIN32_FIND_DATAA entry;
    // The pattern is folder + relative + "*", so relative must be empty or end with a backslash,
    // which the recursive call keeps true.
    HANDLE find = FindFirstFileA((folder + relative + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFiles(folder, relative + name + "\\", files);
        else
            files.push_back(relative + name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

static std::vector<std::string> FilesUnder(const std::string &folder)
{
    std::vector<std::string> files;
    AddFiles(folder, "", files);
    // Sorted so that two listings compare element by element whatever order FindNextFileA returned
    // them in.
    std::sort(files.begin(), files.end());
    return files;
}

static std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads in binary mode, byte for byte; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static bool WriteText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out.good();
}

template <class Done> static bool WaitUntil(Done done, DWORD boundMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps; done is
        // tested first, so a condition that already holds returns at once.
        if (GetTickCount() - start > boundMs) return false;
        Sleep(20);
    }
    return true;
}

// Runs a command line and waits until it and every process it started have
// ended (a silent uninstaller goes on in a copy of itself and its first
// process ends at once). Returns the first process's exit code, or -1.
static int RunToEnd(const std::string &command)
{
    // The job gathers the process and every process it starts, so the wait below can count all of
    // them; KILL_ON_JOB_CLOSE ends any still running when the handle closes.
    HANDLE job = CreateJobObjectA(NULL, NULL);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    std::string line = command;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION p = {};
    // Started suspended so that it joins the job before it can start a child; a child started
    // earlier would be outside the job and go uncounted.
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &si, &p)) {
        CloseHandle(job);
        return -1;
    }
    AssignProcessToJobObject(job, p.hProcess);
    ResumeThread(p.hThread);
    DWORD code = (DWORD)-1;
    // If the first process does not end within the bound, code stays (DWORD)-1 and the function
    // returns -1.
    if (WaitForSingleObject(p.hProcess, SETUP_BOUND_MS) == WAIT_OBJECT_0)
        GetExitCodeProcess(p.hProcess, &code);
    WaitUntil(
        [&] {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
            // Done when the job can no longer be queried or when none of its processes is still
            // active.
            return !QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                              NULL) ||
                   info.ActiveProcesses == 0;
        },
        SETUP_BOUND_MS);
    CloseHandle(p.hThread);
    CloseHandle(p.hProcess);
    CloseHandle(job); // ends whatever still runs past the bound
    return (int)code;
}

static int RunInstaller()
{
    // /S asks for a silent run; the path is quoted because it may contain spaces.
    return RunToEnd("\"" + WindowsPath(TEST_INSTALLER) + "\" /S");
}

static int RunUninstaller()
{
    return RunToEnd("\"" + InstallFolder() + UNINSTALLER + "\" /S");
}

// The uninstaller run in place (it copies itself elsewhere otherwise), so
// that its own exit code comes back.
static int RunUninstallerInPlace()
{
    std::string folder = InstallFolder();
    // After _?= the folder is passed without its trailing backslash, as the last argument.
    folder.pop_back();
    return RunToEnd("\"" + InstallFolder() + UNINSTALLER + "\" /S _?=" + folder);
}

static std::string RegistryText(HKEY key, const char *name)
{
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = 0;
    // One byte is held back so that the value always ends with a zero; a missing value or a failed
    // read gives "(none)", which then shows up in the compared row.
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE *)value, &size) != ERROR_SUCCESS) return "(none)";
    // A DWORD value becomes its decimal text so that it fits the same name=value rows as the
    // strings.
    if (type == REG_DWORD) return std::to_string(*(DWORD *)value);
    return value;
}

static bool UninstallKeyExists()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// ----------------------------------------------------------- a running suite
static std::string LongPath(const std::string &path)
{
    char full[MAX_PATH] = {};
    // Expands short 8.3 components and lowers the case so that two spellings of one path compare
    // equal; a path that does not exist is only lowered.
    if (!GetLongPathNameA(path.c_str(), full, sizeof full)) return Lower(path);
    return Lower(full);
}

static std::string ProcessImage(DWORD pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return "";
    char path[MAX_PATH] = {};
    DWORD size = sizeof path;
    if (!QueryFullProcessImageNameA(h, 0, path, &size)) path[0] = 0;
    CloseHandle(h);
    return path;
}

// Tessaro.exe of one program folder, started from another working folder,
// with its window and the engine it started.
struct RunningSuite {
    PROCESS_INFORMATION controller = {};
    // Opened by StartSuite only when the engine window was found; 0 otherwise.
    HANDLE engine = 0;
    HWND main = 0;
    std::string engineImage;
};

static bool StartSuite(const std::string &folder, RunningSuite &run)
{
    std::string program = folder + "Tessaro.exe", line = "\"" + program + "\"";
    // The working folder is the Windows folder, so the program has to find its files from its own
    // location rather than from the current folder.
    std::string elsewhere = KnownFolder(CSIDL_WINDOWS);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(program.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, elsewhere.c_str(), &si,
                        &run.controller))
        return false;
    DWORD pid = run.controller.dwProcessId;
    // Waits until the main window is visible, or stops early when the process has already ended.
    WaitUntil(
        [&] {
            run.main = TopWindowOf(pid, MAIN_CLASS);
            return (run.main && IsWindowVisible(run.main)) ||
                   WaitForSingleObject(run.controller.hProcess, 0) == WAIT_OBJECT_0;
        },
        START_BOUND_MS);
    HWND engineWindow = 0;
    WaitUntil(
        [&] {
            // Searched by class and title across the whole desktop, not only among the windows of
            // the started process.
            engineWindow = FindWindowA(ENGINE_WINDOW, ENGINE_WINDOW);
            return engineWindow || WaitForSingleObject(run.controller.hProcess, 0) == WAIT_OBJECT_0;
        },
        START_BOUND_MS);
    if (engineWindow) {
        DWORD enginePid = 0;
        GetWindowThreadProcessId(engineWindow, &enginePid);
        // SYNCHRONIZE lets StopSuite wait for the engine, and PROCESS_TERMINATE lets it end an
        // engine that outlives the bound.
        run.engine = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, enginePid);
        run.engineImage = ProcessImage(enginePid);
    }
    // Returns true once the process has started, even if neither window appeared; callers check
    // run.main and run.engine.
    return true;
}

// Closes Tessaro as a user does; the engine ends with it. Whatever is left
// after the bounds is ended, so that no test meets another's programs.
static bool StopSuite(RunningSuite &run)
{
    bool ended = true;
    // WM_CLOSE is posted rather than sent, so a hung window cannot block the test; the bounded
    // wait below then handles it.
    if (run.main) PostMessageA(run.main, WM_CLOSE, 0, 0);
    if (run.controller.hProcess) {
        if (WaitForSingleObject(run.controller.hProcess, START_BOUND_MS) != WAIT_OBJECT_0) {
            TerminateProcess(run.controller.hProcess, 1);
            ended = false;
        }
        CloseHandle(run.controller.hProcess);
        CloseHandle(run.controller.hThread);
    }
    if (run.engine) {
        if (WaitForSingleObject(run.engine, START_BOUND_MS) != WAIT_OBJECT_0) {
            TerminateProcess(run.engine, 1);
            ended = false;
        }
        CloseHandle(run.engine);
    }
    // Resets every handle to zero, so a second StopSuite on the same object does nothing.
    run = RunningSuite();
    return ended;
}

// Starts the suite of a program folder and checks what a user sees: the
// window, and the engine of that same folder running behind it.
static void ExpectSuiteRunsFrom(const std::string &folder)
{
    RunningSuite run;
    ASSERT_TRUE(StartSuite(folder, run)) << "Tessaro.exe did not start from " << folder;
    EXPECT_TRUE(run.main && IsWindowVisible(run.main)) << "no Tessaro window";
    char title[64] = {};
    GetWindowTextA(run.main, title, sizeof title);
    EXPECT_STREQ(title, "Tessaro");
    EXPECT_TRUE(run.engine) << "no engine window";
    // The engine's image must be Orvane.exe from this same folder, not from another copy of the
    // suite.
    EXPECT_EQ(LongPath(run.engineImage), LongPath(folder + "Orvane.exe")) << "the engine started";
    EXPECT_TRUE(StopSuite(run)) << "closing Tessaro ended it and its engine";
}

// ------------------------------------------------------------------- tests
// The installer runs once, silently, for the tests of the installed suite.
class InstalledSuite : public ::testing::Test
{
  protected:
    // The installer runs once for all tests of this fixture; its exit code is kept so that each
    // test fails at its start instead of running against a missing installation.
    static void SetUpTestSuite() { installExitCode = RunInstaller(); }
    void SetUp() override { ASSERT_EQ(installExitCode, 0) << "the silent installer failed"; }
    static int installExitCode;
};
int InstalledSuite::installExitCode = -1;

TEST_F(InstalledSuite, InstallsThePortableFolderUnderProgramFilesWithItsUninstaller)
{
    std::string folder = InstallFolder();
    // The install path must contain a space, so the tests also cover the quoting of paths.
    EXPECT_NE(folder.find(' '), std::string::npos) << folder;
    std::vector<std::string> expected = FilesUnder(UnpackedFolder());
    ASSERT_FALSE(expected.empty()) << "the zip unpacked nothing into " << UnpackedFolder();
    // The installed folder must hold exactly the unpacked zip's files plus the uninstaller.
    expected.push_back(UNINSTALLER);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(SameCalls(expected, FilesUnder(folder)));
    // the same bytes as the zip's copy, file by file
    for (const std::string &file : FilesUnder(UnpackedFolder()))
        EXPECT_TRUE(Contents(folder + file) == Contents(UnpackedFolder() + file)) << file << " differs";
}

TEST_F(InstalledSuite, TheStartMenuShortcutStartsTessaroInItsFolder)
{
    ASSERT_TRUE(Exists(ShortcutPath())) << ShortcutPath();
    CoInitialize(NULL);
    IShellLinkA *link = NULL;
    IPersistFile *file = NULL;
    char target[MAX_PATH] = {}, working[MAX_PATH] = {};
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, ShortcutPath().c_str(), -1, wide, MAX_PATH);
    // Each COM step runs only if the one before it succeeded; on any failure target and working
    // stay empty and the comparisons below fail.
    if (SUCCEEDED(
            CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link))) {
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file))) {
            if (SUCCEEDED(file->Load(wide, STGM_READ))) {
                link->GetPath(target, MAX_PATH, NULL, 0);
                link->GetWorkingDirectory(working, MAX_PATH);
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    EXPECT_EQ(LongPath(target), LongPath(InstallFolder() + "Tessaro.exe"));
    // A backslash is appended to the working folder so that it compares with InstallFolder, which
    // ends with one.
    EXPECT_EQ(LongPath(std::string(working) + "\\"), LongPath(InstallFolder()));
}

TEST_F(InstalledSuite, AddRemoveProgramsListsItWithItsVersion)
{
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    std::string folder = InstallFolder();
    folder.pop_back();
    std::vector<std::string> expected = {
        "DisplayName=Tessaro Suite",
        std::string("DisplayVersion=") + TEST_SUITE_VERSION,
        "Publisher=The Tessaro Suite project",
        "InstallLocation=" + folder,
        "UninstallString=\"" + folder + "\\" + UNINSTALLER + "\"",
        "QuietUninstallString=\"" + folder + "\\" + UNINSTALLER + "\" /S",
        "DisplayIcon=" + folder + "\\Tessaro.exe,0",
    };
    std::vector<std::string> actual;
    for (const std::string &e : expected) {
        // Each expected row supplies the value name before its '=', so actual reads exactly the
        // values listed, in the same order.
        std::string name = e.substr(0, e.find('='));
        actual.push_back(name + "=" + RegistryText(key, name.c_str()));
    }
    RegCloseKey(key);
    EXPECT_TRUE(SameCalls(expected, actual));
}

TEST_F(InstalledSuite, TheInstalledTessaroShowsItsWindowAndStartsTheInstalledEngine)
{
    ExpectSuiteRunsFrom(InstallFolder());
}

TEST_F(InstalledSuite, WhileTessaroRunsNeitherInstallerNorUninstallerTouchesTheFolder)
{
    std::vector<std::string> before = FilesUnder(InstallFolder());
    RunningSuite run;
    ASSERT_TRUE(StartSuite(InstallFolder(), run));
    ASSERT_TRUE(run.main);
    // While Tessaro runs, both programs must refuse with SETUP_ABORTED; the in-place run is what
    // lets the uninstaller's refusal show as an exit code.
    EXPECT_EQ(RunInstaller(), (int)SETUP_ABORTED);
    EXPECT_EQ(RunUninstallerInPlace(), (int)SETUP_ABORTED);
    EXPECT_TRUE(StopSuite(run));
    // The folder listing and the Add/Remove entry must be exactly as they were before the two
    // refused runs.
    EXPECT_TRUE(SameCalls(before, FilesUnder(InstallFolder())));
    EXPECT_TRUE(UninstallKeyExists());
}

// Every shipped program and library names the suite, its version and its
// copyright; the two programs carry their icon and manifest.
TEST_F(InstalledSuite, EveryShippedBinaryCarriesTheSuitesVersion)
{
    struct Shipped {
        const char *file, *description;
        bool program;
    };
    const Shipped shipped[] = {
        {"Tessaro.exe", "Tessaro head-up control window", true},
        {"Orvane.exe", "Orvane music and visual engine", true},
        {"VELVANE.dll", "Velvane skin engine", false},
        {"PICTORA.dll", "Pictora image-control library", false},
        {"VumoPlugin\\Vortiq.dll", "Vortiq visual plug-in (Didudi)", false},
    };
    const std::string version = TEST_SUITE_VERSION;
    unsigned major = 0, minor = 0, patch = 0;
    // TEST_SUITE_VERSION is read as major.minor.patch; the fixed version expected in every binary
    // is those three numbers followed by 0.
    sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch);
    std::vector<std::string> expected, actual;
    for (const Shipped &s : shipped) {
        std::string path = InstallFolder() + s.file, name = s.file;
        // Keeps only the name after the last backslash; when there is none, rfind gives npos and
        // npos + 1 wraps to 0, so the name stays whole.
        name = name.substr(name.rfind('\\') + 1);
        char fixed[32];
        snprintf(fixed, sizeof fixed, "%u.%u.%u.0", major, minor, patch);
        expected.push_back(name + ": " + s.description + " | Tessaro Suite " + version + " (" + fixed +
                           ") | Copyright (C) 2026 The Tessaro Suite project | " + name);
        if (s.program) expected.push_back(name + ": icon, asInvoker, Windows 10");

        DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        // At least one byte, so block.data() is valid even when the file has no version resource.
        std::vector<char> block(size ? size : 1);
        std::string row = name + ": ";
        if (size && GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
            auto text = [&](const char *key) {
                char *value = NULL;
                UINT length = 0;
                // 040904B0 selects the string table for US English in Unicode code page 1200.
                std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
                return VerQueryValueA(block.data(), query.c_str(), (void **)&value, &length) && value
                           ? std::string(value)
                           : std::string("(none)");
            };
            VS_FIXEDFILEINFO *info = NULL;
            UINT length = 0;
            char numbers[32] = "(none)";
            // The root query gives VS_FIXEDFILEINFO, whose two 32-bit halves each hold two 16-bit
            // parts, high word first; so 0x00010002 and 0x00030000 read as 1.2.3.0.
            if (VerQueryValueA(block.data(), "\\", (void **)&info, &length) && info)
                snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu", info->dwFileVersionMS >> 16,
                         info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16,
                         info->dwFileVersionLS & 0xFFFF);
            // Built in the same order and with the same separators as the expected row, so only
            // differing values make the two rows differ.
            row += text("FileDescription") + " | " + text("ProductName") + " " + text("FileVersion") + " (" +
                   numbers + ") | " + text("LegalCopyright") + " | " + text("OriginalFilename");
        } else {
            row += "no version resource";
        }
        actual.push_back(row);
        if (s.program) {
            std::string extras = name + ":";
            // ExtractIconExA with index -1 returns the number of icons in the file.
            if (ExtractIconExA(path.c_str(), -1, NULL, NULL, 0) > 0) extras += " icon,";
            HMODULE module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
            // Resource type 24 is RT_MANIFEST, and id 1 is the manifest a program uses when it
            // starts.
            HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : 0;
            std::string manifest;
            if (found)
                manifest.assign((const char *)LockResource(LoadResource(module, found)),
                                SizeofResource(module, found));
            if (manifest.find("level=\"asInvoker\"") != std::string::npos) extras += " asInvoker,";
            // the compatibility id of Windows 10 and 11
            if (manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos)
                extras += " Windows 10";
            if (module) FreeLibrary(module);
            actual.push_back(extras);
        }
    }
    EXPECT_TRUE(SameCalls(expected, actual));
}

TEST(PortableZip, UnpackedAnywhereTessaroShowsItsWindowAndStartsItsOwnEngine)
{
    ASSERT_TRUE(Exists(UnpackedFolder() + "Tessaro.exe")) << UnpackedFolder();
    EXPECT_NE(UnpackedFolder().find(' '), std::string::npos);
    ExpectSuiteRunsFrom(UnpackedFolder());
}

// The uninstaller removes every file it installed, the shortcut and the
// Add/Remove entry, and nothing that the user put into the folder.
TEST(Uninstaller, RemovesWhatWasInstalledAndKeepsWhatTheUserAdded)
{
    // Installs for itself instead of relying on the InstalledSuite fixture, then adds files of its
    // own, one of them in a new nested folder.
    ASSERT_EQ(RunInstaller(), 0);
    std::string folder = InstallFolder();
    ASSERT_TRUE(Exists(folder + UNINSTALLER));
    const std::vector<std::string> added = {
        "Audio\\Live\\Encore.mp3",
        "Audio\\My Own Song.mp3",
        "Notes.txt",
    };
    // CreateDirectoryA makes only the last level, so Audio must already exist for Audio\Live to be
    // created.
    CreateDirectoryA((folder + "Audio\\Live").c_str(), NULL);
    for (const std::string &file : added)
        ASSERT_TRUE(WriteText(folder + file, "the user's own " + file));

    EXPECT_EQ(RunUninstaller(), 0);
    // After uninstalling, only the user's three files may remain, and their contents must be
    // unchanged.
    EXPECT_TRUE(SameCalls(added, FilesUnder(folder)));
    for (const std::string &file : added)
        EXPECT_EQ(Contents(folder + file), "the user's own " + file);
    EXPECT_FALSE(Exists(folder + "Resource")) << "an emptied folder goes";
    EXPECT_FALSE(Exists(folder + "VumoPlugin")) << "an emptied folder goes";
    EXPECT_FALSE(Exists(ShortcutPath()));
    EXPECT_FALSE(UninstallKeyExists());

    // Cleans up so that no later run meets leftovers: the files go first, then the folders from
    // deepest up, since RemoveDirectoryA removes only empty folders; the empty name removes the
    // install folder itself.
    for (const std::string &file : added)
        DeleteFileA((folder + file).c_str());
    for (const char *emptied : {"Audio\\Live", "Audio", ""})
        RemoveDirectoryA((folder + emptied).c_str());
}
