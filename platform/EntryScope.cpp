#include "platform/EntryScope.h"

#include <atomic>

namespace glyphwell::platform {
namespace {

// Entries running now, on every thread; and how many of them are this thread's.
std::atomic<long> g_entries{0};
thread_local long t_entries = 0;

} // namespace

EntryScope::EntryScope() noexcept {
    ++t_entries;
    g_entries.fetch_add(1);
}

EntryScope::~EntryScope() {
    g_entries.fetch_sub(1);
    --t_entries;
}

bool WaitForOtherThreadsToLeave(DWORD boundMs) {
    const ULONGLONG deadline = GetTickCount64() + boundMs;
    while (g_entries.load() > t_entries) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        // Only sent messages are answered here: nothing posted is dispatched.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return true;
}

} // namespace glyphwell::platform
