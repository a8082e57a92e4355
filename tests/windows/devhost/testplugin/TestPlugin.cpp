// A small plug-in that exercises the development host through its exports and host messages.
#include "tests/windows/devhost/testplugin/TestPlugin.h"

#include "devhost/HostProtocol.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

using namespace devhost;

namespace {

// Plays a plug-in's part towards the host and records what the host does to it, so that tests can
// read it back through the TestPlugin_ exports. OnCommand toggles one bar per main window: opening
// builds a dialog in memory, offers it to the host by message and hooks the window's thread;
// closing ends in OnBarClosed, which clears the record, the hook and the dialog. Bars, counters
// and delays share one PluginState behind one mutex. Messages to the host are sent with that mutex
// released, because the host may call back into the plug-in before they return.
struct Bar {
    UINT id = 0;
    HWND dialog = nullptr;
    HWND container = nullptr;
    HHOOK hook = nullptr;
};

struct PluginState {
    // Not recursive: a thread that holds it must not send a message or destroy a window, since the
    // exports and HookProc lock it again.
    std::mutex mutex;
    std::vector<std::pair<UINT, HWND>> events;
    std::vector<std::pair<UINT, UINT>> watched;
    // Reading with operator[] adds an empty Bar for an unknown window; id 0 therefore means that
    // no bar is open.
    std::map<HWND, Bar> bars; // by main window
    int side = 2;
    size_t preTranslateCalls = 0;
    size_t escapes = 0;
    size_t queryStatusCalls = 0;
    DWORD queryStatusDelay = 0;
    DWORD unloadDelay = 0;
    // Zero means that no unload is running, as GetCurrentThreadId does not return 0.
    DWORD unloadingThread = 0; // while event 0x800 runs
    size_t callsDuringUnload = 0;
};

// Built on the first call; C++ lets one thread build it while others that arrive at the same time
// wait.
PluginState& State() {
    static PluginState state;
    return state;
}

// Counts a call from another thread while event 0x800 runs; the caller holds the mutex.
void NoteCallDuringUnload() {
    // Calls that come back on the unloading thread itself are expected and do not count: with 40
    // unloading, a call on 40 changes nothing and one on 52 adds one.
    if (State().unloadingThread != 0 && State().unloadingThread != GetCurrentThreadId()) {
        ++State().callsDuringUnload;
    }
}

HMODULE g_module = nullptr;

// Climbs through parents and owners to the top, which gives the window that the bars are keyed by.
HWND MainOf(HWND view) {
    return GetAncestor(view, GA_ROOTOWNER);
}

bool Watched(UINT id) {
    return (id >= kCmdConfigFirst && id <= kCmdConfigLast) ||
           (id >= kCmdFontSlotFirst && id <= kCmdFontSlotLast);
}

// Runs after a window procedure has returned from a sent message, so a command sent from inside
// another is recorded before the outer one. Posted messages do not come through this kind of hook.
LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
    // A negative code has to be passed on without being looked at.
    if (code >= 0) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        // For WM_COMMAND the high word carries the notification code, so just the low word is
        // compared.
        const UINT id = LOWORD(call->wParam);
        if ((call->message == WM_COMMAND || call->message == kMsgRunCommand) && Watched(id)) {
            std::lock_guard lock(State().mutex);
            State().watched.emplace_back(call->message, id);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A child dialog with one edit control, built in memory.
HWND CreateBarDialog(HWND main) {
    // Zeroed, so fields not set below are 0. The template takes 39 of the 128 words: 9 for the
    // header, 4 for menu, class, title and font size, 13 for the face with its end, 9 for the item
    // and 4 after it.
    alignas(4) WORD buffer[128] = {};
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(buffer);
    // DS_SETFONT promises a font size and face after the title; without it the system would read
    // those words as the first control. WS_VISIBLE is left out, so the dialog stays hidden until
    // Toggle has a bar for it.
    dialog->style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    // Has to match the number of item blocks written below.
    dialog->cdit = 1;
    dialog->cx = 100;
    dialog->cy = 100;
    WORD* p = reinterpret_cast<WORD*>(dialog + 1);
    *p++ = 0; // menu
    *p++ = 0; // class
    *p++ = 0; // title
    *p++ = 9; // font size
    for (const wchar_t* face = L"MS Shell Dlg"; *face != L'\0'; ++face) {
        *p++ = static_cast<WORD>(*face);
    }
    *p++ = 0;
    // Each item must start on a 4-byte boundary. Here the offset is 52 and stays 52; a face one
    // letter longer would give 54, rounded up to 56.
    p = reinterpret_cast<WORD*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
    auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(p);
    item->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
    item->x = 4;
    item->y = 4;
    item->cx = 90;
    item->cy = 14;
    item->id = 100;
    // 0xFFFF announces a predefined class number in place of a class name.
    p = reinterpret_cast<WORD*>(item + 1);
    *p++ = 0xFFFF;
    *p++ = 0x0081; // edit
    *p++ = 0;      // text
    *p++ = 0;      // creation data
    return CreateDialogIndirectParamW(
        g_module, dialog, main,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
            // FALSE for WM_INITDIALOG keeps the system from moving the focus to the edit control;
            // 0 for the rest asks for the default handling.
            return message == WM_INITDIALOG ? FALSE : 0;
        },
        0);
}

// Asks the host for a bar around dialog and returns its id, which the callers take as a refusal
// when it is 0. SendMessageW waits for the answer, so info can live on the stack and its container
// field can be read right after.
UINT OpenBar(HWND main, HWND dialog, int side, HWND* container) {
    CustomBarOpenInfo info{};
    info.size = sizeof info;
    info.dialog = dialog;
    info.title = L"Test bar";
    info.side = static_cast<uint32_t>(side);
    const auto id = static_cast<UINT>(
        SendMessageW(main, kMsgOpenCustomBar, 0, reinterpret_cast<LPARAM>(&info)));
    *container = info.container;
    return id;
}

void OnBarClosed(HWND main, const CustomBarNotice* notice);

// Closes the bar of main if one is open, otherwise opens one. It works on a copy of the record,
// because the mutex cannot be held across the messages.
void Toggle(HWND main) {
    Bar bar;
    int side = 2;
    {
        std::lock_guard lock(State().mutex);
        bar = State().bars[main];
        side = State().side;
    }
    if (bar.id != 0) {
        // As the real plug-in's Close: tell the host, then destroy the dialog itself.
        SendMessageW(main, kMsgCloseCustomBar, bar.id, 0);
        CustomBarNotice notice{};
        notice.barId = bar.id;
        // The same clean-up serves a close from here and one reported by the host. If the host
        // already reported this one during the message above, the record is empty and the call
        // does nothing.
        OnBarClosed(main, &notice);
        return;
    }
    HWND dialog = CreateBarDialog(main);
    if (dialog == nullptr) {
        return;
    }
    HWND container = nullptr;
    const UINT id = OpenBar(main, dialog, side, &container);
    if (id == 0) {
        // No bar took the dialog, so it would be left behind hidden if it were not destroyed here.
        DestroyWindow(dialog);
        return;
    }
    ShowWindow(dialog, SW_SHOW);
    std::lock_guard lock(State().mutex);
    Bar& current = State().bars[main];
    current.id = id;
    current.dialog = dialog;
    current.container = container;
    // An existing hook is kept: overwriting its handle would leave a hook that can no longer be
    // removed.
    if (current.hook == nullptr) {
        current.hook = SetWindowsHookExW(WH_CALLWNDPROCRET, HookProc, g_module,
                                         GetWindowThreadProcessId(main, nullptr));
    }
}

// Acts just on a notice that names the recorded bar. After a move from bar 5 to bar 6 the record
// says 6, so a late notice for 5 is ignored and the dialog, now in 6, survives.
void OnBarClosed(HWND main, const CustomBarNotice* notice) {
    HWND dialog = nullptr;
    HHOOK hook = nullptr;
    {
        std::lock_guard lock(State().mutex);
        Bar& bar = State().bars[main];
        if (notice == nullptr || bar.id == 0 || notice->barId != bar.id) {
            return;
        }
        dialog = bar.dialog;
        hook = bar.hook;
        // Cleared before the lock is released, so a second notice that arrives while the dialog is
        // being destroyed finds id 0 and returns.
        bar = Bar{};
    }
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
    }
    // The dialog may already be gone, for example together with a parent window.
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
    }
    return TRUE;
}

extern "C" {

__declspec(dllexport) void WINAPI OnEvents(HWND view, UINT event, LPARAM lParam) {
    {
        std::lock_guard lock(State().mutex);
        // Stored before the event is handled, so events raised by the handling come later in the
        // list.
        State().events.emplace_back(event, view);
        NoteCallDuringUnload();
    }
    HWND main = GetParent(view);
    if (event == kEventPluginLoaded) {
        SendMessageW(view, kMsgGetVersion, 0, 0); // to the view, as the real plug-in asks
    } else if (event == kEventPluginUnloading) {
        // A hook keeps its module loaded: release every one, so the DLL really goes.
        std::map<HWND, Bar> bars;
        DWORD delay = 0;
        {
            std::lock_guard lock(State().mutex);
            // Takes every record away at once. Notices sent back while the bars close then find id
            // 0, and the loop below is left as the one place that releases them.
            bars.swap(State().bars);
            State().unloadingThread = GetCurrentThreadId();
            delay = State().unloadDelay;
        }
        for (const auto& [window, bar] : bars) {
            if (bar.id != 0) {
                SendMessageW(window, kMsgCloseCustomBar, bar.id, 0);
            }
            if (bar.hook != nullptr) {
                UnhookWindowsHookEx(bar.hook);
            }
            if (IsWindow(bar.dialog)) {
                DestroyWindow(bar.dialog);
            }
        }
        // Sleeps without the mutex while unloadingThread is set, so that calls from other threads
        // can get in and be counted.
        Sleep(delay);
        std::lock_guard lock(State().mutex);
        State().unloadingThread = 0;
    } else if (event == kEventBarClosed) {
        OnBarClosed(main, reinterpret_cast<const CustomBarNotice*>(lParam));
    } else if (event == kEventMainClosing) {
        UINT id = 0;
        {
            std::lock_guard lock(State().mutex);
            id = State().bars[main].id;
        }
        // Toggle would open a bar if none were open, so it is called just for an open one.
        if (id != 0) {
            Toggle(main);
        }
        std::lock_guard lock(State().mutex);
        if (State().bars[main].hook != nullptr) {
            UnhookWindowsHookEx(State().bars[main].hook);
        }
        // Removes the record itself too, as Windows may give the same handle to a later window.
        State().bars.erase(main);
    }
}

__declspec(dllexport) void WINAPI OnCommand(HWND view) {
    Toggle(MainOf(view));
}

// checked must point to a BOOL; it is set when the main window of view has an open bar.
__declspec(dllexport) BOOL WINAPI QueryStatus(HWND view, BOOL* checked) {
    DWORD delay = 0;
    {
        std::lock_guard lock(State().mutex);
        *checked = State().bars[MainOf(view)].id != 0;
        ++State().queryStatusCalls;
        delay = State().queryStatusDelay;
        NoteCallDuringUnload();
    }
    if (delay != 0) {
        // The mutex is free during the sleep, so a test on another thread can still read the
        // counters.
        Sleep(delay);
    }
    return TRUE;
}

__declspec(dllexport) UINT WINAPI GetMenuTextID() {
    return 112;
}

__declspec(dllexport) UINT WINAPI GetStatusMessageID() {
    return 112;
}

#ifndef TESTPLUGIN_WITHOUT_BITMAP
__declspec(dllexport) UINT WINAPI GetBitmapID() {
    return 101;
}
#endif

// Returns nonzero when the code was dealt with; 0 stands for an unknown code, a declined uninstall
// or a message left to the host.
__declspec(dllexport) LRESULT WINAPI
    PlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam) {
    HWND main = MainOf(view);
    switch (code) {
    case kProcShowProperties:
        MessageBoxW(main, L"Test plug-in properties", L"TestPlugin", MB_OK | MB_ICONINFORMATION);
        return 1;
    case kProcUninstall: {
        if (MessageBoxW(view, L"Uninstall the test plug-in?", L"TestPlugin",
                        MB_YESNO | MB_ICONWARNING) != IDYES) {
            return 0;
        }
        ProfileWriteInfo info{};
        info.size = sizeof info;
        info.key = kPluginSettingsKey;
        info.subkey = L"TestPlugin";
        info.type = kStoreTypeText;
        SendMessageW(main, kMsgWriteProfile, 0, reinterpret_cast<LPARAM>(&info));
        return 1;
    }
    case kProcTestEdit: {
        // The edit road of a replacement: a deletion command, then the text.
        SendMessageW(main, kMsgRunCommand, wParam, 0);
        SendMessageW(main, kMsgInsertText, kInsertAtCaret, lParam);
        return 1;
    }
    case kProcPreTranslate: {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        HWND dialog = nullptr;
        {
            std::lock_guard lock(State().mutex);
            ++State().preTranslateCalls;
            dialog = State().bars[main].dialog;
        }
        // IsChild is true for windows inside the dialog but not for the dialog itself, so the host
        // keeps messages for its own windows and for the dialog's.
        if (message == nullptr || dialog == nullptr || !IsChild(dialog, message->hwnd)) {
            return 0;
        }
        // Tested before IsDialogMessageW, which would turn Escape into a cancel command. Here the
        // focus goes back to the view and the bar stays open.
        if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
            {
                std::lock_guard lock(State().mutex);
                ++State().escapes;
            }
            SendMessageW(main, kMsgRunCommand, kCmdFocusView, 0);
            return 1;
        }
        // A nonzero result means the message has already been processed, so the host must not
        // dispatch it again.
        return IsDialogMessageW(dialog, const_cast<MSG*>(message));
    }
    default:
        return 0;
    }
}

// Returns the full number recorded, not the number copied: with 6 events and a capacity of 4, four
// are written and 6 is returned. A capacity of 0 just counts.
__declspec(dllexport) size_t WINAPI TestPlugin_Events(UINT* events, HWND* views, size_t capacity) {
    std::lock_guard lock(State().mutex);
    const size_t count = std::min(capacity, State().events.size());
    for (size_t i = 0; i < count; ++i) {
        events[i] = State().events[i].first;
        views[i] = State().events[i].second;
    }
    return State().events.size();
}

__declspec(dllexport) void WINAPI TestPlugin_SetSide(int side) {
    std::lock_guard lock(State().mutex);
    State().side = side;
}

// Opens the new bar first, so a refusal returns 0 and leaves the old bar and its record as they
// were.
__declspec(dllexport) UINT WINAPI TestPlugin_MoveBar(HWND main, int side) {
    Bar bar;
    {
        std::lock_guard lock(State().mutex);
        bar = State().bars[main];
    }
    if (bar.id == 0) {
        return 0;
    }
    HWND container = nullptr;
    const UINT id = OpenBar(main, bar.dialog, side, &container);
    if (id == 0) {
        return 0;
    }
    {
        std::lock_guard lock(State().mutex);
        // Must come before the old bar is closed; otherwise its closing notice would match the
        // record and destroy the dialog that has just moved.
        State().bars[main].id = id;
        State().bars[main].container = container;
    }
    SendMessageW(main, kMsgCloseCustomBar, bar.id, 0);
    return id;
}

__declspec(dllexport) UINT WINAPI TestPlugin_BarId(HWND main) {
    std::lock_guard lock(State().mutex);
    return State().bars[main].id;
}

__declspec(dllexport) HWND WINAPI TestPlugin_BarDialog(HWND main) {
    std::lock_guard lock(State().mutex);
    return State().bars[main].dialog;
}

__declspec(dllexport) size_t WINAPI TestPlugin_Watched(UINT* messages, UINT* ids, size_t capacity) {
    std::lock_guard lock(State().mutex);
    const size_t count = std::min(capacity, State().watched.size());
    for (size_t i = 0; i < count; ++i) {
        messages[i] = State().watched[i].first;
        ids[i] = State().watched[i].second;
    }
    return State().watched.size();
}

__declspec(dllexport) size_t WINAPI TestPlugin_PreTranslateCalls() {
    std::lock_guard lock(State().mutex);
    return State().preTranslateCalls;
}

__declspec(dllexport) void WINAPI TestPlugin_SetQueryStatusDelay(DWORD milliseconds) {
    std::lock_guard lock(State().mutex);
    State().queryStatusDelay = milliseconds;
}

__declspec(dllexport) size_t WINAPI TestPlugin_QueryStatusCalls() {
    std::lock_guard lock(State().mutex);
    return State().queryStatusCalls;
}

__declspec(dllexport) void WINAPI TestPlugin_SetUnloadDelay(DWORD milliseconds) {
    std::lock_guard lock(State().mutex);
    State().unloadDelay = milliseconds;
}

__declspec(dllexport) size_t WINAPI TestPlugin_CallsDuringUnload() {
    std::lock_guard lock(State().mutex);
    return State().callsDuringUnload;
}

__declspec(dllexport) size_t WINAPI TestPlugin_Escapes() {
    std::lock_guard lock(State().mutex);
    return State().escapes;
}

// Asks for the length first, then for the text. A length above capacity is returned with text
// untouched, so the caller has to compare: 12 for a capacity of 8 means that nothing was copied.
__declspec(dllexport) int64_t WINAPI
    TestPlugin_LineText(HWND main, int64_t line, wchar_t* text, size_t capacity) {
    LineTextRequest request{};
    request.flags = kLineTextFlags;
    request.line = line;
    const LRESULT length =
        SendMessageW(main, kMsgGetLineText, reinterpret_cast<WPARAM>(&request), 0);
    if (length <= 0 || static_cast<size_t>(length) > capacity) {
        return length;
    }
    request.bufferLength = static_cast<uint64_t>(length);
    return SendMessageW(main, kMsgGetLineText, reinterpret_cast<WPARAM>(&request),
                        reinterpret_cast<LPARAM>(text));
}

__declspec(dllexport) int64_t WINAPI TestPlugin_SelText(HWND main, wchar_t* text, size_t capacity) {
    const LRESULT length = SendMessageW(main, kMsgGetSelText, 0, 0);
    if (length <= 0 || static_cast<size_t>(length) > capacity) {
        return length;
    }
    // The same two steps as for a line, but the buffer length travels in wParam.
    return SendMessageW(main, kMsgGetSelText, static_cast<WPARAM>(length),
                        reinterpret_cast<LPARAM>(text));
}

__declspec(dllexport) int WINAPI TestPlugin_Accelerators(HWND dialog, ACCEL* table, int capacity) {
    const auto count = static_cast<int>(SendMessageW(dialog, kMsgGetAccelerators, 0, 0));
    if (count <= 0) {
        return count;
    }
    // Unlike the text probes, a short table is filled in part: 12 accelerators with room for 5 ask
    // for 5.
    const int wanted = std::min(count, capacity);
    return static_cast<int>(SendMessageW(dialog, kMsgGetAccelerators, static_cast<WPARAM>(wanted),
                                         reinterpret_cast<LPARAM>(table)));
}

} // extern "C"
