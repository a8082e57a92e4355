/*
 * Keeps one record for each thread that is inside a call, and lets a background thread judge about
 * every 100 ms whether it still makes progress. Enter, Leave and Touch run on the calling threads
 * and renew the record's time stamp; Watch renews it too when the thread's processor time has
 * moved. Once the stamp is too old, Watch hands a copy of the record to Report. They share m_calls
 * under m_mutex, which Watch lets go while Report runs.
 */
#include "devhost/CallWatchdog.h"

#include "devhost/ThreadStacks.h"

#include <cstdio>
#include <vector>

namespace devhost {

CallWatchdog::CallWatchdog(DWORD timeoutMs, HangHandler onHang)
    : m_timeoutMs(timeoutMs), m_onHang(std::move(onHang)), m_thread([this] { Watch(); }) {}

CallWatchdog::~CallWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CallWatchdog::Enter(const wchar_t* what) {
    std::lock_guard lock(m_mutex);
    Call& call = m_calls[GetCurrentThreadId()];
    // Only the outermost Enter sets the name and opens the thread handle; a nested one just
    // deepens the count, so a report names the outer call.
    if (call.depth++ == 0) {
        call.what = what;
        call.thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
        call.cpu = ProcessorTime(call.thread);
    }
    call.since = GetTickCount64();
}

void CallWatchdog::Leave() {
    std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(GetCurrentThreadId());
    if (it == m_calls.end()) {
        return;
    }
    if (--it->second.depth <= 0) {
        if (it->second.thread != nullptr) {
            CloseHandle(it->second.thread);
        }
        m_calls.erase(it);
        return;
    }
    it->second.since = GetTickCount64();
}

void CallWatchdog::Touch() {
    std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(GetCurrentThreadId());
    if (it != m_calls.end()) {
        it->second.since = GetTickCount64();
    }
}

void CallWatchdog::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        const ULONGLONG now = GetTickCount64();
        for (auto& [threadId, call] : m_calls) {
            const ULONGLONG cpu = ProcessorTime(call.thread);
            if (cpu != call.cpu) {
                call.cpu = cpu;
                call.since = now;
            }
            // With a time-out of 5000, a stamp of 1000 and idle processor time, the first look at
            // 6000 or later reports.
            if (!call.reported && now - call.since >= m_timeoutMs) {
                // Set before the lock is dropped and gone only with the record, so one outermost
                // call is reported at most once.
                call.reported = true;
                const Call copy = call;
                const DWORD id = threadId;
                // The report suspends the other threads; one of them may wait for this lock.
                lock.unlock();
                Report(id, copy, now);
                lock.lock();
                break; // the map may have changed meanwhile
            }
        }
    }
}

ULONGLONG CallWatchdog::ProcessorTime(HANDLE thread) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (thread == nullptr || !GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        // A handle that could not be opened gives zero here and in Enter, so that thread is judged
        // by its time stamp alone.
        return 0;
    }
    const auto ticks = [](const FILETIME& time) {
        return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    return ticks(kernel) + ticks(user);
}

void CallWatchdog::Report(DWORD threadId, const Call& call, ULONGLONG now) {
    ++m_hangs;
    std::wstring report = L"devhost: hung: " + call.what + L" on thread " +
                          std::to_wstring(threadId) + L" has shown no progress for " +
                          std::to_wstring(now - call.since) + L" ms; the threads:\n";
    report += DescribeAllThreadStacks();
    std::fwprintf(stderr, L"%ls", report.c_str());
    std::fflush(stderr);
    if (m_onHang) {
        m_onHang(report);
        return;
    }
    TerminateProcess(GetCurrentProcess(), 4);
}

} // namespace devhost
