// The music and plug-in lists against real folders under Wine and real
// drop-down lists made with the controller's own style.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "panel_window.h"
#include "common/bounded_text.h"
#include "controller/catalogues.h"

// Each test builds its folder under this root, and the literal joining means TEST_WORK_DIR must
// itself be a string literal.
static const char WORK[] = TEST_WORK_DIR "\\panel_catalogues";
// With no sorting style the combo box keeps items in the order they were added, which is what lets
// the tests compare a list straight against SearchOrder.
static const DWORD LIST_STYLE = 0x50210243; // as the layout makes both lists, no CBS_SORT

// One file or folder to create; attributes 0 leaves a plain file with whatever attributes creation
// gives it.
struct Entry {
    const char *name;
    DWORD attributes; // FILE_ATTRIBUTE_DIRECTORY makes a folder
};

// Works like a recursive mkdir: each prefix ending at a separator is created in turn, and the ones
// that already exist (or a bare drive such as "C:") just fail and are ignored. For "W\a\b\" it
// tries "W", "W\a", "W\a\b", then the whole path again.
static void MakeFolders(const std::string &path)
{
    // k runs up to and including size so that a path without a trailing separator is created too.
    for (size_t k = 0; k <= path.size(); ++k)
        if (k == path.size() || path[k] == '\\' || path[k] == '/')
            CreateDirectoryA(path.substr(0, k).c_str(), NULL);
}

// A fresh folder holding these entries; returns it with its trailing backslash.
static std::string MakeFolder(const char *name, const std::vector<Entry> &entries)
{
    // The trailing backslash lets entry names be appended directly.
    std::string folder = std::string(WORK) + "\\" + name + "\\";
    MakeFolders(folder);
    for (const Entry &e : entries) {
        std::string path = folder + e.name;
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            CreateDirectoryA(path.c_str(), NULL);
            continue;
        }
        // A file left hidden, system or read-only by an earlier run would make CREATE_ALWAYS with
        // FILE_ATTRIBUTE_NORMAL fail, so its attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        HANDLE h =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        // The file stays empty; only its name and attributes matter to the lists.
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // Attributes are applied after the file is closed, so that a read-only entry does not
        // block its own creation.
        if (e.attributes) SetFileAttributesA(path.c_str(), e.attributes);
    }
    return folder;
}

// Attributes are cleared first because DeleteFileA fails on a read-only file; the folder itself is
// removed last.
static void RemoveFolder(const std::string &folder, const std::vector<Entry> &entries)
{
    for (const Entry &e : entries) {
        std::string path = folder + e.name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryA(path.c_str());
        else
            DeleteFileA(path.c_str());
    }
    // This only succeeds if every entry went, since RemoveDirectoryA refuses a folder that is not
    // empty.
    RemoveDirectoryA(folder.c_str());
}

// The names that the directory search returns, in its order, kept only when
// they are in the given set: the order a list must show them in.
static std::vector<std::string> SearchOrder(const std::string &folder, const char *pattern,
                                            const std::set<std::string> &keep)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    // The file system decides the enumeration order, so expectations are derived from it here
    // rather than hard-coded as alphabetical.
    HANDLE find = FindFirstFileA((folder + pattern).c_str(), &entry);
    // A missing folder or no match gives an empty vector, not an error.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // The keep set drops ".", ".." and every entry the list must not show.
        if (keep.count(entry.cFileName)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// Reads back every item text in list order.
static std::vector<std::string> Items(HWND list)
{
    std::vector<std::string> items;
    int n = (int)SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (int k = 0; k < n; ++k) {
        char text[MAX_PATH] = {};
        SendMessageA(list, CB_GETLBTEXT, k, (LPARAM)text);
        items.push_back(text);
    }
    return items;
}

// The zero-based index, or CB_ERR (-1) when nothing is selected.
static int Selected(HWND list)
{
    return (int)SendMessageA(list, CB_GETCURSEL, 0, 0);
}

// A real main window with both lists as children under the control ids the catalogue code uses,
// placed as in the layout.
class Catalogue : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An assertion failure in SetUp ends the test before any list is used.
        ASSERT_TRUE(OpenPanelMainWindow(0, 0, 400, 300));
        audio = OpenChild("COMBOBOX", LIST_STYLE, 127, 493, 150, 164, IDC_AUDIO_LIST);
        plugins = OpenChild("COMBOBOX", LIST_STYLE, 127, 518, 150, 164, IDC_PLUGIN_LIST);
        ASSERT_TRUE(audio && plugins);
    }
    // Destroying the main window also destroys the two child lists.
    void TearDown() override { ClosePanelMainWindow(); }
    HWND audio = 0, plugins = 0;
};

// The cases show that a file is listed only when its low byte of attributes is 0x00, 0x01, 0x20,
// 0x21 or 0x80. For example 0x2020 and 0x100 pass like 0x20 and 0x00, while 0x81 and 0xA0 fail.
TEST(CatalogueAttributes, OnlyTheLowEightBitsOfPlainFilesPass)
{
    struct Case {
        DWORD attributes;
        int listed;
    };
    const Case cases[] = {
        {0x00, 1},   {0x01, 1},  {0x20, 1},   {0x21, 1},  {0x80, 1},  // plain, read-only, archive, normal
        {0x2020, 1}, {0x820, 1}, {0x4020, 1}, {0x100, 1}, {0x121, 1}, // bits above the low eight do not count
        {0x10, 0},   {0x02, 0},  {0x04, 0},   {0x22, 0},  {0x24, 0},
        {0x11, 0},   {0x40, 0},  {0x81, 0},   {0xA0, 0},
    };
    // The hex value names the failing case.
    for (const Case &c : cases)
        EXPECT_EQ(IsListableAttributes(c.attributes), c.listed)
            << "attributes 0x" << std::hex << c.attributes;
}

TEST_F(Catalogue, MusicListHoldsWholeListedExtensionsOfPlainFilesInSearchOrder)
{
    // Seven extensions are accepted, matched whole and in any case; read-only is kept. Names with
    // ".bak" after the extension, a shorter or longer extension, no extension, a trailing dot, or
    // a leading dot are left out, as are folders and hidden or system files.
    const std::vector<Entry> entries = {
        {"Song.MP3", 0},
        {"tune.XM", 0},
        {"a.Ogg", 0},
        {"b.mod", 0},
        {"c.it", 0},
        {"d.s3m", 0},
        {"e.mo3", 0},
        {"ro.mp3", FILE_ATTRIBUTE_READONLY},
        {"song.mp3.bak", 0},
        {"song.mp", 0},
        {"song.mp3x", 0},
        {"README", 0},
        {"dotted.", 0},
        {".hidden.mp3", 0},
        {"Loops.mp3", FILE_ATTRIBUTE_DIRECTORY},
        {"hid.mp3", FILE_ATTRIBUTE_HIDDEN},
        {"sys.mp3", FILE_ATTRIBUTE_SYSTEM},
    };
    std::string folder = MakeFolder("music", entries);
    // These checks confirm the file system really set the attributes; otherwise the exclusions
    // could pass for the wrong reason.
    ASSERT_NE(GetFileAttributesA((folder + "hid.mp3").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_NE(GetFileAttributesA((folder + "sys.mp3").c_str()) & FILE_ATTRIBUTE_SYSTEM, 0u);
    ASSERT_NE(GetFileAttributesA((folder + "ro.mp3").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // FillAudioList reads the folder from the global AudioFolder buffer.
    CopyText(AudioFolder, sizeof AudioFolder, folder.c_str());
    // A stale item shows that filling first empties the list.
    SendMessageA(audio, CB_ADDSTRING, 0, (LPARAM) "left over");

    // The selection counts from one, so 1 picks the first item.
    FillAudioList(audio, 1);

    std::vector<std::string> expected = SearchOrder(
        folder, "*.*", {"Song.MP3", "tune.XM", "a.Ogg", "b.mod", "c.it", "d.s3m", "e.mo3", "ro.mp3"});
    // The count is pinned separately, because losing an item on both sides would still compare
    // equal.
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(Items(audio), expected) << "the listed files, in the order of the directory search";
    EXPECT_EQ(Selected(audio), 0);
    RemoveFolder(folder, entries);
}

// Only ".dll" in any case is accepted; ".dllx" and ".dl" are not, and neither are hidden files,
// dot-led names or folders.
TEST_F(Catalogue, PluginListTakesDllInAnyCaseButNoLongerExtension)
{
    const std::vector<Entry> entries = {
        {"Vortiq.DLL", 0},
        {"other.dll", 0},
        {"x.dllx", 0},
        {"y.dl", 0},
        {"notes.txt", 0},
        {".quiet.dll", 0},
        {"hid.dll", FILE_ATTRIBUTE_HIDDEN},
        {"Folder.dll", FILE_ATTRIBUTE_DIRECTORY},
    };
    std::string folder = MakeFolder("plugins", entries);
    CopyText(PluginFolder, sizeof PluginFolder, folder.c_str());

    FillPluginList(plugins, 1);

    // The search pattern here only sets the order; the keep set decides which names are expected.
    EXPECT_EQ(Items(plugins), SearchOrder(folder, "*.dll", {"Vortiq.DLL", "other.dll"}));
    EXPECT_EQ(Items(plugins).size(), 2u);
    EXPECT_EQ(Selected(plugins), 0);
    RemoveFolder(folder, entries);
}

// Select k picks item k-1 when 1 <= k <= count. Past the count or at 0 it falls back to the first
// item, and a negative value leaves nothing selected.
TEST_F(Catalogue, SelectionAfterFillingThreeFiles)
{
    const std::vector<Entry> entries = {{"one.mp3", 0}, {"two.mp3", 0}, {"three.mp3", 0}};
    std::string folder = MakeFolder("three", entries);
    CopyText(AudioFolder, sizeof AudioFolder, folder.c_str());
    struct Case {
        int select, selected; // argument, then CB_GETCURSEL after filling
    };
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}, {0, 0}, {-1, CB_ERR}};
    for (const Case &c : cases) {
        // The count stays at 3 on every pass, so repeated fills replace the items rather than
        // appending to them.
        FillAudioList(audio, c.select);
        EXPECT_EQ(SendMessageA(audio, CB_GETCOUNT, 0, 0), 3) << "select " << c.select;
        EXPECT_EQ(Selected(audio), c.selected) << "select " << c.select;
    }
    RemoveFolder(folder, entries);
}

TEST_F(Catalogue, EmptyAndMissingFoldersLeaveTheListEmptyAndUnselected)
{
    std::string empty = MakeFolder("empty", {});
    // This folder is never created, so the search finds nothing.
    std::string missing = std::string(WORK) + "\\missing\\";
    for (const std::string &folder : {empty, missing}) {
        SendMessageA(audio, CB_ADDSTRING, 0, (LPARAM) "left over");
        // A selected stale item shows that filling clears both the items and the selection.
        SendMessageA(audio, CB_SETCURSEL, 0, 0);
        CopyText(AudioFolder, sizeof AudioFolder, folder.c_str());
        FillAudioList(audio, 1);
        EXPECT_EQ(SendMessageA(audio, CB_GETCOUNT, 0, 0), 0) << folder;
        EXPECT_EQ(Selected(audio), CB_ERR) << folder;
    }
    // Only the empty folder was created, so only it is removed.
    RemoveDirectoryA(empty.c_str());
}

// SelectListItem uses the same one-based rule as filling: 0 falls back to the first item and -1
// selects nothing.
TEST_F(Catalogue, SelectListItemCountsFromOne)
{
    for (const char *item : {"a", "b", "c"})
        SendMessageA(audio, CB_ADDSTRING, 0, (LPARAM)item);
    struct Case {
        int index, selected;
    };
    const Case cases[] = {{1, 0}, {3, 2}, {2, 1}, {0, 0}, {-1, CB_ERR}};
    for (const Case &c : cases) {
        SelectListItem(audio, c.index);
        EXPECT_EQ(Selected(audio), c.selected) << "index " << c.index;
    }
    // A null list handle must be a no-op for all three calls.
    SelectListItem(0, 1); // no list: nothing, and no fault
    FillAudioList(0, 1);
    FillPluginList(0, 1);
}

// A list that refuses one item: CB_ADDSTRING answers CB_ERR for it.
static WNDPROC ComboProc;
// Refuses only "refused.mp3" (compared case-blind) and passes every other message to the combo's
// own procedure saved in ComboProc.
static LRESULT CALLBACK RefusingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == CB_ADDSTRING && lp && lstrcmpiA((const char *)lp, "refused.mp3") == 0) return CB_ERR;
    return CallWindowProcA(ComboProc, w, m, wp, lp);
}

TEST_F(Catalogue, AnItemTheListRefusesIsNotCounted)
{
    const std::vector<Entry> entries = {{"one.mp3", 0}, {"two.mp3", 0}, {"refused.mp3", 0}};
    std::string folder = MakeFolder("refusing", entries);
    CopyText(AudioFolder, sizeof AudioFolder, folder.c_str());
    // The previous procedure is kept both to forward to and to restore later.
    ComboProc = (WNDPROC)SetWindowLongPtrA(audio, GWLP_WNDPROC, (LONG_PTR)RefusingProc);

    // two items taken: select 3 is more than the count and falls back to the first
    FillAudioList(audio, 3);
    // The refused file is missing and the rest stay in search order.
    EXPECT_EQ(Items(audio), SearchOrder(folder, "*.*", {"one.mp3", "two.mp3"}));
    EXPECT_EQ(Selected(audio), 0);

    // Restored before TearDown destroys the list, so no message reaches RefusingProc afterwards.
    SetWindowLongPtrA(audio, GWLP_WNDPROC, (LONG_PTR)ComboProc);
    RemoveFolder(folder, entries);
}
