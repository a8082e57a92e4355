// What opening the panel costs the person who asks for it: the plug-in's command on a window whose
// caret is at 葛, in a freshly loaded DLL, so that the sequence file is read, the image font's
// 'cmap' table is read and the first list is drawn. Against it, the least any opening must do:
// the sequence file's load, and the system's and the host's share, which is measured by creating
// the bar's own dialog (template 124 of the same DLL) with a dialog procedure that does nothing
// and having the same host dock it, on the same window just before. Each figure is the median of
// several runs.
#include "database/IvdSequenceTable.h"
#include "devhost/HostTestApi.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 7;

// A path of the build as Wine sees it.
std::wstring WinePath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c != '\0'; ++c) {
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return path;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double Milliseconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The host's own share: docking a bare window as a bar, which makes the host lay out its main
// window and text view anew, as it does for the plug-in's dialog.
double DockBareWindow(devhost::Host& host, HWND main) {
    struct {
        uint64_t size = 40;
        HWND container = nullptr;
        HWND dialog = nullptr;
        const wchar_t* title = L"bare";
        int32_t side = 2;
        uint32_t zero = 0;
    } info;
    info.dialog = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 100, main, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    LRESULT id = 0;
    const double elapsed =
        Milliseconds([&] { id = SendMessageW(main, 0x0849, 0, reinterpret_cast<LPARAM>(&info)); });
    SendMessageW(main, 0x084A, static_cast<WPARAM>(id), 0);
    DestroyWindow(info.dialog);
    host.Pump();
    return elapsed;
}

INT_PTR CALLBACK EmptyDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The system's and the host's share of an opening: dialog 124 of the plug-in's module created
// with an empty procedure, docked by the host and shown, as the bar's opening does with it.
double CreateAndDockEmptyDialog(devhost::Host& host, HWND main, HMODULE plugin) {
    struct {
        uint64_t size = 40;
        HWND container = nullptr;
        HWND dialog = nullptr;
        const wchar_t* title = L"empty";
        int32_t side = 2;
        uint32_t zero = 0;
    } info;
    LRESULT id = 0;
    const double elapsed = Milliseconds([&] {
        info.dialog = CreateDialogParamW(plugin, MAKEINTRESOURCEW(124), main, EmptyDialogProc, 0);
        id = SendMessageW(main, 0x0849, 0, reinterpret_cast<LPARAM>(&info));
        ShowWindow(info.dialog, SW_SHOW);
    });
    SendMessageW(main, 0x084A, static_cast<WPARAM>(id), 0);
    DestroyWindow(info.dialog);
    host.Pump();
    return info.dialog != nullptr && id != 0 ? elapsed : -1;
}

// One fresh host and DLL; the time of the command that opens the panel, or a negative value when
// the panel did not open. docking: the host's share with a bare window, dialog: the system's and
// the host's share with the empty dialog, both measured on the same window first.
double OpenBarOnce(const std::wstring& plugin, const std::wstring& sequences, size_t* items,
                   double* docking, double* dialog) {
    devhost::HostOptions options;
    options.storeRoot = devhost::Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    devhost::Host host(options);
    constexpr DWORD pluginKey = 0x7FFFFF30;
    host.StoreWriteString(pluginKey, L"Glyphwell", L"SequencesFilePath", sequences);
    host.StoreWriteDword(pluginKey, L"Glyphwell", L"ImageFontMode", 2);
    host.StoreWriteString(pluginKey, L"Glyphwell", L"ImageFontFaceName", L"IPAmjMincho");
    if (!host.LoadPlugin(plugin)) {
        return -1;
    }
    HWND main = host.CreateMainWindow();
    host.SetText(main, L"\u845B\u98FE\u533A");
    host.Pump();
    *docking = DockBareWindow(host, main);
    const std::wstring moduleName = plugin.substr(plugin.find_last_of(L'\\') + 1);
    *dialog = CreateAndDockEmptyDialog(host, main, GetModuleHandleW(moduleName.c_str()));
    if (*dialog < 0) {
        return -1;
    }
    const double elapsed = Milliseconds([&] { host.OnCommand(main); });
    BOOL open = FALSE;
    if (host.QueryStatus(main, &open) == FALSE || open == FALSE) {
        return -1;
    }
    const auto bars = host.Bars(main);
    *items = static_cast<size_t>(
        SendMessageW(GetDlgItem(bars.front().dialog, 1029), 0x1004 /* LVM_GETITEMCOUNT */, 0, 0));
    return elapsed;
}

} // namespace

int main() {
    const std::wstring sequences = WinePath(GLYPHWELL_SHARED_DIR "/data/IVD_Sequences.txt");
    if (GetFileAttributesW(sequences.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("skipped: no sequence file at %s\n",
                    GLYPHWELL_SHARED_DIR "/data/IVD_Sequences.txt");
        return 0;
    }
    const std::wstring plugin = WinePath(GLYPHWELL_PLUGIN_DLL);

    std::vector<double> loads;
    size_t records = 0;
    for (int i = 0; i < Runs; ++i) {
        glyphwell::IvdSequenceTable table;
        loads.push_back(Milliseconds([&] {
            glyphwell::ExclusiveLockGuard guard(table.Lock());
            table.Load(sequences);
        }));
        records = table.AllRecords().size();
    }

    std::vector<double> opens;
    std::vector<double> dockings;
    std::vector<double> dialogs;
    size_t items = 0;
    for (int i = 0; i < Runs; ++i) {
        double docking = 0;
        double dialog = 0;
        const double elapsed = OpenBarOnce(plugin, sequences, &items, &docking, &dialog);
        dockings.push_back(docking);
        dialogs.push_back(dialog);
        if (elapsed < 0) {
            std::printf("the panel did not open\n");
            return 1;
        }
        opens.push_back(elapsed);
    }

    const double load = Median(loads);
    const double open = Median(opens);
    const double dialog = Median(dialogs);
    std::printf("sequence file load: %.2f ms (%zu records, median of %d)\n", load, records, Runs);
    std::printf("bar open on U+845B: %.2f ms (%zu items, median of %d)\n", open, items, Runs);
    std::printf("dialog 124 created with an empty procedure, docked and shown: %.2f ms\n", dialog);
    std::printf("  of which the development host docking a bare window alone: %.2f ms\n",
                Median(dockings));
    std::printf("  against the file load alone: %.2f\n", open / load);
    std::printf("bar open / (dialog creation + file load): %.2f\n", open / (dialog + load));
    return 0;
}
