// What opening the panel costs the person who asks for it: the plug-in's command on a window whose
// caret is at 葛, in a freshly loaded DLL, so that the sequence file is read, the image font's
// 'cmap' table is read and the first list is drawn. Against it, the least any opening must do:
// the sequence file's load, and the system's and the host's share, which is measured by creating
// the bar's own dialog (template 124 of the same DLL) with a dialog procedure that does nothing
// and having the same host dock it, on the same window just before; a second limit beside it
// adds the list's column and check boxes, which every opening must set up. Each figure is the
// median of several runs. A breakdown follows from further runs: the time up to each landmark
// message of the opening, from a timeline of the messages sent on the thread, less the hooks' own
// cost.
#include "bench/windows/support/BenchClock.h"
#include "bench/windows/support/EmptyDialog.h"
#include "bench/windows/support/MessageTimeline.h"
#include "bench/windows/support/WinePaths.h"
#include "custombar/BarDialogParts.h"
#include "database/IvdSequenceTable.h"
#include "devhost/HostTestApi.h"
#include "host/HostMessages.h"
#include "resources/ResourceIds.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using glyphwell::bench::Median;
using glyphwell::bench::MessageTimeline;
using glyphwell::bench::Milliseconds;
using glyphwell::bench::TimedMessage;
using glyphwell::bench::WinePath;

constexpr int Runs = 7;
constexpr int BreakdownRuns = 5;

// The host's own share: docking a bare window as a bar, which makes the host lay out its main
// window and text view anew, as it does for the plug-in's dialog.
double DockBareWindow(devhost::Host& host, HWND main) {
    glyphwell::CustomBarOpenInfo info;
    info.title = L"bare";
    info.side = 2;
    info.dialog = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 100, main, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    LRESULT id = 0;
    const double elapsed = Milliseconds([&] {
        id = SendMessageW(main, glyphwell::HOSTMSG_OPEN_CUSTOM_BAR, 0,
                          reinterpret_cast<LPARAM>(&info));
    });
    SendMessageW(main, glyphwell::HOSTMSG_CLOSE_CUSTOM_BAR, static_cast<WPARAM>(id), 0);
    DestroyWindow(info.dialog);
    host.Pump();
    return elapsed;
}

// The system's and the host's share of an opening: dialog 124 of the plug-in's module created
// with an empty procedure, docked by the host and shown, as the bar's opening does with it. With
// listSetUp, the list is also given its column and check boxes before the docking.
double CreateAndDockEmptyDialog(devhost::Host& host, HWND main, HMODULE plugin,
                                bool listSetUp = false) {
    glyphwell::CustomBarOpenInfo info;
    info.title = L"empty";
    info.side = 2;
    LRESULT id = 0;
    const double elapsed = Milliseconds([&] {
        info.dialog = glyphwell::bench::CreateEmptyDialog(plugin, IDD_CUSTOM_BAR, main);
        if (listSetUp && info.dialog != nullptr) {
            // As every opening sets it up: under Wine the column makes the list create its header
            // window, and the check boxes make it draw its state images.
            glyphwell::PrepareVariantList(GetDlgItem(info.dialog, IDC_VARIANT_LIST));
        }
        id = SendMessageW(main, glyphwell::HOSTMSG_OPEN_CUSTOM_BAR, 0,
                          reinterpret_cast<LPARAM>(&info));
        ShowWindow(info.dialog, SW_SHOW);
    });
    SendMessageW(main, glyphwell::HOSTMSG_CLOSE_CUSTOM_BAR, static_cast<WPARAM>(id), 0);
    DestroyWindow(info.dialog);
    host.Pump();
    return info.dialog != nullptr && id != 0 ? elapsed : -1;
}

// One step of the opening: the time from the landmark before up to this one.
struct Step {
    const char* upTo;
    double ms;
};

// The steps of an opening recorded in timeline, which ended at end. A landmark the opening did not
// reach is left out.
std::vector<Step> StepsOfOpening(const MessageTimeline& timeline, double end, HWND main,
                                 HWND dialog, HWND list) {
    const std::vector<TimedMessage>& messages = timeline.Messages();
    const auto first = [&](size_t from, HWND window, UINT message, auto&& more) {
        return timeline.Find(from, [&](const TimedMessage& m) {
            return m.window == window && m.message == message && more(m);
        });
    };
    const auto any = [](const TimedMessage&) { return true; };
    struct Landmark {
        const char* upTo;
        double at;
    };
    std::vector<Landmark> landmarks;
    const auto add = [&](const char* upTo, double at) {
        if (at >= 0) {
            landmarks.push_back({upTo, at});
        }
    };
    const auto sentOf = [&](size_t i) { return i < messages.size() ? messages[i].sent : -1.0; };
    const auto returnedOf = [&](size_t i) {
        return i < messages.size() ? messages[i].returned : -1.0;
    };
    // Each landmark is named by itself; what lies between two depends on the order the opening
    // reaches them in, which the printout shows.
    const size_t init = first(0, dialog, WM_INITDIALOG, any);
    add("WM_INITDIALOG sent (dialog 124 and its controls created)", sentOf(init));
    add("WM_INITDIALOG returned", returnedOf(init));
    // After it, the opening reads the sequence file and prepares the image font's coverage, with
    // no message sent, before the first list.
    const size_t version = first(init, main, glyphwell::HOSTMSG_GET_VERSION, any);
    add("the requirements checked (HOSTMSG_GET_VERSION returned)", returnedOf(version));
    const size_t pause =
        first(init, list, WM_SETREDRAW, [](const TimedMessage& m) { return m.wParam == FALSE; });
    add("the list's painting paused (WM_SETREDRAW FALSE sent)", sentOf(pause));
    const size_t attach =
        first(init, list, LVM_SETIMAGELIST, [](const TimedMessage& m) { return m.lParam != 0; });
    if (attach < messages.size()) {
        // The images are drawn with no message sent: from the last return of a message before the
        // image list is attached.
        double drawing = returnedOf(init);
        for (size_t i = init; i < attach; ++i) {
            if (messages[i].returned >= 0 && messages[i].returned <= messages[attach].sent) {
                drawing = std::max(drawing, messages[i].returned);
            }
        }
        add("the images begun (the last message before them returned)", drawing);
        add("the images drawn (LVM_SETIMAGELIST sent)", sentOf(attach));
        add("the image list attached (LVM_SETIMAGELIST returned)", returnedOf(attach));
    }
    const auto insertion = [](const TimedMessage& m) { return m.message == LVM_INSERTITEMW; };
    const size_t firstItem = timeline.Find(
        init, [&](const TimedMessage& m) { return m.window == list && insertion(m); });
    size_t lastItem = messages.size();
    for (size_t i = firstItem; i < messages.size(); ++i) {
        if (messages[i].window == list && insertion(messages[i])) {
            lastItem = i;
        }
    }
    add("the first item inserting (LVM_INSERTITEMW sent)", sentOf(firstItem));
    add("the last item inserted (LVM_INSERTITEMW returned)", returnedOf(lastItem));
    const size_t resume =
        first(pause, list, WM_SETREDRAW, [](const TimedMessage& m) { return m.wParam != FALSE; });
    add("the list's painting resumed, the list laid out (WM_SETREDRAW TRUE returned)",
        returnedOf(resume));
    const size_t dock = first(init, main, glyphwell::HOSTMSG_OPEN_CUSTOM_BAR, any);
    add("docking asked", sentOf(dock));
    add("docked (the host's layout of its window)", returnedOf(dock));
    add("the command returned (the bar shown, the hook installed)", end);
    std::sort(landmarks.begin(), landmarks.end(),
              [](const Landmark& a, const Landmark& b) { return a.at < b.at; });
    std::vector<Step> steps;
    double from = 0;
    for (const Landmark& landmark : landmarks) {
        steps.push_back({landmark.upTo, landmark.at - from});
        from = landmark.at;
    }
    return steps;
}

// One fresh host and DLL; the time of the command that opens the panel, or a negative value when
// the panel did not open. docking: the host's share with a bare window, dialog: the system's and
// the host's share with the empty dialog, listDialog: the same with the list set up as every
// opening sets it up, all measured on the same window first. With steps, the opening is recorded
// and broken down into them.
double OpenBarOnce(const std::wstring& plugin, const std::wstring& sequences, size_t* items,
                   double* docking, double* dialog, double* listDialog,
                   std::vector<Step>* steps = nullptr) {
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
    const HMODULE module = GetModuleHandleW(moduleName.c_str());
    *dialog = CreateAndDockEmptyDialog(host, main, module);
    *listDialog = CreateAndDockEmptyDialog(host, main, module, true);
    if (*dialog < 0 || *listDialog < 0) {
        return -1;
    }
    double elapsed = 0;
    std::optional<MessageTimeline> timeline;
    if (steps != nullptr) {
        // The main window, the bar's dialog and its list view.
        timeline.emplace(std::vector<HWND>{main},
                         std::vector<std::wstring>{L"#32770", L"SysListView32"});
        host.OnCommand(main);
        elapsed = timeline->Stop();
    } else {
        elapsed = Milliseconds([&] { host.OnCommand(main); });
    }
    BOOL open = FALSE;
    if (host.QueryStatus(main, &open) == FALSE || open == FALSE) {
        return -1;
    }
    const auto bars = host.Bars(main);
    HWND list = GetDlgItem(bars.front().dialog, IDC_VARIANT_LIST);
    *items = static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (steps != nullptr) {
        *steps = StepsOfOpening(*timeline, elapsed, main, bars.front().dialog, list);
    }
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
    std::vector<double> listDialogs;
    size_t items = 0;
    for (int i = 0; i < Runs; ++i) {
        double docking = 0;
        double dialog = 0;
        double listDialog = 0;
        const double elapsed =
            OpenBarOnce(plugin, sequences, &items, &docking, &dialog, &listDialog);
        dockings.push_back(docking);
        dialogs.push_back(dialog);
        listDialogs.push_back(listDialog);
        if (elapsed < 0) {
            std::printf("the panel did not open\n");
            return 1;
        }
        opens.push_back(elapsed);
    }

    // The steps by their landmark, in the order of the first breakdown run.
    std::vector<const char*> order;
    std::map<std::string, std::vector<double>> stepTimes;
    std::vector<double> recordedOpens;
    for (int i = 0; i < BreakdownRuns; ++i) {
        double docking = 0;
        double dialog = 0;
        double listDialog = 0;
        std::vector<Step> steps;
        const double elapsed =
            OpenBarOnce(plugin, sequences, &items, &docking, &dialog, &listDialog, &steps);
        if (elapsed < 0) {
            std::printf("the panel did not open\n");
            return 1;
        }
        recordedOpens.push_back(elapsed);
        for (const Step& step : steps) {
            if (stepTimes.find(step.upTo) == stepTimes.end()) {
                order.push_back(step.upTo);
            }
            stepTimes[step.upTo].push_back(step.ms);
        }
    }

    const double load = Median(loads);
    const double open = Median(opens);
    const double dialog = Median(dialogs);
    std::printf("sequence file load: %.2f ms (%zu records, median of %d)\n", load, records, Runs);
    std::printf("bar open on U+845B: %.2f ms (%zu items, median of %d)\n", open, items, Runs);
    std::printf("dialog 124 created with an empty procedure, docked and shown: %.2f ms\n", dialog);
    std::printf("  of which the development host docking a bare window alone: %.2f ms\n",
                Median(dockings));
    const double listDialog = Median(listDialogs);
    std::printf("the same with the list's column and check boxes set up: %.2f ms\n", listDialog);
    std::printf(
        "the opening step by step, the time until each landmark (median of %d recorded openings of "
        "%.2f ms):\n",
        BreakdownRuns, Median(recordedOpens));
    double stepSum = 0;
    for (const char* upTo : order) {
        const double ms = Median(stepTimes[upTo]);
        stepSum += ms;
        std::printf("  %6.2f ms  until %s\n", ms, upTo);
    }
    std::printf("  %6.2f ms  in all\n", stepSum);
    std::printf("  against the file load alone: %.2f\n", open / load);
    std::printf("bar open / (dialog creation with the list's set-up + file load): %.2f\n",
                open / (listDialog + load));
    std::printf("bar open / (dialog creation + file load): %.2f\n", open / (dialog + load));
    return 0;
}
