// The seven functions that the host calls. Each is a wall: no exception gets out; those that
// reach the frames are entries (platform/EntryScope.h), which the unload waits for.
#include "plugin/FrameMap.h"
#include "plugin/PluginAnswers.h"
#include "platform/EntryScope.h"

#include <windows.h>

using namespace glyphwell;

extern "C" {

void WINAPI OnEvents(HWND view, UINT event, LPARAM lParam) {
    const platform::EntryScope entry;
    try {
        DispatchHostEvent(view, event, lParam);
    } catch (...) {
    }
}

void WINAPI OnCommand(HWND view) {
    const platform::EntryScope entry;
    try {
        RunCommand(view);
    } catch (...) {
    }
}

BOOL WINAPI QueryStatus(HWND view, BOOL* isChecked) {
    const platform::EntryScope entry;
    try {
        return AnswerQueryStatus(view, isChecked);
    } catch (...) {
        return FALSE;
    }
}

// Also exported as GetStatusMessageID: the same function under a second name.
UINT WINAPI GetMenuTextID() {
    return GetMenuTextAnswer();
}

UINT WINAPI GetBitmapID() {
    return GetBitmapAnswer();
}

LRESULT WINAPI PlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam) {
    const platform::EntryScope entry;
    try {
        return AnswerPlugInProc(view, code, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
