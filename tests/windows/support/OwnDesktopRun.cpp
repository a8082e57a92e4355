// own_desktop_run PROGRAM [ARG...]: runs a test program on a desktop of its own and ends with its
// exit code.
//
// Every test program of a build runs under one wineserver, and the foreground window, and with it
// the keyboard focus, belongs to a desktop: on a shared desktop a window that one program shows
// deactivates the window of another program running beside it, which then loses its focus at any
// moment. On a desktop of its own a program's windows keep the foreground and the focus it gives
// them, however many programs run at once.
#include "ProcessStart.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds a space, a tab or a
// quote, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// CTest names the program by its Unix path; Wine's drive Z: is the Unix root.
std::wstring WindowsPath(const std::wstring& path) {
    return !path.empty() && path[0] == L'/' ? L"Z:" + path : path;
}

// Wine shows a desktop as a virtual desktop (a window of the display, as the shared one is) only
// when this key gives its size; without it, the windows would go to the display's root.
class DesktopSize {
public:
    explicit DesktopSize(const std::wstring& name) : m_name(name) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        const wchar_t size[] = L"1600x1200";
        RegSetValueExW(m_key, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(size),
                       sizeof size);
    }
    ~DesktopSize() {
        if (m_key != nullptr) {
            RegDeleteValueW(m_key, m_name.c_str());
            RegCloseKey(m_key);
        }
    }
    DesktopSize(const DesktopSize&) = delete;
    DesktopSize& operator=(const DesktopSize&) = delete;

private:
    std::wstring m_name;
    HKEY m_key = nullptr;
};

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~OwnedHandle() {
        if (m_handle != nullptr) {
            CloseHandle(m_handle);
        }
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    [[nodiscard]] HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

class OwnedDesktop {
public:
    explicit OwnedDesktop(HDESK desktop) : m_desktop(desktop) {}
    ~OwnedDesktop() {
        if (m_desktop != nullptr) {
            CloseDesktop(m_desktop);
        }
    }
    OwnedDesktop(const OwnedDesktop&) = delete;
    OwnedDesktop& operator=(const OwnedDesktop&) = delete;
    [[nodiscard]] HDESK Get() const { return m_desktop; }

private:
    HDESK m_desktop;
};

// A job that ends the program when this process ends, so that a test that CTest stops for taking
// too long does not run on.
HANDLE KillOnCloseJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: own_desktop_run PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    const std::wstring program = WindowsPath(argv[1]);
    std::wstring commandLine = Quoted(program);
    for (int i = 2; i < argc; ++i) {
        commandLine += L" " + Quoted(argv[i]);
    }

    // Names come round again only after the process that held one has ended.
    std::wstring name = L"glyphwell-test-" + std::to_wstring(GetCurrentProcessId());
    DesktopSize size(name);
    // Wine gives a new process an inherited desktop handle as the desktop of all its threads; the
    // name in the startup information alone would place only its first thread there.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedDesktop desktop(CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, &inherit));
    if (desktop.Get() == nullptr) {
        std::fprintf(stderr, "own_desktop_run: cannot create a desktop, error %lu\n",
                     GetLastError());
        return 1;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = name.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const glyphwell::test::ProcessStart start =
        glyphwell::test::StartProcess(program, commandLine, CREATE_SUSPENDED, startup, process);
    if (start.internalFailures > 0) {
        std::fprintf(stderr, "own_desktop_run: %ls met error 1359 at %d start(s), started again\n",
                     program.c_str(), start.internalFailures);
    }
    if (!start.started) {
        std::fprintf(stderr, "own_desktop_run: cannot start %ls, error %lu\n", program.c_str(),
                     start.error);
        return 1;
    }
    OwnedHandle thread(process.hThread);
    OwnedHandle child(process.hProcess);
    OwnedHandle job(KillOnCloseJob());
    if (job.Get() != nullptr) {
        AssignProcessToJobObject(job.Get(), child.Get());
    }
    ResumeThread(thread.Get());
    WaitForSingleObject(child.Get(), INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.Get(), &exitCode);
    return static_cast<int>(exitCode);
}
