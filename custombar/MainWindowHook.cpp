#include "custombar/MainWindowHook.h"

#include "custombar/OpenBars.h"
#include "host/HostMessages.h"
#include "host/PluginModule.h"
#include "platform/EntryScope.h"

namespace glyphwell {

namespace {

constexpr UINT FontEntryCommandFirst = 0x2200;     // 8704
constexpr UINT FontEntryCommandLast = 0x2214;      // 8724
constexpr UINT ConfigurationCommandFirst = 0x1280; // 4736
constexpr UINT ConfigurationCommandLast = 0x12BF;  // 4799

constexpr int ClassNameCapacity = 100;

void RefreshAfterCommand(const CWPRETSTRUCT& sent) {
    if (!IsWatchedHostCommand(sent.message, sent.wParam)) {
        return;
    }
    HWND root = GetAncestor(sent.hwnd, GA_ROOT);
    wchar_t className[ClassNameCapacity] = {};
    if (root == nullptr || GetClassNameW(root, className, ClassNameCapacity) == 0 ||
        lstrcmpW(className, L"EmEditorMainFrame3") != 0) {
        return;
    }
    RefreshOpenBarOf(root);
}

} // namespace

bool IsWatchedHostCommand(UINT message, WPARAM wParam) noexcept {
    if (message != WM_COMMAND && message != HOSTMSG_RUN_COMMAND) {
        return false;
    }
    const UINT id = LOWORD(wParam);
    return (id >= FontEntryCommandFirst && id <= FontEntryCommandLast) ||
           (id >= ConfigurationCommandFirst && id <= ConfigurationCommandLast);
}

void InstallMainWindowHook(HWND mainWindow, platform::WindowsHookCell& cell) {
    const DWORD thread = GetWindowThreadProcessId(mainWindow, nullptr);
    if (thread == 0 || cell.IsSet()) {
        return;
    }
    cell.Set(SetWindowsHookExW(WH_CALLWNDPROCRET, MainWindowHookProc, GetPluginModule(), thread),
             thread);
}

void ReleaseMainWindowHook(platform::WindowsHookCell& cell) noexcept {
    cell.Release();
}

LRESULT CALLBACK MainWindowHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const platform::EntryScope entry;
    if (code >= 0 && lParam != 0) {
        // A hook procedure is a wall: a failed refresh leaves the host's message untouched.
        try {
            RefreshAfterCommand(*reinterpret_cast<const CWPRETSTRUCT*>(lParam));
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace glyphwell
