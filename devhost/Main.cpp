// GlyphwellDevHost.exe: the development host as a program for people.
//   GlyphwellDevHost.exe [--plugin X.dll] [--open FILE] [--open-bar] [--screenshot OUT.png]
//                        [--describe] [--log] [--threads] [--version N] [--store-root KEY]
//                        [--setting NAME=VALUE]... [--size WIDTHxHEIGHT] [--view-font FACE]
//                        [--exit-without-unload] [FILE]
#include "devhost/HostTestApi.h"
#include "devhost/HostProtocol.h"
#include "devhost/LogSequence.h"
#include "devhost/PictureDescription.h"
#include "devhost/Screenshot.h"

#include <shellapi.h>

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes one line to standard error as UTF-8 and falls back to a message box when that is
// impossible. A windowed program started without a console or redirection often has no standard
// error, and the message would otherwise be lost.
void Report(const std::wstring& line) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE when
    // the call fails, so both are ruled out before writing.
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return;
    }
    // The box shows the line without the newline that was added for the stream, and it blocks
    // until someone dismisses it.
    MessageBoxW(nullptr, line.c_str(), L"Glyphwell development host", MB_ICONERROR | MB_OK);
}

// Standard output, UTF-8: what the picture shows, for a script to print.
void Say(const std::wstring& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    // Unlike Report, there is no message box here: without a standard output the text is simply
    // dropped. No newline is added either.
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

// Reverses devhost::Narrow, so that the UTF-8 text from devhost::Describe can go through Report,
// which takes wide text. Empty input measures as 0 and gives an empty string.
std::wstring Widen(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Everything the command line can set. Parse fills it, writing host-wide choices straight into
// options; Run then adds options.interactive itself and reads the rest.
struct Arguments {
    std::wstring plugin;
    std::wstring file;
    std::wstring screenshot;
    // The plug-in's properties dialog (PlugInProc 0x901) saved into this PNG, then cancelled.
    std::wstring propertiesScreenshot;
    bool openBar = false;
    bool log = false;
    bool describe = false; // with --screenshot: what the picture shows, on standard output
    // Once the window is up (and the bar open): the process ends without event 0x800.
    bool exitWithoutUnload = false;
    SIZE size{}; // of the main window; 0 × 0: the host's own
    // Stored under the plug-in's subkey before it loads: all digits as a DWORD, else as text.
    std::vector<std::pair<std::wstring, std::wstring>> settings;
    devhost::HostOptions options;
};

// Decides how a --setting value is stored. "12" counts as a number, while "-5", "0x10" and an
// empty value do not and are stored as text.
bool IsDecimal(const std::wstring& text) {
    if (text.empty()) {
        return false;
    }
    for (const wchar_t c : text) {
        if (std::iswdigit(c) == 0) {
            return false;
        }
    }
    return true;
}

// The subkey that the plug-in stores under: its file name up to the first ".".
std::wstring PluginSubkey(const std::wstring& dllPath) {
    // For "C:\x\Foo.Bar.dll" the part after the last slash is "Foo.Bar.dll", and cutting at its
    // first dot leaves "Foo". Without a slash the whole path is the name; without a dot nothing is
    // cut, because substr accepts npos as a length.
    const size_t slash = dllPath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? dllPath : dllPath.substr(slash + 1);
    return name.substr(0, name.find(L'.'));
}

// Reads the arguments from left to right and stops at the first bad one, returning false with the
// reason in *error. Index 0 is the program's own name, so the loop starts at 1.
bool Parse(int count, wchar_t** values, Arguments* arguments, std::wstring* error) {
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = values[i];
        // Takes the argument after the option as its value. The loop index is captured by
        // reference, so advancing it here keeps the loop from reading the value again as an
        // option. The value is not inspected: whatever follows is taken, even if it begins with
        // "--".
        const auto next = [&](std::wstring* target) {
            if (i + 1 >= count) {
                *error = argument + L" needs a value";
                return false;
            }
            *target = values[++i];
            return true;
        };
        std::wstring number;
        if (argument == L"--plugin") {
            if (!next(&arguments->plugin)) {
                return false;
            }
        } else if (argument == L"--open") {
            if (!next(&arguments->file)) {
                return false;
            }
        } else if (argument == L"--screenshot") {
            if (!next(&arguments->screenshot)) {
                return false;
            }
        } else if (argument == L"--screenshot-properties") {
            if (!next(&arguments->propertiesScreenshot)) {
                return false;
            }
        } else if (argument == L"--open-bar") {
            arguments->openBar = true;
        } else if (argument == L"--exit-without-unload") {
            arguments->exitWithoutUnload = true;
        } else if (argument == L"--log") {
            arguments->log = true;
        } else if (argument == L"--describe") {
            arguments->describe = true;
        } else if (argument == L"--threads") {
            arguments->options.threadPerWindow = true;
        } else if (argument == L"--version") {
            if (!next(&number)) {
                return false;
            }
            arguments->options.version =
                static_cast<UINT>(std::wcstoul(number.c_str(), nullptr, 10));
        } else if (argument == L"--size") {
            if (!next(&number)) {
                return false;
            }
            wchar_t* rest = nullptr;
            // For "800x600" the first wcstol reads 800 and leaves rest at the "x", and the second
            // reads 600 from behind it. For "800" alone there is no "x", so the height becomes 0
            // and the check below rejects it.
            arguments->size.cx = static_cast<LONG>(std::wcstol(number.c_str(), &rest, 10));
            arguments->size.cy = rest != nullptr && *rest == L'x'
                                     ? static_cast<LONG>(std::wcstol(rest + 1, nullptr, 10))
                                     : 0;
            if (arguments->size.cx <= 0 || arguments->size.cy <= 0) {
                *error = L"--size needs WIDTHxHEIGHT, not " + number;
                return false;
            }
        } else if (argument == L"--view-font") {
            if (!next(&arguments->options.viewFont)) {
                return false;
            }
            // A LOGFONT face name has room for LF_FACESIZE characters including its terminator,
            // which leaves 31 for the name itself.
            if (arguments->options.viewFont.empty() ||
                arguments->options.viewFont.size() >= LF_FACESIZE) {
                *error = L"--view-font needs a face name of 1 to 31 characters";
                return false;
            }
        } else if (argument == L"--store-root") {
            if (!next(&arguments->options.storeRoot)) {
                return false;
            }
        } else if (argument == L"--setting") {
            std::wstring setting;
            if (!next(&setting)) {
                return false;
            }
            // Only the first "=" separates, so "A=b=c" sets A to "b=c". An empty name is refused,
            // but "A=" is accepted and stores empty text.
            const size_t equals = setting.find(L'=');
            if (equals == std::wstring::npos || equals == 0) {
                *error = L"--setting needs NAME=VALUE, not " + setting;
                return false;
            }
            arguments->settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        } else if (argument.rfind(L"--", 0) == 0) {
            *error = L"unknown option " + argument;
            return false;
        } else {
            // An argument without a leading "--" is the file to open. It shares its field with
            // --open, so whichever comes last on the command line wins.
            arguments->file = argument;
        }
    }
    return true;
}

// Every host message and event, in order of arrival within each list.
void PrintLog(const devhost::Host& host) {
    for (const devhost::LoggedEvent& event : host.Events()) {
        Report(L"event " + Widen(devhost::Describe(event)));
    }
    for (const devhost::LoggedMessage& message : host.Messages()) {
        Report(L"message " + Widen(devhost::Describe(message)));
    }
}

// Runs the plug-in's properties dialog; the modal answerer's thread saves the dialog's picture
// once it has painted, then cancels it. Its caption is the plug-in's display name (string 112)
// followed by "のプロパティ".
int ScreenshotProperties(devhost::Host& host, HWND main, const std::wstring& path) {
    // Lets messages already queued be handled before the modal dialog takes over this thread.
    host.Pump();
    const std::wstring caption = host.PluginText(112) + L"のプロパティ";
    devhost::ModalAnswerer answerer;
    bool saved = false;
    // Set in advance to cover the case where the answerer never sees a dialog with this caption:
    // the callback then does not run, and this text is what gets reported.
    std::wstring error = L"the properties dialog did not appear";
    answerer.Handle(caption, [&](HWND dialog) {
        // Waits a fixed 700 ms so that the dialog can paint before its picture is taken.
        Sleep(700);
        saved = devhost::SaveWindowPng(dialog, path, &error);
        // Imitates a click on Cancel, with the button's identifier and handle. It is posted rather
        // than sent, so the answerer's thread does not wait for the dialog to finish closing.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    });
    // Runs the dialog modally, so the answerer has to be registered beforehand; saved and error
    // are read only after this returns.
    host.PlugInProc(main, 0x901, 0, 0);
    if (!saved) {
        Report(L"GlyphwellDevHost: " + error);
        return 4;
    }
    return 0;
}

// Carries out one session in a fixed order: parse, settings, plug-in, window, file, bar, then a
// picture or the message loop. The exit status is 2 for bad arguments or a plug-in or file that
// cannot be loaded, 3 when there is no main window, 4 when a picture could not be saved, and
// otherwise 0 or the status of the message loop.
int Run(int count, wchar_t** values) {
    Arguments arguments;
    std::wstring error;
    if (!Parse(count, values, &arguments, &error)) {
        Report(L"GlyphwellDevHost: " + error);
        Report(L"usage: GlyphwellDevHost [--plugin X.dll] [--open FILE] [--open-bar] "
               L"[--screenshot OUT.png] [--screenshot-properties OUT.png] [--describe] [--log] "
               L"[--threads] [--version N] "
               L"[--store-root KEY] [--setting NAME=VALUE]... [--size WIDTHxHEIGHT] "
               L"[--view-font FACE] [--exit-without-unload] [FILE]");
        return 2;
    }
    // Asking for either picture makes the session non-interactive. This must be settled before the
    // host is constructed, since the options are passed to its constructor.
    arguments.options.interactive =
        arguments.screenshot.empty() && arguments.propertiesScreenshot.empty();
    devhost::Host host(arguments.options);
    for (const auto& [name, value] : arguments.settings) {
        constexpr DWORD pluginKey = 0x7FFFFF30;
        const std::wstring subkey = PluginSubkey(arguments.plugin);
        // wcstoul stops at the largest 32-bit value, so "4294967296" is stored as 4294967295.
        if (IsDecimal(value)) {
            host.StoreWriteDword(pluginKey, subkey, name,
                                 static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10)));
        } else {
            host.StoreWriteString(pluginKey, subkey, name, value);
        }
    }
    if (!arguments.plugin.empty() && !host.LoadPlugin(arguments.plugin, &error)) {
        Report(L"GlyphwellDevHost: " + error);
        return 2;
    }
    HWND main = host.CreateMainWindow();
    if (main == nullptr) {
        Report(L"GlyphwellDevHost: cannot create the main window (is there a display?)");
        return 3;
    }
    // Testing the width is enough: Parse refuses a size unless both parts are positive, and
    // without --size both stay 0.
    if (arguments.size.cx > 0) {
        SetWindowPos(main, nullptr, 0, 0, arguments.size.cx, arguments.size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!arguments.file.empty() && !host.OpenFile(main, arguments.file, &error)) {
        Report(L"GlyphwellDevHost: " + error);
        return 2;
    }
    if (arguments.openBar && host.PluginLoaded()) {
        BOOL checked = FALSE;
        // The command is sent only when the plug-in does not already report itself as checked, so
        // a bar that is open by then does not receive a second command.
        if (!host.QueryStatus(main, &checked) || !checked) {
            host.OnCommand(main);
        }
    }
    if (arguments.exitWithoutUnload) {
        // Handles what opening the window and the bar has queued before the process is ended.
        host.Pump();
        host.ExitWithoutUnload(0);
    }
    // This branch returns, so when both picture options are given only the properties dialog is
    // saved.
    if (!arguments.propertiesScreenshot.empty()) {
        return ScreenshotProperties(host, main, arguments.propertiesScreenshot);
    }
    if (arguments.screenshot.empty()) {
        const int status = host.RunMessageLoop();
        if (arguments.log) {
            PrintLog(host);
        }
        return status;
    }
    // Let every window paint before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of pumping with 50 ms pauses give the windows at least half a second, and
        // messages queued by one round's painting are handled in the next.
        host.Pump();
        Sleep(50);
    }
    const bool saved = host.Screenshot(main, arguments.screenshot, &error);
    // The description goes out only when the picture was saved, so a script does not get text for
    // a picture that does not exist.
    if (saved && arguments.describe) {
        Say(devhost::DescribePicture(host, main));
    }
    // Printed before the save result is checked, so the log is available after a failed picture
    // too.
    if (arguments.log) {
        PrintLog(host);
    }
    if (!saved) {
        Report(L"GlyphwellDevHost: " + error);
        return 4;
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    // The string passed to wWinMain leaves out the program name, while the full command line
    // includes it, as Parse expects at index 0.
    wchar_t** values = CommandLineToArgvW(GetCommandLineW(), &count);
    const int status = values != nullptr ? Run(count, values) : 2;
    // The array and its strings are one block, released by a single call. Run is finished by then
    // and has copied the values it needed; LocalFree accepts null.
    LocalFree(values);
    return status;
}
