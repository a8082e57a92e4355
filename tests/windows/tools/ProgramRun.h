// Runs a console program of the build with a UTF-16 command line and keeps its exit code and the
// bytes it wrote to standard output and standard error (each into a file of its own, so that
// neither pipe can fill up and stall it).
#pragma once

#include "../support/ProcessStart.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {

struct ProgramResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out; // the bytes as written
    std::string err;
};

inline std::string ReadWholeFile(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

inline std::wstring Quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// Waits for a started program to end, a minute at most (a program that does not end is a failure
// of its own, and is ended), keeps its exit code and closes its handles.
inline void WaitForProgram(const PROCESS_INFORMATION& process, DWORD& exitCode) {
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end within a minute";
        TerminateProcess(process.hProcess, 0xFFFFFFFF);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The program is started with its own quoted path first on the command line, as CreateProcessW
// wants it.
inline ProgramResult RunProgram(const std::wstring& program, const std::wstring& arguments,
                                const std::wstring& scratchFolder) {
    ProgramResult result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Names of their own for every run: a file of an earlier run may not be gone yet, and another
    // test program may run programs in the same folder (the temporary one) at the same time.
    static int serial = 0;
    const std::wstring run =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    const std::wstring outPath = scratchFolder + L"\\stdout-" + run + L".bin";
    const std::wstring errPath = scratchFolder + L"\\stderr-" + run + L".bin";
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create the output files, error " << GetLastError();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const ProcessStart start = StartProcess(program, Quoted(program) + L" " + arguments,
                                            CREATE_NO_WINDOW, startup, process);
    if (start.started) {
        WaitForProgram(process, result.exitCode);
    } else {
        ADD_FAILURE() << "cannot start the program, error " << start.error;
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    DeleteFileW(outPath.c_str());
    DeleteFileW(errPath.c_str());
    return result;
}

// UTF-16 to UTF-8, for comparing what the program printed with what the test knows as UTF-16.
inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// The folder of the test program, where the build puts ivdlookup.exe and Glyphwell.dll.
inline std::wstring ProgramFolderOfTest() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L"\\/"));
    return folder;
}

// A fresh folder under the temporary folder, its name given (it may hold any character), removed
// with its files (no sub-folders) at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // Process ids come round again under Wine, and a folder that an earlier run could not
        // remove may still be there: the next free name is taken.
        static int serial = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            m_path = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) +
                     L"-" + std::to_wstring(++serial);
            if (CreateDirectoryW(m_path.c_str(), nullptr)) {
                return;
            }
        }
        ADD_FAILURE() << "cannot create the scratch folder";
    }
    ~ScratchFolder() {
        // A program copied here stays mapped a moment after it ended; a few tries remove it.
        for (int attempt = 0; attempt < 20; ++attempt) {
            WIN32_FIND_DATAW found{};
            HANDLE search = FindFirstFileW((m_path + L"\\*").c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                do {
                    DeleteFileW((m_path + L"\\" + found.cFileName).c_str());
                } while (FindNextFileW(search, &found));
                FindClose(search);
            }
            if (RemoveDirectoryW(m_path.c_str()) || GetLastError() == ERROR_PATH_NOT_FOUND) {
                return;
            }
            Sleep(50);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    [[nodiscard]] std::wstring File(const std::wstring& name) const {
        return m_path + L"\\" + name;
    }

private:
    std::wstring m_path;
};

} // namespace glyphwell::test
