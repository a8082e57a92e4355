/*
 * Times the messages that reach chosen windows by subclassing them and stamping each message
 * before and after the rest of the window's procedure chain handles it. The constructor subclasses
 * the windows it is given, and a CBT hook adds those of the listed classes as the thread creates
 * them. The hook finds its recording through a thread-local pointer, the subclass procedure
 * through its reference data. Stop fixes the end time and detaches both.
 */
#include "bench/windows/support/MessageTimeline.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace glyphwell::bench {
namespace {

constexpr UINT_PTR kSubclassId = 0x544C; // "TL"

// The recording of this thread, for the CBT hook, which gets no context of its own.
thread_local MessageTimeline* t_recording = nullptr;

} // namespace

MessageTimeline::MessageTimeline(std::vector<HWND> windows, std::vector<std::wstring> classes)
    : m_classes(std::move(classes)) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Milliseconds per tick: a frequency of 10,000,000 gives 0.0001.
    m_tickMs = 1000.0 / static_cast<double>(frequency.QuadPart);
    m_messages.reserve(4096);
    QueryPerformanceCounter(&m_start);
    for (HWND window : windows) {
        Subclass(window);
    }
    if (t_recording == nullptr) {
        t_recording = this;
        m_cbt = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
    }
}

MessageTimeline::~MessageTimeline() {
    Stop();
}

double MessageTimeline::Now() const noexcept {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - m_start.QuadPart) * m_tickMs;
}

double MessageTimeline::Stop() noexcept {
    // A later call, such as the destructor's after an explicit Stop, returns the first end time.
    if (m_stopped >= 0) {
        return m_stopped;
    }
    m_stopped = Now();
    if (m_cbt != nullptr) {
        UnhookWindowsHookEx(m_cbt);
        m_cbt = nullptr;
    }
    if (t_recording == this) {
        t_recording = nullptr;
    }
    for (HWND window : m_watched) {
        if (IsWindow(window) != FALSE) {
            RemoveWindowSubclass(window, Watch, kSubclassId);
        }
    }
    m_watched.clear();
    return m_stopped;
}

void MessageTimeline::Subclass(HWND window) {
    if (window != nullptr &&
        SetWindowSubclass(window, Watch, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        m_watched.push_back(window);
    }
}

LRESULT CALLBACK MessageTimeline::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    MessageTimeline* self = t_recording;
    if (code == HCBT_CREATEWND && self != nullptr && self->m_stopped < 0) {
        // The new window has its class by now but has not yet received WM_NCCREATE, so its
        // creation messages are recorded too.
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::find(self->m_classes.begin(), self->m_classes.end(), name) !=
            self->m_classes.end()) {
            self->Subclass(window);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MessageTimeline::Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR reference) {
    auto* self = reinterpret_cast<MessageTimeline*>(reference);
    if (message == WM_NCDESTROY) {
        // The handle is about to die, so it leaves m_watched here and Stop has nothing to undo for
        // it.
        RemoveWindowSubclass(window, Watch, kSubclassId);
        self->m_watched.erase(std::remove(self->m_watched.begin(), self->m_watched.end(), window),
                              self->m_watched.end());
        return DefSubclassProc(window, message, wParam, lParam);
    }
    if (self->m_stopped >= 0) {
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // An index, not a reference: messages nested in DefSubclassProc append to the vector and may
    // reallocate it.
    const std::size_t index = self->m_messages.size();
    try {
        self->m_messages.push_back(TimedMessage{window, message, wParam, lParam, self->Now(), -1});
    } catch (...) {
        // With no memory for a record, the message is still delivered, just not recorded.
        return DefSubclassProc(window, message, wParam, lParam);
    }
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // A Stop during the handling leaves returned at -1.
    if (self->m_stopped < 0) {
        self->m_messages[index].returned = self->Now();
    }
    return result;
}

} // namespace glyphwell::bench
