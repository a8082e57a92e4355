// Watches the calls into the plug-in: a thread inside one that has shown no sign of life (no
// host message, no nested call, no processor time used) for the time-out is hung: a slow
// computation, such as reading every font's tables, is not. The report names the call and holds
// the stack of every thread; onHang gets it, or without one the process ends with exit code 4
// after writing it to stderr, so that a hang fails the run instead of holding it.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace devhost {

class CallWatchdog {
public:
    using HangHandler = std::function<void(const std::wstring& report)>;
    CallWatchdog(DWORD timeoutMs, HangHandler onHang);
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // The calling thread enters or leaves a call into the plug-in; what names it in a report.
    void Enter(const wchar_t* what);
    void Leave();
    // The calling thread, inside a call, did something (answered a host message).
    void Touch();
    size_t Hangs() const { return m_hangs.load(); }

private:
    struct Call {
        int depth = 0;
        ULONGLONG since = 0;
        std::wstring what;
        bool reported = false;
        HANDLE thread = nullptr; // for its processor time
        ULONGLONG cpu = 0;
    };
    static ULONGLONG ProcessorTime(HANDLE thread);
    void Watch();
    void Report(DWORD threadId, const Call& call, ULONGLONG now);

    DWORD m_timeoutMs;
    HangHandler m_onHang;
    std::atomic<size_t> m_hangs{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::map<DWORD, Call> m_calls; // by thread
    std::thread m_thread;
};

} // namespace devhost
