/*
 * Sets up what the variant list tests run on: the loaded sequence table, a host main window, and a
 * popup holding a list view for a refresh to fill. Bar() hands these windows to the variant
 * operations with pointers to the fixture's own fields, so the base and source a refresh records
 * last until the next one. A test chooses settings and document first, calls Refresh, then reads
 * the outcome back from the list view through Items() and ImageList().
 */
#include "tests/windows/variants/VariantFixture.h"

#include "database/IvdSequenceTable.h"
#include "host/SettingsStore.h"

#include <commctrl.h>

#include <cstdio>

namespace glyphwell::test {
namespace {

// Set only once a load has worked, so later suites in the process share the table, while a missing
// file is looked for again.
bool g_sequencesLoaded = false;

} // namespace

std::wstring SharedFile(const char* relative) {
    const std::string unixPath = std::string(GLYPHWELL_SHARED_DIR) + "/" + relative;
    // Under Wine a Unix absolute path lives on drive Z:.
    std::wstring path = L"Z:";
    for (const char c : unixPath) {
        // Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return path;
}

void VariantTest::SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    if (g_sequencesLoaded) {
        return;
    }
    const std::wstring path = SharedFile("data/IVD_Sequences.txt");
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    ProcessSequenceTable().Load(path);
    g_sequencesLoaded = ProcessSequenceTable().IsLoaded();
}

bool VariantTest::SequencesLoaded() {
    return g_sequencesLoaded;
}

void VariantTest::SetUp() {
    // A skip here leaves the window and host null, and TearDown still runs, hence its null check.
    if (!SequencesLoaded()) {
        GTEST_SKIP() << "the real sequence file is absent under " << GLYPHWELL_SHARED_DIR;
    }
    devhost::HostOptions options;
    options.storeRoot = devhost::Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    m_host = std::make_unique<devhost::Host>(options);
    m_main = m_host->CreateMainWindow();
    ASSERT_NE(m_main, nullptr) << "no main window: is there a display?";
    m_dialog = CreateWindowExW(0, L"STATIC", L"bar", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_dialog, nullptr);
    // The style of list 1029 in the bar's dialog.
    m_list = CreateWindowExW(
        0, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_AUTOARRANGE | LVS_NOLABELWRAP, 0, 0, 480,
        640, m_dialog, reinterpret_cast<HMENU>(1029), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_list, nullptr);
    // The first argument is the mask, so no other extended style changes.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    UseSettings(0, 2, kHanaMinA);
    m_host->Pump();
    // Drops the messages of the setup itself.
    m_host->ClearLog();
}

void VariantTest::TearDown() {
    if (m_dialog != nullptr) {
        DestroyWindow(m_dialog);
    }
    m_host.reset();
}

void VariantTest::UseSettings(int32_t targetMode, int32_t imageFontMode, const std::wstring& face,
                              int32_t sizePoints, bool coveredFirst) {
    // All fields change under one hold, so a reader taking the same lock can't see half of the old
    // settings.
    const ExclusiveLockGuard hold(SettingsLock);
    PluginSettings.TargetMode = targetMode;
    PluginSettings.IvsListArrange = 1;
    PluginSettings.AscendingHasGlyph = coveredFirst;
    PluginSettings.FontImageSize = sizePoints;
    PluginSettings.ImageFontMode = imageFontMode;
    PluginSettings.ImageFontFaceName = face;
}

variants::BarFields VariantTest::Bar() {
    return {m_main, m_dialog, m_list, &m_busy, &m_base, &m_shown};
}

void VariantTest::Refresh(bool force) {
    if (force) {
        // Skipped without force, so a test can present a font whose coverage was never prepared.
        variants::PrepareFontCoverage(Bar());
    }
    variants::RefreshVariantList(Bar(), force);
}

std::vector<ShownItem> VariantTest::Items() const {
    std::vector<ShownItem> items;
    const auto count = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 64;
        // State bits outside this mask are not reported.
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
        SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        items.push_back({text, item.iImage, static_cast<uint32_t>(item.lParam),
                         (item.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2),
                         (item.state & LVIS_SELECTED) != 0});
    }
    return items;
}

HIMAGELIST VariantTest::ImageList() const {
    return reinterpret_cast<HIMAGELIST>(SendMessageW(m_list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
}

namespace {
constexpr COLORREF kMark = RGB(1, 2, 3);
}

void VariantTest::MarkImageList() const {
    ImageList_SetBkColor(ImageList(), kMark);
}

bool VariantTest::ImageListMarked() const {
    // An emptied list has no image list, which counts as unmarked.
    return ImageList() != nullptr && ImageList_GetBkColor(ImageList()) == kMark;
}

void VariantTest::SetDocument(const std::wstring& text, int64_t line, int64_t column) {
    m_host->SetText(m_main, text);
    m_host->SetCaret(m_main, line, column);
    // Handles messages still queued by the edit before the log is cleared, so a test then sees
    // only its refresh.
    m_host->Pump();
    m_host->ClearLog();
}

std::vector<std::wstring> LabelsOf(const std::vector<ShownItem>& items) {
    std::vector<std::wstring> labels;
    for (const ShownItem& item : items) {
        labels.push_back(item.label);
    }
    return labels;
}

std::wstring Label(uint32_t base, uint32_t selector) {
    wchar_t text[32];
    if (selector == 0) {
        // Pads to at least four digits: 0x61 gives U+0061, while 0x20B9F keeps all five.
        swprintf(text, 32, L"U+%04X", base);
    } else {
        swprintf(text, 32, L"U+%04X U+%04X", base, selector);
    }
    return text;
}

} // namespace glyphwell::test
