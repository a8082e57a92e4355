// The seven functions that the host calls. Each is a wall: no exception gets out.
#include "plugin/FrameMap.h"
#include "plugin/PluginAnswers.h"

#include <windows.h>

using namespace glyphwell;

extern "C" {

void WINAPI OnEvents(HWND view, UINT event, LPARAM lParam) {
    try {
        DispatchHostEvent(view, event, lParam);
    } catch (...) {
    }
}

void WINAPI OnCommand(HWND view) {
    try {
        RunCommand(view);
    } catch (...) {
    }
}

BOOL WINAPI QueryStatus(HWND view, BOOL* isChecked) {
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
    try {
        return AnswerPlugInProc(view, code, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
