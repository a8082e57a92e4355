// ivdlookup.exe: UTF-16 arguments from wmain, turned into UTF-8 for the tool; the wildcards of
// check's files, which the Windows shell leaves to the program, expanded here. Output to a console
// is written as UTF-16 with WriteConsoleW, so Japanese shows whatever the console's code page;
// output to a file or a pipe is UTF-8 bytes.
#include "portable/Utf8.h"
#include "tools/ivdlookup/IvdlookupTool.h"
#include "tools/ivdlookup/SystemFonts_win.h"
#include "tools/ivdlookup/WildcardPatterns_win.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using glyphwell::WideString;

// Picks its output path once, at construction: UTF-16 for a console, raw bytes for the rest. The
// handle stays the process's own, so nothing closes it here.
class HandleWriter {
public:
    explicit HandleWriter(DWORD which) : m_handle(::GetStdHandle(which)) {
        DWORD mode = 0;
        // GetConsoleMode succeeds only on a console handle, so its failure marks a file or a pipe.
        m_console = m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE &&
                    ::GetConsoleMode(m_handle, &mode) != 0;
    }

    // false when the text could not be written whole.
    bool Write(std::string_view text) {
        // A process may have no standard handle at all; its text is dropped and counts as written,
        // so the exit status does not suffer.
        if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE || text.empty()) {
            return true;
        }
        if (m_console) {
            const WideString wide = glyphwell::Utf8ToWide(text);
            std::size_t done = 0;
            while (done < wide.size()) {
                DWORD written = 0;
                const DWORD chunk =
                    static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
                // A call may take less than the chunk, so the loop goes on from what was written;
                // a success with nothing written ends it, as it would otherwise spin forever.
                if (!::WriteConsoleW(m_handle, wide.data() + done, chunk, &written, nullptr) ||
                    written == 0) {
                    return false;
                }
                done += written;
            }
            return true;
        }
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            // Pieces of at most 1 MiB keep the size within a DWORD, however long the text.
            const DWORD chunk =
                static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
            if (!::WriteFile(m_handle, text.data() + done, chunk, &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }

private:
    HANDLE m_handle;
    bool m_console = false;
};

// Findings are many small pieces: they are gathered and written in blocks.
class StandardStreams : public glyphwell::tools::ToolOutput {
public:
    StandardStreams() : m_out(STD_OUTPUT_HANDLE), m_err(STD_ERROR_HANDLE) {}

    // A failed write is not reported here: Flush keeps it in m_failed until the end of wmain asks.
    void Out(std::string_view text) override {
        m_pending += text;
        if (m_pending.size() >= 64 * 1024) {
            Flush();
        }
    }
    void Err(std::string_view text) override {
        // Findings gathered so far go out first, so that a message appears after the output that
        // preceded it.
        Flush();
        (void)m_err.Write(text);
    }
    bool Flush() {
        const bool written = m_out.Write(m_pending);
        m_pending.clear();
        // Failure sticks: once a block is lost, each later Flush returns false, even if its own
        // write succeeds.
        m_failed = m_failed || !written;
        return !m_failed;
    }

private:
    HandleWriter m_out;
    HandleWriter m_err;
    std::string m_pending;
    bool m_failed = false;
};

// The folder of the running executable, or an empty path when Windows cannot name it.
std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A truncated name returns the full buffer size, so only a smaller length is a whole path.
        // Otherwise the buffer doubles, from 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument(argv[i]);
        arguments.push_back(glyphwell::WideToUtf8(WideString(argument.begin(), argument.end())));
    }
    StandardStreams output;
    const glyphwell::tools::WildcardPatterns patterns;
    // Holds unless RunIvdlookup returns, so an exception exits with trouble.
    int status = glyphwell::tools::kExitTrouble;
    try {
        const glyphwell::tools::InstalledFonts installedFonts;
        status = glyphwell::tools::RunIvdlookup(arguments, ProgramFolder(), output, &patterns,
                                                &installedFonts);
    } catch (...) {
        output.Err("ivdlookup: error: internal error\n");
    }
    // The last block, under 64 KiB, is still pending here; if any output was lost, that overrides
    // the tool's own status.
    return output.Flush() ? status : glyphwell::tools::kExitTrouble;
}
