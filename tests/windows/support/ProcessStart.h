// CreateProcessW for the test launchers, with the one failure that is tried again: error 1359
// (ERROR_INTERNAL_ERROR). Wine gives it when the new process ends before it has reported its
// start-up done, before a single instruction of the program ran, so a new start is as good as the
// first; on a busy machine about one start in a hundred of a test's program met it. Every other
// error is the caller's to report.
#pragma once

#include <windows.h>

#include <string>

namespace glyphwell::test {

struct ProcessStart {
    bool started = false;
    DWORD error = 0;          // of the last attempt, when none started
    int internalFailures = 0; // starts that met error 1359 and were tried again
};

inline ProcessStart StartProcess(const std::wstring& program, std::wstring commandLine, DWORD flags,
                                 STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    constexpr int Attempts = 5;
    ProcessStart start;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        // CreateProcessW may write into the command line: each attempt gets it afresh.
        std::wstring line = commandLine;
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                           nullptr, &startup, &process)) {
            start.started = true;
            return start;
        }
        start.error = GetLastError();
        if (start.error != ERROR_INTERNAL_ERROR) {
            return start;
        }
        ++start.internalFailures;
        Sleep(static_cast<DWORD>(100 * attempt));
    }
    return start;
}

} // namespace glyphwell::test
