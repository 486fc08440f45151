// The library's own unload. The C++ runtime linked into the library keeps an
// emergency buffer for exceptions (about 4.5 KB) that nothing frees when the
// host unloads the library, so every load and unload left it behind; it is
// handed back here. None of the plug-in's own logic runs at load or unload.
#include <windows.h>

namespace __gnu_cxx
{
void __freeres() throw(); // the runtime's own release of that buffer
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // a null reserved pointer: FreeLibrary, not the end of the process
    if (reason == DLL_PROCESS_DETACH && !reserved) __gnu_cxx::__freeres();
    return TRUE;
}
