#include "devhost/ThreadStacks.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

namespace devhost {
namespace {

constexpr int kMaxFrames = 40;

std::wstring ModuleRelative(DWORD64 address) {
    HMODULE module = nullptr;
    wchar_t text[MAX_PATH + 40];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(address), &module) &&
        module != nullptr) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        const wchar_t* name = wcsrchr(path, L'\\');
        swprintf(text, std::size(text), L"%ls+0x%llx", name != nullptr ? name + 1 : path,
                 static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
    } else {
        swprintf(text, std::size(text), L"0x%llx", static_cast<unsigned long long>(address));
    }
    return text;
}

// Return addresses, kept without allocating: the suspended thread may hold the heap's lock.
struct Frames {
    DWORD64 address[kMaxFrames];
    int count = 0;
};

// Unwinds from the thread's context with the functions' unwind tables; a frame without one is
// taken as a leaf, whose return address is at the stack pointer.
void WalkStack(CONTEXT context, Frames& frames) {
    while (frames.count < kMaxFrames && context.Rip != 0) {
        frames.address[frames.count++] = context.Rip;
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function == nullptr) {
            if (context.Rsp == 0 || IsBadReadPtr(reinterpret_cast<void*>(context.Rsp), 8)) {
                break;
            }
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                         &handlerData, &establisher, nullptr);
    }
}

std::wstring DescribeThread(DWORD threadId) {
    std::wstring text = L"  thread " + std::to_wstring(threadId) + L":\n";
    HANDLE thread = OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (thread == nullptr) {
        return text + L"    (not opened)\n";
    }
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
        CloseHandle(thread);
        return text + L"    (not suspended)\n";
    }
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    const bool read = GetThreadContext(thread, &context) != 0;
    // The walk runs while the thread is suspended, so that its stack holds still; module names
    // are looked up only after it runs again, as that takes the loader's lock, which the
    // suspended thread may hold.
    Frames frames;
    if (read) {
        WalkStack(context, frames);
    }
    ResumeThread(thread);
    CloseHandle(thread);
    if (!read) {
        return text + L"    (no context)\n";
    }
    for (int i = 0; i < frames.count; ++i) {
        text += L"    #" + std::to_wstring(i) + L" " + ModuleRelative(frames.address[i]) + L"\n";
    }
    return text;
}

} // namespace

std::wstring DescribeAllThreadStacks() {
    std::wstring report;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return L"  (no thread list)\n";
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentThreadId();
    // The caller's own stack, as far as it can be captured from here.
    void* own[kMaxFrames] = {};
    const USHORT ownCount = RtlCaptureStackBackTrace(0, kMaxFrames, own, nullptr);
    report += L"  thread " + std::to_wstring(self) + L" (reporting):\n";
    for (USHORT i = 0; i < ownCount; ++i) {
        report += L"    #" + std::to_wstring(i) + L" " +
                  ModuleRelative(reinterpret_cast<DWORD64>(own[i])) + L"\n";
    }
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != self) {
            report += DescribeThread(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return report;
}

} // namespace devhost
