/*
 * Builds the surroundings of a variant list refresh: the sequence table loaded from the shared
 * data, a development host with its main window, and a plain popup holding a list view in place of
 * the bar. Start has to succeed before a document is set, since it creates the host. The settings
 * are global to the process, so UseSettings needs no fixture and stays in force until the next
 * call.
 */
#include "bench/windows/support/VariantBench.h"

#include "database/IvdSequenceTable.h"
#include "host/SettingsStore.h"
#include "variants/FontCoverage.h"

#include <commctrl.h>

#include <cstdio>

namespace glyphwell::bench {

std::wstring SharedFile(const char* relative) {
    return WinePath(std::string(GLYPHWELL_SHARED_DIR) + "/" + relative);
}

std::u32string RegisteredSelectors(uint32_t base) {
    std::u32string selectors;
    {
        // The lock covers only the copy. The 0 goes in front afterwards, so three registered
        // selectors give four entries.
        const SharedLockGuard hold(ProcessSequenceTable().Lock());
        selectors = ProcessSequenceTable().SelectorsOf(base);
    }
    selectors.insert(selectors.begin(), 0);
    return selectors;
}

std::u32string CoveredSelectors(const variants::BarFields& bar, const FontKey& key, uint32_t base) {
    variants::PrepareFontCoverage(bar);
    // The lookup's result is ignored: if it adds nothing, the list is just the 0.
    std::u32string covered;
    (void)LookUpCoveredSelectors(key, base, covered);
    covered.insert(covered.begin(), 0);
    return covered;
}

bool VariantBench::Start() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    const std::wstring path = SharedFile("data/IVD_Sequences.txt");
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("skipped: the real sequence file is absent under %s\n", GLYPHWELL_SHARED_DIR);
        return false;
    }
    ProcessSequenceTable().Load(path);
    devhost::HostOptions options;
    options.storeRoot = devhost::Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    m_host = std::make_unique<devhost::Host>(options);
    m_main = m_host->CreateMainWindow();
    m_dialog = CreateWindowExW(0, L"STATIC", L"bar", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    m_list = CreateWindowExW(
        0, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_AUTOARRANGE | LVS_NOLABELWRAP, 0, 0, 480,
        640, m_dialog, reinterpret_cast<HMENU>(1029), GetModuleHandleW(nullptr), nullptr);
    // A failed popup shows here too, because a child window cannot be created without a parent.
    if (m_main == nullptr || m_list == nullptr) {
        std::printf("skipped: no window appeared\n");
        return false;
    }
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    return true;
}

VariantBench::~VariantBench() {
    if (m_dialog != nullptr) {
        // This destroys the list as well, being its child, and runs before m_host is released.
        DestroyWindow(m_dialog);
    }
}

void VariantBench::UseSettings(const std::wstring& face, int sizePoints) {
    // One exclusive hold for all the fields, so that no reader under the lock sees a new face with
    // the old size.
    const ExclusiveLockGuard hold(SettingsLock);
    PluginSettings.TargetMode = 0;
    PluginSettings.AscendingHasGlyph = true;
    PluginSettings.FontImageSize = sizePoints;
    PluginSettings.ImageFontMode = 2;
    PluginSettings.ImageFontFaceName = face;
}

void VariantBench::SetDocument(const std::wstring& text) {
    m_host->SetText(m_main, text);
    m_host->SetCaret(m_main, 0, 0);
    m_host->Pump();
}

} // namespace glyphwell::bench
