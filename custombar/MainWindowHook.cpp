/*
 * Refreshes the open bar once the host has carried out a watched command, by way of two hooks on
 * the main window's thread. A sent command is seen after its window procedure has returned, so the
 * refresh runs at once. A posted command is seen before its dispatch, so a follower message is
 * queued behind it and the refresh waits until that one is taken out. Both routes share the id
 * test and the lookup of the main window.
 */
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

// The root of window when it is a host main window ("EmEditorMainFrame3"), else null.
HWND HostMainWindowOf(HWND window) {
    // A command may go to a child window, so the test is made on the root of its parent chain.
    HWND root = GetAncestor(window, GA_ROOT);
    wchar_t className[ClassNameCapacity] = {};
    if (root == nullptr || GetClassNameW(root, className, ClassNameCapacity) == 0 ||
        lstrcmpW(className, L"EmEditorMainFrame3") != 0) {
        return nullptr;
    }
    return root;
}

void RefreshAfterCommand(const CWPRETSTRUCT& sent) {
    // The hook sees every message sent on the thread, so the cheap id test comes before the window
    // queries.
    if (!IsWatchedHostCommand(sent.message, sent.wParam)) {
        return;
    }
    if (HWND root = HostMainWindowOf(sent.hwnd)) {
        RefreshOpenBarOf(root);
    }
}

// The message posted behind a watched posted command; the same number in every process.
UINT RefreshAfterPostedCommandMessage() {
    static const UINT message = RegisterWindowMessageW(L"Glyphwell.RefreshAfterPostedCommand");
    return message;
}

void FollowPostedCommand(MSG& taken) {
    const UINT follower = RefreshAfterPostedCommandMessage();
    if (follower != 0 && taken.message == follower) {
        // The hook edits the caller's own MSG, and does so before the refresh, so the follower is
        // neutralised even if the refresh throws.
        taken.message = WM_NULL;
        if (HWND root = HostMainWindowOf(taken.hwnd); root == taken.hwnd) {
            RefreshOpenBarOf(root);
        }
        return;
    }
    // Registration yields 0 on failure, which leaves no follower to post; a thread message has no
    // window to refresh.
    if (follower == 0 || taken.hwnd == nullptr ||
        !IsWatchedHostCommand(taken.message, taken.wParam)) {
        return;
    }
    if (HWND root = HostMainWindowOf(taken.hwnd)) {
        PostMessageW(root, follower, 0, 0);
    }
}

} // namespace

bool IsWatchedHostCommand(UINT message, WPARAM wParam) noexcept {
    if (message != WM_COMMAND && message != HOSTMSG_RUN_COMMAND) {
        return false;
    }
    // The high word of WM_COMMAND's wParam tells an accelerator from a menu: 0x00012205 is reduced
    // to 0x2205, which is in the first range.
    const UINT id = LOWORD(wParam);
    return (id >= FontEntryCommandFirst && id <= FontEntryCommandLast) ||
           (id >= ConfigurationCommandFirst && id <= ConfigurationCommandLast);
}

void InstallMainWindowHook(HWND mainWindow, MainWindowHooks& hooks) {
    const DWORD thread = GetWindowThreadProcessId(mainWindow, nullptr);
    // The sent cell answers for both hooks, as they are set together.
    if (thread == 0 || hooks.sent.IsSet()) {
        return;
    }
    hooks.sent.Set(
        SetWindowsHookExW(WH_CALLWNDPROCRET, MainWindowHookProc, GetPluginModule(), thread),
        thread);
    hooks.posted.Set(
        SetWindowsHookExW(WH_GETMESSAGE, PostedCommandHookProc, GetPluginModule(), thread), thread);
}

void ReleaseMainWindowHook(MainWindowHooks& hooks) noexcept {
    // The sent cell is emptied last: while the first release pumps, an InstallMainWindowHook call
    // still finds it set and returns.
    hooks.posted.Release();
    hooks.sent.Release();
}

LRESULT CALLBACK MainWindowHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const platform::EntryScope entry;
    // A negative code must be passed on without being processed.
    if (code >= 0 && lParam != 0) {
        // A hook procedure is a wall: a failed refresh leaves the host's message untouched.
        try {
            RefreshAfterCommand(*reinterpret_cast<const CWPRETSTRUCT*>(lParam));
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PostedCommandHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const platform::EntryScope entry;
    // Only a message taken from the queue counts: one that is merely looked at stays there and
    // comes again.
    if (code == HC_ACTION && wParam == PM_REMOVE && lParam != 0) {
        try {
            FollowPostedCommand(*reinterpret_cast<MSG*>(lParam));
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace glyphwell
