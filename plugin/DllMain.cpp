#include "host/PluginModule.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        glyphwell::SetPluginModule(module);
    }
    return TRUE;
}
