// The library's own window classes: registered under its module on first
// use, so that the host's instance plays no part.
#include "skin.h"

HINSTANCE SkinModule()
{
    HMODULE m = 0;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&SkinModule, &m);
    return m;
}

int IsSkinWindow(HWND w, const char *name)
{
    // a name alone is not enough: another module may register a class of
    // the same name, and its windows carry no state of ours
    char cls[64] = {0};
    return IsWindow(w) && GetClassNameA(w, cls, sizeof cls) && lstrcmpiA(cls, name) == 0 &&
           GetClassLongPtrA(w, GCLP_HMODULE) == (ULONG_PTR)SkinModule();
}

int RegisterSkinClass(const char *name, WNDPROC proc, LPCSTR cursor)
{
    WNDCLASSEXA wc;
    if (GetClassInfoExA(SkinModule(), name, &wc)) return 1;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = SkinModule();
    wc.hCursor = cursor ? LoadCursorA(0, cursor) : 0;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) != 0;
}
