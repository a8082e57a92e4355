#include "host/PluginModule.h"
#include "plugin/FrameMap.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        glyphwell::SetPluginModule(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Before the static destructors: they find no frame to destroy.
        glyphwell::AbandonFramesAtDetach(reserved != nullptr);
    }
    return TRUE;
}
