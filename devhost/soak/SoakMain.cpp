// The soak run: hours of a person's use in minutes. Two main windows, each on its own thread,
// each with the plug-in's panel open, driven from a seeded random stream: caret moves and
// selections over lines of real ideographs, checks in the panel in all three target modes,
// typing and deleting, the host's font and configuration commands, toggles of the panel, the
// properties dialog confirmed with changed settings and sequence files (valid, another valid one,
// broken, vanished, locked), windows opened and closed, and host messages that fail on purpose.
// Every document is compared with the run's model after every operation; the watchdog turns a
// call that hangs into a report and a failed run; the process's resources are sampled every
// second. After the first minute, what is live (GDI and user objects, handles, the heaps' live
// blocks) must stay flat between samples taken in the same state (two windows with their panels
// open, the same settings), and the committed private memory within a bound.
//
//   GlyphwellSoak.exe --plugin DLL --sequences FILE --other FILE --broken FILE
//                     [--seconds N] [--seed N] [--no-plugin]
//
// --no-plugin is the control run: the same driver, host and windows without loading the plug-in
// (the panel's operations then find no panel), so that what grows there is the host's or Wine's.
#include "devhost/HostProtocol.h"
#include "devhost/HostTestApi.h"
#include "devhost/soak/SoakText.h"

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace devhost::soak {
namespace {

constexpr DWORD kHangTimeoutMs = 5000;
// How much the heaps' live blocks may grow after the first minute, between samples in the same
// state: what the documents, lists and the host's state of the moment differ by.
constexpr double kLiveHeapAllowanceKb = 1024;
constexpr int kListId = 1029;
const std::wstring kPropertiesCaption = L"Glyphwellのプロパティ";
const std::wstring kDisplayName = L"Glyphwell";
constexpr int kSideCombo = 1020;
constexpr int kTargetCombo = 1021;
constexpr int kArrangeCombo = 1022;
constexpr int kSizeEdit = 1024;
constexpr int kGlyphCheck = 1026;
constexpr int kPathEdit = 1027;

struct Arguments {
    std::wstring plugin;
    std::wstring sequences; // a valid sequence file (the soak's copy)
    std::wstring other;     // another valid one
    std::wstring broken;    // one with an error
    unsigned seconds = 180;
    unsigned seed = 20261218;
    bool withPlugin = true;
};

bool ParseArguments(int argc, wchar_t** argv, Arguments* arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (name == L"--no-plugin") {
            arguments->withPlugin = false;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const std::wstring value = argv[++i];
        if (name == L"--plugin") {
            arguments->plugin = value;
        } else if (name == L"--sequences") {
            arguments->sequences = value;
        } else if (name == L"--other") {
            arguments->other = value;
        } else if (name == L"--broken") {
            arguments->broken = value;
        } else if (name == L"--seconds") {
            arguments->seconds = static_cast<unsigned>(std::wcstoul(value.c_str(), nullptr, 10));
        } else if (name == L"--seed") {
            arguments->seed = static_cast<unsigned>(std::wcstoul(value.c_str(), nullptr, 10));
        } else {
            return false;
        }
    }
    return !arguments->plugin.empty() && !arguments->sequences.empty() &&
           !arguments->other.empty() && !arguments->broken.empty();
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        if (c < 0x80) {
            narrow.push_back(static_cast<char>(c));
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<%04X>", static_cast<unsigned>(c));
            narrow += code;
        }
    }
    return narrow;
}

// The bases of the sequence file, each with its selectors, for the documents' text.
void ReadBases(const std::wstring& path, std::vector<char32_t>* bases,
               std::vector<std::u32string>* selectors) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    std::map<char32_t, std::set<char32_t>> found;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        char* rest = nullptr;
        const unsigned long base = std::strtoul(line.c_str(), &rest, 16);
        const unsigned long selector = std::strtoul(rest, nullptr, 16);
        if (base != 0 && selector >= 0xE0100 && selector <= 0xE01EF) {
            found[static_cast<char32_t>(base)].insert(static_cast<char32_t>(selector));
        }
    }
    // Every 97th base, for variety over the whole file, supplementary ones among them.
    size_t index = 0;
    for (const auto& [base, ofBase] : found) {
        if (index++ % 97 == 0) {
            bases->push_back(base);
            selectors->emplace_back(ofBase.begin(), ofBase.end());
        }
    }
}

void PrintSample(const char* when, const ResourceSample& sample) {
    std::printf("soak: %-14s GDI %5lu  user %5lu  handles %5lu  private %8zu KB\n", when,
                static_cast<unsigned long>(sample.gdiObjects),
                static_cast<unsigned long>(sample.userObjects),
                static_cast<unsigned long>(sample.handles), sample.privateBytes / 1024);
}

// What the process holds in the state every sample is taken in (Soak::Settled).
struct Snapshot {
    ResourceSample resources;
    MemoryCensus memory;
    size_t panels = 0; // windows with their panel open
};

void PrintMemory(const char* when, const MemoryCensus& census) {
    std::printf("soak: memory %-12s heaps: live %zu KB in %zu blocks, free %zu KB in %zu blocks "
                "(largest %zu KB); committed:",
                when, census.heapLiveBytes / 1024, census.heapLiveBlocks,
                census.heapFreeBytes / 1024, census.heapFreeBlocks, census.heapLargestFree / 1024);
    for (size_t kind = 0; kind < MemoryCensus::kKinds; ++kind) {
        std::printf("%s %s %zu KB", kind == 0 ? "" : ",",
                    MemoryCensus::KindName(static_cast<MemoryCensus::Kind>(kind)),
                    census.committed[kind] / 1024);
    }
    std::printf("\n");
}

// The allocations whose committed bytes grew most from one census to the next.
void PrintGrowth(const MemoryCensus& from, const MemoryCensus& to) {
    std::map<const void*, SIZE_T> before;
    for (const MemoryCensus::Allocation& allocation : from.allocations) {
        before[allocation.base] = allocation.committedBytes;
    }
    std::vector<std::pair<long long, const MemoryCensus::Allocation*>> grown;
    for (const MemoryCensus::Allocation& allocation : to.allocations) {
        const auto it = before.find(allocation.base);
        const long long was = it == before.end() ? 0 : static_cast<long long>(it->second);
        const long long growth = static_cast<long long>(allocation.committedBytes) - was;
        if (growth > 0) {
            grown.emplace_back(growth, &allocation);
        }
    }
    std::sort(grown.begin(), grown.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < grown.size() && i < 8; ++i) {
        std::printf("soak:   grew by %lld KB to %zu KB at %p (%s)\n", grown[i].first / 1024,
                    grown[i].second->committedBytes / 1024, grown[i].second->base,
                    MemoryCensus::KindName(grown[i].second->kind));
    }
}

// The settings that the next properties dialog gets, chosen by the driver so that the run
// replays from its seed.
struct DialogPlan {
    int side = 2;
    int mode = 0;
    int arrange = 0;
    int size = 48;
    bool glyphsFirst = true;
    std::wstring path;
};

class Soak {
public:
    explicit Soak(const Arguments& arguments) : m_arguments(arguments), m_random(arguments.seed) {}

    int Run();

private:
    struct Window {
        HWND main = nullptr;
        std::wstring model;
    };

    // Operations.
    void MoveCaret(Window& window);
    void Select(Window& window);
    void CheckItem(Window& window, bool insertionFails);
    void Type(Window& window);
    void Delete(Window& window);
    void HostCommand(Window& window);
    void TogglePanel(Window& window);
    void Properties(Window& window, int fileFault);
    void OpenOrCloseWindow();
    void InjectedFault(Window& window);

    void OpenWindow();
    void ReferenceSettings();
    Snapshot Settled();
    void EnsurePanel(Window& window);
    HWND List(HWND main);
    bool ClickCheckBox(HWND main, HWND list, int item);
    void Compare(Window& window, const char* what);
    int Mode();

    unsigned Next(unsigned below) { return static_cast<unsigned>(m_random() % below); }

    const Arguments& m_arguments;
    std::mt19937 m_random;
    std::unique_ptr<Host> m_host;
    std::vector<Window> m_windows;
    size_t m_operations = 0;
    size_t m_windowsOpened = 0;
    size_t m_lost = 0;
    size_t m_insertions = 0;
    size_t m_staleChecks = 0;
    size_t m_violationsSeen = 0;
    std::vector<char32_t> m_bases;
    std::vector<std::u32string> m_selectors;
    std::shared_ptr<DialogPlan> m_plan = std::make_shared<DialogPlan>();
    std::wstring m_currentFile;
    std::string m_context; // what the next Compare reports with a loss
};

int Soak::Mode() {
    DWORD mode = 0;
    m_host->StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", &mode);
    return static_cast<int>(mode);
}

// Up to five code points on each side of where the texts first differ.
std::string Around(const std::wstring& text, size_t at) {
    const size_t begin = at > 10 ? at - 10 : 0;
    return Narrow(text.substr(begin, 20));
}

void Soak::Compare(Window& window, const char* what) {
    const std::wstring text = m_host->Text(window.main);
    if (text != window.model) {
        ++m_lost;
        size_t at = 0;
        while (at < text.size() && at < window.model.size() && text[at] == window.model[at]) {
            ++at;
        }
        if (m_lost <= 20) {
            std::printf("soak: lost at operation %zu (%s%s): expected ...%s..., the document "
                        "holds ...%s...\n",
                        m_operations, what, m_context.c_str(), Around(window.model, at).c_str(),
                        Around(text, at).c_str());
        }
        window.model = text;
    }
    m_context.clear();
}

void Soak::OpenWindow() {
    Window window;
    window.main = m_host->CreateMainWindow();
    if (window.main == nullptr) {
        return;
    }
    ++m_windowsOpened;
    window.model = MakeDocument(m_random, m_bases, m_selectors, 6);
    m_host->SetText(window.main, window.model);
    m_host->Pump();
    m_windows.push_back(window);
    EnsurePanel(m_windows.back());
}

HWND Soak::List(HWND main) {
    const std::vector<BarInfo> bars = m_host->Bars(main);
    return bars.empty() ? nullptr : GetDlgItem(bars.front().dialog, kListId);
}

void Soak::EnsurePanel(Window& window) {
    BOOL checked = FALSE;
    m_host->QueryStatus(window.main, &checked);
    if (!checked) {
        m_host->OnCommand(window.main);
        m_host->Pump();
    }
}

void Soak::MoveCaret(Window& window) {
    const std::vector<size_t> boundaries = Boundaries(window.model);
    const TextPosition at =
        PositionOf(window.model, boundaries[Next(static_cast<unsigned>(boundaries.size()))]);
    m_host->SetCaret(window.main, at.line, at.column);
}

void Soak::Select(Window& window) {
    const std::vector<size_t> boundaries = Boundaries(window.model);
    const size_t first = Next(static_cast<unsigned>(boundaries.size()));
    size_t last = first;
    if (Next(4) != 0) {
        // One character with its selector, as a person selects a target.
        const TextRange range = DeletionAfter(window.model, boundaries[first]);
        const auto it = std::find(boundaries.begin(), boundaries.end(), range.end);
        last = static_cast<size_t>(it - boundaries.begin());
    } else {
        // Any run of characters, but never a base without the selector after it: a person
        // selects a sequence whole.
        last = std::min(boundaries.size() - 1, first + Next(8));
        size_t units = 0;
        while (last + 1 < boundaries.size() &&
               IsIvsSelector(CodePointAt(window.model, boundaries[last], &units))) {
            ++last;
        }
    }
    const TextPosition anchor = PositionOf(window.model, boundaries[first]);
    const TextPosition caret =
        PositionOf(window.model, boundaries[std::min(last, boundaries.size() - 1)]);
    if (Next(2) == 0) {
        m_host->SetSelection(window.main, anchor.line, anchor.column, caret.line, caret.column);
    } else {
        m_host->SetSelection(window.main, caret.line, caret.column, anchor.line, anchor.column);
    }
}

bool Soak::ClickCheckBox(HWND main, HWND list, int item) {
    bool clicked = false;
    m_host->RunOnWindowThread(main, [list, item, &clicked] {
        SetFocus(list);
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&bounds));
        for (LONG y = bounds.top; y < bounds.bottom && !clicked; y += 2) {
            for (LONG x = bounds.left - 20; x < bounds.right && !clicked; x += 2) {
                LVHITTESTINFO hit{};
                hit.pt = POINT{x, y};
                if (SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == item &&
                    (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
                    const LPARAM point = MAKELPARAM(x, y);
                    PostMessageW(list, WM_LBUTTONUP, 0, point);
                    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
                    clicked = true;
                }
            }
        }
    });
    m_host->Pump();
    return clicked;
}

void Soak::CheckItem(Window& window, bool insertionFails) {
    EnsurePanel(window);
    HWND list = List(window.main);
    if (list == nullptr) {
        return;
    }
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (count <= 0) {
        return;
    }
    int64_t anchorLine = 0;
    int64_t anchorColumn = 0;
    int64_t caretLine = 0;
    int64_t caretColumn = 0;
    m_host->Selection(window.main, &anchorLine, &anchorColumn, &caretLine, &caretColumn);
    const size_t anchor = OffsetOf(window.model, {anchorLine, anchorColumn});
    const size_t caret = OffsetOf(window.model, {caretLine, caretColumn});
    Target target;
    if (!TargetOf(window.model, Mode(), anchor, caret, &target)) {
        return;
    }
    const int item = static_cast<int>(Next(static_cast<unsigned>(count)));
    LVITEMW read{};
    read.mask = LVIF_PARAM;
    read.iItem = item;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    const auto selector = static_cast<char32_t>(read.lParam);
    // The base the list is about, from its first item's label "U+845B".
    wchar_t label[64] = {};
    LVITEMW text{};
    text.iSubItem = 0;
    text.pszText = label;
    text.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&text));
    const auto listBase =
        static_cast<char32_t>(label[0] == L'U' ? std::wcstoul(label + 2, nullptr, 16) : 0);
    const bool stale = listBase != target.base;
    if (insertionFails) {
        m_host->InjectFault(HostFault::InsertText);
    }
    if (!ClickCheckBox(window.main, list, item)) {
        m_host->ClearFaults();
        return;
    }
    ++m_insertions;
    char context[160];
    std::snprintf(context, sizeof context,
                  "; mode %d, target U+%04X U+%04X at %zu..%zu, anchor %zu, caret %zu, item %d "
                  "U+%04X",
                  Mode(), static_cast<unsigned>(target.base),
                  static_cast<unsigned>(target.selector), target.range.begin, target.range.end,
                  anchor, caret, item, static_cast<unsigned>(selector));
    m_context = context;
    // A failed insertion must leave the document as it was; a check of the item already
    // checked changes nothing.
    // A list of another character than the target writes nothing.
    if (!insertionFails && !stale && selector != target.selector) {
        window.model = Replaced(window.model, target, selector);
    }
    m_staleChecks += stale ? 1 : 0;
    m_host->ClearFaults();
    Compare(window, insertionFails ? "a check whose insertion failed" : "a check in the panel");
}

void Soak::Type(Window& window) {
    static const char32_t typed[] = {U'a', U'葛', U'辻', U'\n', U'の', 0x20B9F};
    std::wstring text;
    AppendCodePoint(typed[Next(std::size(typed))], text);
    size_t begin = 0;
    size_t end = 0;
    int64_t al = 0, ac = 0, cl = 0, cc = 0;
    m_host->Selection(window.main, &al, &ac, &cl, &cc);
    begin = OffsetOf(window.model, {al, ac});
    end = OffsetOf(window.model, {cl, cc});
    if (begin > end) {
        std::swap(begin, end);
    }
    HWND view = m_host->ViewOf(window.main);
    m_host->RunOnWindowThread(window.main, [view, &text] {
        for (const wchar_t unit : text) {
            SendMessageW(view, WM_CHAR, unit == L'\n' ? L'\r' : unit, 1);
        }
    });
    m_host->Pump();
    window.model = Typed(window.model, begin, end, text);
    Compare(window, "typing");
}

void Soak::Delete(Window& window) {
    const bool after = Next(2) == 0;
    int64_t al = 0, ac = 0, cl = 0, cc = 0;
    m_host->Selection(window.main, &al, &ac, &cl, &cc);
    size_t begin = OffsetOf(window.model, {al, ac});
    size_t end = OffsetOf(window.model, {cl, cc});
    if (begin > end) {
        std::swap(begin, end);
    }
    HWND view = m_host->ViewOf(window.main);
    m_host->RunOnWindowThread(window.main, [view, after] {
        if (after) {
            SendMessageW(view, WM_KEYDOWN, VK_DELETE, 1);
        } else {
            SendMessageW(view, WM_CHAR, L'\b', 1);
        }
    });
    m_host->Pump();
    window.model = Deleted(window.model, begin, end, after);
    Compare(window, after ? "Delete" : "Backspace");
}

void Soak::HostCommand(Window& window) {
    switch (Next(4)) {
    case 0:
        m_host->RunHostCommand(window.main, kCmdFontSlotFirst + Next(21));
        break;
    case 1:
        m_host->RunHostCommand(window.main, kCmdConfigFirst + Next(4));
        break;
    case 2:
        m_host->SendEvent(window.main, kEventFontChanged);
        break;
    default:
        m_host->SendEvent(window.main, kEventConfigChanged);
        break;
    }
    m_host->Pump();
    Compare(window, "a host command");
}

void Soak::TogglePanel(Window& window) {
    m_host->OnCommand(window.main);
    m_host->Pump();
    if (Next(4) != 0) {
        m_host->OnCommand(window.main);
        m_host->Pump();
    }
}

// fileFault: 0 none, 1 the file vanishes before the load, 2 it is locked.
void Soak::Properties(Window& window, int fileFault) {
    DialogPlan plan;
    plan.side = static_cast<int>(Next(4));
    plan.mode = static_cast<int>(Next(3));
    plan.arrange = static_cast<int>(Next(2));
    plan.size = 24 + static_cast<int>(Next(64));
    plan.glyphsFirst = Next(2) == 0;
    const unsigned file = Next(8);
    plan.path = file < 5   ? m_arguments.sequences
                : file < 7 ? m_arguments.other
                           : m_arguments.broken;
    if (fileFault != 0) {
        // A file other than the loaded one, so that OK loads it.
        plan.path =
            m_currentFile == m_arguments.sequences ? m_arguments.other : m_arguments.sequences;
    }
    *m_plan = plan;
    {
        std::unique_ptr<FileFault> fault;
        if (fileFault != 0) {
            fault = std::make_unique<FileFault>(plan.path, fileFault == 1 ? FileFault::Kind::Vanish
                                                                          : FileFault::Kind::Lock);
        }
        m_host->PlugInProc(window.main, kProcShowProperties, 0, 0);
        m_host->Pump();
    }
    m_currentFile = plan.path;
    for (Window& each : m_windows) {
        Compare(each, "the properties dialog");
        // A failed load rebuilds no list: the host's next caret notice brings each in line with
        // the target mode (or empties it, as the table is empty).
        m_host->SendEvent(each.main, kEventCaretMoved);
    }
}

// The settings of every sample: the defaults with the valid sequence file. After a broken or
// vanished one no panel opens, and a sample without panels is no match for one with them.
void Soak::ReferenceSettings() {
    *m_plan = DialogPlan{};
    m_plan->path = m_arguments.sequences;
    m_host->PlugInProc(m_windows.front().main, kProcShowProperties, 0, 0);
    m_host->Pump();
    m_currentFile = m_plan->path;
    for (Window& each : m_windows) {
        Compare(each, "the properties dialog");
        m_host->SendEvent(each.main, kEventCaretMoved);
    }
}

// What the process holds with the same things open each time: two windows, each with its
// panel, the same settings, posted work done.
Snapshot Soak::Settled() {
    while (m_windows.size() > 2) {
        m_host->DestroyMainWindow(m_windows.back().main);
        m_windows.pop_back();
    }
    while (m_windows.size() < 2) {
        OpenWindow();
    }
    ReferenceSettings();
    for (Window& window : m_windows) {
        EnsurePanel(window);
    }
    m_host->Pump();
    Sleep(200);
    m_host->Pump();
    Snapshot snapshot;
    for (const Window& window : m_windows) {
        snapshot.panels += List(window.main) != nullptr ? 1u : 0u;
    }
    snapshot.resources = SampleResources();
    snapshot.memory = TakeMemoryCensus();
    return snapshot;
}

void Soak::OpenOrCloseWindow() {
    if (m_windows.size() > 2 || (m_windows.size() == 2 && Next(2) == 0)) {
        if (m_windows.size() <= 2) {
            OpenWindow();
            return;
        }
        const size_t which = Next(static_cast<unsigned>(m_windows.size()));
        m_host->DestroyMainWindow(m_windows[which].main);
        m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(which));
        m_host->Pump();
        return;
    }
    OpenWindow();
}

void Soak::InjectedFault(Window& window) {
    const unsigned kind = Next(7);
    switch (kind) {
    case 0: // the refresh cannot read the line: the list empties, nothing else
        m_host->InjectFault(HostFault::LineText);
        MoveCaret(window);
        break;
    case 1:
        CheckItem(window, true);
        break;
    case 2: // the refresh cannot ask the caret
        m_host->InjectFault(HostFault::Caret);
        MoveCaret(window);
        break;
    case 3:
    case 4:
    case 5:
        // The settings in memory may then differ from the store's; a dialog without faults
        // brings both in line again.
        if (kind == 5) {
            m_host->SetStoreRefusesWrites(true);
        } else {
            m_host->InjectFault(kind == 3 ? HostFault::SettingsRead : HostFault::SettingsWrite);
        }
        Properties(window, 0);
        m_host->SetStoreRefusesWrites(false);
        m_host->ClearFaults();
        Properties(window, 0);
        break;
    default:
        m_host->InjectFault(HostFault::OpenCustomBar);
        TogglePanel(window);
        break;
    }
    m_host->ClearFaults();
    m_host->Pump();
    // The plug-in keeps working: the next caret move brings the panel up to date.
    MoveCaret(window);
    Compare(window, "an injected fault");
}

int Soak::Run() {
    std::printf("soak: seed %u, %u s (replay with --seed %u)\n", m_arguments.seed,
                m_arguments.seconds, m_arguments.seed);
    std::fflush(stdout);
    ReadBases(m_arguments.sequences, &m_bases, &m_selectors);
    if (m_bases.empty()) {
        std::printf("soak: no bases read from the sequence file\n");
        return 2;
    }
    HostOptions options;
    options.threadPerWindow = true;
    options.storeRoot = Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    options.hangTimeoutMs = kHangTimeoutMs;
    options.onHang = [this](const std::wstring&) {
        std::printf("soak: %zu operations, %zu windows, %zu lost, ? leaked, 1 hung\n", m_operations,
                    m_windowsOpened, m_lost);
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 4);
    };
    m_host = std::make_unique<Host>(options);
    m_host->StoreWriteString(kPluginSettingsKey, L"Glyphwell", L"SequencesFilePath",
                             m_arguments.sequences);
    m_host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"ImageFontMode", 2);
    m_host->StoreWriteString(kPluginSettingsKey, L"Glyphwell", L"ImageFontFaceName",
                             L"IPAmjMincho");
    m_currentFile = m_arguments.sequences;

    ModalAnswerer answerer;
    const std::shared_ptr<DialogPlan> plan = m_plan;
    answerer.Handle(kPropertiesCaption, [plan](HWND dialog) {
        const DialogPlan chosen = *plan;
        const auto select = [dialog](int id, int index) {
            SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        };
        select(kSideCombo, chosen.side);
        select(kTargetCombo, chosen.mode);
        select(kArrangeCombo, chosen.arrange);
        SetDlgItemTextW(dialog, kSizeEdit, std::to_wstring(chosen.size).c_str());
        SendDlgItemMessageW(dialog, kGlyphCheck, BM_SETCHECK,
                            chosen.glyphsFirst ? BST_CHECKED : BST_UNCHECKED, 0);
        SetDlgItemTextW(dialog, kPathEdit, chosen.path.c_str());
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    });
    // The sequence file's warnings (a broken, vanished or locked file).
    answerer.Answer(kDisplayName, L"", IDOK);

    std::wstring error;
    if (!m_arguments.withPlugin) {
        std::printf("soak: control run, the plug-in not loaded\n");
    } else if (!m_host->LoadPlugin(m_arguments.plugin, &error)) {
        std::printf("soak: %s\n", Narrow(error).c_str());
        return 2;
    }
    OpenWindow();
    OpenWindow();

    const ResourceMonitor monitor(1000);
    const Snapshot first = Settled();
    Snapshot minute;
    bool minuteTaken = false;
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG deadline = start + 1000ULL * m_arguments.seconds;
    ULONGLONG nextReport = start + 60000;
    while (GetTickCount64() < deadline) {
        if (m_windows.size() < 2) {
            OpenWindow();
        }
        Window& window = m_windows[Next(static_cast<unsigned>(m_windows.size()))];
        const unsigned pick = Next(100);
        if (pick < 22) {
            MoveCaret(window);
        } else if (pick < 34) {
            Select(window);
        } else if (pick < 58) {
            CheckItem(window, false);
        } else if (pick < 66) {
            Type(window);
        } else if (pick < 73) {
            Delete(window);
        } else if (pick < 80) {
            HostCommand(window);
        } else if (pick < 84) {
            TogglePanel(window);
        } else if (pick < 88) {
            Properties(window, 0);
        } else if (pick < 89) {
            Properties(window, 1 + static_cast<int>(Next(2)));
        } else if (pick < 91) {
            OpenOrCloseWindow();
        } else {
            InjectedFault(window);
        }
        ++m_operations;
        const std::vector<std::wstring> violations = m_host->DocumentViolations();
        for (size_t i = m_violationsSeen; i < violations.size(); ++i) {
            std::printf("soak: the document model at operation %zu (pick %u): %s\n", m_operations,
                        pick, Narrow(violations[i]).c_str());
        }
        m_violationsSeen = violations.size();
        // The host logs every message for the tests and the answerer every modal with its
        // buttons; nothing here reads them, and kept for the whole run they would be most of
        // what the process's live heap grows by.
        m_host->ClearLog();
        answerer.ClearSeen();
        if (!minuteTaken && GetTickCount64() >= start + 60000) {
            minute = Settled();
            minuteTaken = true;
        }
        if (GetTickCount64() >= nextReport) {
            const ResourceSample now = SampleResources();
            const MemoryCensus memory = TakeMemoryCensus();
            std::printf("soak: %llu s, %zu operations, %zu checks in the panel, %zu lost; "
                        "handles %lu, private %zu KB, heaps live %zu KB, free %zu KB\n",
                        (GetTickCount64() - start) / 1000, m_operations, m_insertions, m_lost,
                        static_cast<unsigned long>(now.handles), now.privateBytes / 1024,
                        memory.heapLiveBytes / 1024, memory.heapFreeBytes / 1024);
            std::fflush(stdout);
            nextReport += 60000;
        }
    }
    const size_t violations = m_host->DocumentViolations().size();

    const Snapshot last = Settled();
    if (!minuteTaken) {
        minute = last;
    }
    const std::vector<ResourceSample> samples = monitor.Samples();
    ResourceSample peak{};
    for (const ResourceSample& sample : samples) {
        peak.gdiObjects = std::max(peak.gdiObjects, sample.gdiObjects);
        peak.userObjects = std::max(peak.userObjects, sample.userObjects);
        peak.handles = std::max(peak.handles, sample.handles);
        peak.privateBytes = std::max(peak.privateBytes, sample.privateBytes);
    }
    std::printf("soak: %zu checks in the panel (%zu on a list of another character), %zu edits "
                "checked by the document model, %zu resource samples, one a second\n",
                m_insertions, m_staleChecks, m_host->EditedCalls(), samples.size());
    PrintSample("at start", first.resources);
    PrintSample("after 1 min", minute.resources);
    PrintSample("at the end", last.resources);
    PrintSample("highest", peak);
    PrintMemory("at start", first.memory);
    PrintMemory("after 1 min", minute.memory);
    PrintMemory("at the end", last.memory);
    // Flat after the first minute: what the caches, fonts and image lists took by then stays.
    // What is live (objects, handles, the heaps' live blocks) is compared only between samples
    // with the same windows and panels open; the committed memory, which also holds the heaps'
    // free space and the stacks of the threads that run, must stay within a bound too.
    size_t leaked = 0;
    const auto grew = [&leaked](const char* what, double from, double to, double allowed) {
        if (to > from + allowed) {
            std::printf("soak: leaked: %s grew from %.0f to %.0f after the first minute\n", what,
                        from, to);
            ++leaked;
        }
    };
    const size_t panels = m_arguments.withPlugin ? m_windows.size() : 0;
    if (minute.panels != panels || last.panels != panels) {
        std::printf("soak: leaked: not measured, the samples found %zu and %zu of %zu panels "
                    "open\n",
                    minute.panels, last.panels, panels);
        ++leaked;
    } else {
        const ResourceSample& from = minute.resources;
        const ResourceSample& to = last.resources;
        grew("GDI objects", from.gdiObjects, to.gdiObjects, 16);
        grew("user objects", from.userObjects, to.userObjects, 16);
        grew("handles", from.handles, to.handles, 32);
        grew("live heap blocks (KB)", static_cast<double>(minute.memory.heapLiveBytes / 1024),
             static_cast<double>(last.memory.heapLiveBytes / 1024), kLiveHeapAllowanceKb);
    }
    const size_t leakedBefore = leaked;
    grew("private memory (KB)", static_cast<double>(minute.resources.privateBytes / 1024),
         static_cast<double>(last.resources.privateBytes / 1024), 16384);
    if (leaked != leakedBefore) {
        PrintGrowth(minute.memory, last.memory);
    }
    const size_t hung = m_host->Hangs();
    m_windows.clear();
    m_host.reset();
    std::printf("soak: %zu operations, %zu windows, %zu lost, %zu leaked, %zu hung\n", m_operations,
                m_windowsOpened, m_lost + violations, leaked, hung);
    std::fflush(stdout);
    return m_lost + violations + leaked + hung == 0 ? 0 : 1;
}

} // namespace
} // namespace devhost::soak

int wmain(int argc, wchar_t** argv) {
    devhost::soak::Arguments arguments;
    if (!devhost::soak::ParseArguments(argc, argv, &arguments)) {
        std::fprintf(stderr, "usage: GlyphwellSoak.exe --plugin DLL --sequences FILE --other FILE "
                             "--broken FILE [--seconds N] [--seed N] [--no-plugin]\n");
        return 2;
    }
    devhost::soak::Soak soak(arguments);
    return soak.Run();
}
