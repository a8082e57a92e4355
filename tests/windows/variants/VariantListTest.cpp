// The list after a refresh, for real bases of the real sequence file drawn with real fonts: its
// items, their order, images and checked item; the refresh that keeps the items of the same base;
// and the handles a long run of refreshes leaves behind.
#include "tests/windows/variants/ImageInk.h"
#include "tests/windows/variants/VariantFixture.h"

#include "database/IvdInfoRecordsError.h"
#include "database/IvdSequenceTable.h"
#include "devhost/LogSequence.h"
#include "platform/ScopeGuards.h"
#include "variants/FontCoverageCache.h"
#include "variants/Utf16Text.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace glyphwell::test {
namespace {

std::wstring Utf16(const std::u32string& points) {
    std::wstring text;
    for (const char32_t point : points) {
        AppendUtf16(point, text);
    }
    return text;
}

std::string Narrow(const std::wstring& text) {
    return devhost::Narrow(text);
}

std::u32string RegisteredSelectors(uint32_t base) {
    const SharedLockGuard hold(ProcessSequenceTable().Lock());
    return ProcessSequenceTable().SelectorsOf(base);
}

// What each font's 'cmap' lists for the bases, read from the font files by a reader of its own.
struct CoverageCase {
    const wchar_t* face;
    uint32_t base;
    std::u32string covered;
};

const CoverageCase kCoverage[] = {
    {kIpamj, 0x845B, {0xE0102, 0xE0103, 0xE0104, 0xE0105, 0xE0106, 0xE0107, 0xE0108}},
    {kIpamj,
     0x908A,
     {0xE0108, 0xE0109, 0xE010A, 0xE010B, 0xE010C, 0xE010D, 0xE010E, 0xE010F, 0xE0110, 0xE0111,
      0xE0112}},
    {kIpamj, 0x20B9F, {}},
    {kIpamj, 0x3402, {}},
    {kHanaMinA,
     0x845B,
     {0xE0100, 0xE0101, 0xE0102, 0xE0103, 0xE0104, 0xE0105, 0xE0106, 0xE0107, 0xE0108, 0xE0109}},
    {kHanaMinA, 0x908A, {0xE0100, 0xE0101, 0xE0102, 0xE0103, 0xE0104, 0xE0105, 0xE0106,
                         0xE0107, 0xE0108, 0xE0109, 0xE010A, 0xE010B, 0xE010C, 0xE010D,
                         0xE010E, 0xE010F, 0xE0110, 0xE0111, 0xE0112, 0xE0113, 0xE0114}},
    {kHanaMinA, 0x20B9F, {0xE0100}},
    {kHanaMinA, 0x3402, {0xE0100, 0xE0101, 0xE0102, 0xE0103, 0xE0104}},
    {kNotoSerifJp, 0x845B, {0xE0100, 0xE0101}},
    {kNotoSerifJp,
     0x908A,
     {0xE0100, 0xE0101, 0xE0102, 0xE0103, 0xE0104, 0xE0105, 0xE0106, 0xE0107}},
    {kNotoSerifJp, 0x20B9F, {0xE0100}},
    {kNotoSerifJp, 0x3402, {0xE0100, 0xE0101, 0xE0102}},
};

class RealFontListTest : public VariantTest, public testing::WithParamInterface<CoverageCase> {};

TEST_P(RealFontListTest, CoveredFirstWithImagesAndTheBaseChecked) {
    const CoverageCase& c = GetParam();
    UseSettings(0, 2, c.face);
    SetDocument(Utf16(std::u32string(1, c.base)) + L"x", 0, 0);
    Refresh(true);

    const std::u32string registered = RegisteredSelectors(c.base);
    ASSERT_FALSE(registered.empty());
    // Expected: the base alone, then covered and uncovered selectors, each ascending; image i
    // belongs to the i-th of base alone and the registered selectors.
    std::vector<std::pair<uint32_t, bool>> expected{{0, true}};
    for (const bool covered : {true, false}) {
        for (const char32_t selector : registered) {
            const bool isCovered =
                std::find(c.covered.begin(), c.covered.end(), selector) != c.covered.end();
            if (isCovered == covered) {
                expected.emplace_back(selector, covered);
            }
        }
    }
    const std::vector<ShownItem> items = Items();
    ASSERT_EQ(items.size(), expected.size());
    EXPECT_EQ(m_base, c.base);
    HIMAGELIST images = ImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), static_cast<int>(expected.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto [selector, covered] = expected[i];
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_EQ(items[i].label, Label(c.base, selector));
        EXPECT_EQ(items[i].selector, selector);
        const auto position = selector == 0 ? 0 : registered.find(static_cast<char32_t>(selector));
        EXPECT_EQ(items[i].image, static_cast<int>(selector == 0 ? 0 : position + 1));
        EXPECT_EQ(items[i].checked, selector == 0);
        EXPECT_EQ(items[i].selected, selector == 0);
        const ImageInk ink = InkOfImage(images, items[i].image);
        EXPECT_EQ(ink.width, 51);
        EXPECT_EQ(ink.height, 51);
        EXPECT_TRUE(ink.framed);
        // Covered sequences and the base alone are drawn; the others are empty frames.
        EXPECT_EQ(ink.inkInside > 0, covered) << "ink " << ink.inkInside;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFontListTest, testing::ValuesIn(kCoverage));

TEST_F(VariantTest, AscendingOrderWhenCoveredFirstIsOff) {
    UseSettings(0, 2, kIpamj, 32, false);
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    const std::vector<ShownItem> items = Items();
    ASSERT_EQ(items.size(), RegisteredSelectors(0x845B).size() + 1);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].image, static_cast<int>(i));
    }
    EXPECT_EQ(items[1].label, Label(0x845B, 0xE0100));
}

struct CheckCase {
    const char* name;
    std::wstring document;
    std::optional<uint32_t> checked; // the one checked and selected selector; none: no item
};

class CheckedItemTest : public VariantTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckedItemTest, TheSelectorInTheDocumentIsChecked) {
    UseSettings(0, 2, kHanaMinA);
    SetDocument(GetParam().document, 0, 0);
    Refresh(true);
    const std::vector<ShownItem> items = Items();
    ASSERT_FALSE(items.empty());
    for (const ShownItem& item : items) {
        const bool expected = GetParam().checked == item.selector;
        EXPECT_EQ(item.checked, expected) << Narrow(item.label);
        EXPECT_EQ(item.selected, expected) << Narrow(item.label);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, CheckedItemTest,
    testing::Values(CheckCase{"base_alone", L"\u845B", 0u},
                    CheckCase{"selector_e0101", L"\u845B\xDB40\xDD01", 0xE0101u},
                    CheckCase{"unregistered_e01ef", L"\u845B\xDB40\xDDEF", std::nullopt},
                    CheckCase{"fe00_is_not_a_selector", L"\u845B\uFE00", 0u}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(VariantTest, BaseWithoutSequencesEmptiesTheListAndKeepsTheBase) {
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    ASSERT_FALSE(Items().empty());
    SetDocument(L"a", 0, 0);
    Refresh(true);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(ImageList(), nullptr);
    EXPECT_EQ(m_base, static_cast<uint32_t>('a'));
}

TEST_F(VariantTest, BusyLeavesTheListAlone) {
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    const size_t before = Items().size();
    MarkImageList();
    SetDocument(L"a", 0, 0);
    m_busy = true;
    Refresh(true);
    m_busy = false;
    EXPECT_EQ(Items().size(), before);
    EXPECT_TRUE(ImageListMarked());
    EXPECT_EQ(m_base, 0x845Bu);
}

TEST_F(VariantTest, ClosedDialogSendsNothing) {
    DestroyWindow(m_dialog);
    m_dialog = nullptr;
    variants::RefreshVariantList(Bar(), true);
    EXPECT_TRUE(m_host->Messages().empty());
}

// A forced refresh asks the target, then the image font of the host's display font; the coverage
// preparation before it asks the font alone.
TEST_F(VariantTest, ForcedRefreshAsksTargetThenFont) {
    UseSettings(0, 0, L"");
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    using devhost::ExpectedMessage;
    const std::vector<ExpectedMessage> expected = {
        {0x0832, 0},
        {0x0856, 0, L"name=Cust"},
        {0x083A, 270},
        {0x082D, 0},
        {0x0806, 2},
        {0x082F, {}, L"size query"},
        {0x082F, {}, L"fill"},
        {0x0832, 0},
        {0x0856, 0, L"name=Cust"},
        {0x083A, 270},
    };
    const auto check = devhost::CheckMessages(m_host->Messages(), expected);
    EXPECT_TRUE(check.ok) << check.report;
    EXPECT_FALSE(Items().empty());
}

// A caret move on the same base keeps the items only while what they were built from is unchanged:
// a reload of the table (a failed one empties it), the image size, the order, the image font.
TEST_F(VariantTest, SameBaseUnforcedRefreshRebuildsWhenTheListsSourceChanged) {
    const std::wstring sequences = SharedFile("data/IVD_Sequences.txt");
    const auto reload = [](const std::wstring& path) {
        IvdSequenceTable& table = ProcessSequenceTable();
        const ExclusiveLockGuard hold(table.Lock());
        try {
            table.Load(path);
        } catch (const IvdInfoRecordsError&) {
        }
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool emptied;
    };
    const Case cases[] = {
        {"table reloaded", [&] { reload(sequences); }, false},
        {"table reload failed", [&] { reload(sequences + L".missing"); }, true},
        {"image size", [] { UseSettings(0, 2, kHanaMinA, 48); }, false},
        {"covered first", [] { UseSettings(0, 2, kHanaMinA, 32, false); }, false},
        {"image font", [] { UseSettings(0, 2, kIpamj); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings(0, 2, kHanaMinA);
        variants::PrepareFontCoverage(Bar());
        UseSettings(0, 2, kIpamj);
        variants::PrepareFontCoverage(Bar());
        UseSettings(0, 2, kHanaMinA);
        SetDocument(L"\u845B\u845B", 0, 0);
        Refresh(true);
        ASSERT_NE(ImageList(), nullptr);
        MarkImageList();
        c.change();
        m_host->SetCaret(m_main, 0, 1);
        Refresh(false);
        EXPECT_FALSE(ImageListMarked()) << "the old images were kept";
        EXPECT_EQ(Items().empty(), c.emptied);
        reload(sequences);
    }
}

// Moving along the same base keeps the items and their images: the refresh asks only the target.
TEST_F(VariantTest, SameBaseUnforcedRefreshKeepsTheItems) {
    SetDocument(L"\u845B\u845B\xDB40\xDD01\u908A", 0, 0);
    Refresh(true);
    ASSERT_NE(ImageList(), nullptr);
    MarkImageList();
    m_host->SetCaret(m_main, 0, 1);
    m_host->ClearLog();
    Refresh(false);
    using devhost::ExpectedMessage;
    const auto check = devhost::CheckMessages(
        m_host->Messages(),
        {{0x082D, 0}, {0x0806, 2}, {0x082F, {}, L"size query"}, {0x082F, {}, L"fill"}});
    EXPECT_TRUE(check.ok) << check.report;
    EXPECT_TRUE(ImageListMarked());
    const std::vector<ShownItem> items = Items();
    const auto checked = std::count_if(items.begin(), items.end(),
                                       [](const ShownItem& item) { return item.checked; });
    EXPECT_EQ(checked, 1);
    for (const ShownItem& item : items) {
        EXPECT_EQ(item.checked, item.selector == 0xE0101) << Narrow(item.label);
        EXPECT_EQ(item.selected, item.selector == 0xE0101) << Narrow(item.label);
    }
    // A forced refresh on the same base rebuilds.
    Refresh(true);
    EXPECT_FALSE(ImageListMarked());
    EXPECT_EQ(Items().size(), items.size());
    // Another base rebuilds without force.
    MarkImageList();
    m_host->SetCaret(m_main, 0, 4);
    Refresh(false);
    EXPECT_EQ(m_base, 0x908Au);
    EXPECT_FALSE(ImageListMarked());
    EXPECT_EQ(Items().front().label, Label(0x908A));
}

// Whatever the user left the items in, a caret move along the same base that keeps them ends with
// the items of the sequence at the caret checked, selected, focused, marked and in view, and no
// other item checked, selected or focused: as the forced refresh before it left them.
TEST_F(VariantTest, SameBaseUnforcedRefreshPutsBackEveryItemsState) {
    const auto setState = [this](int index, UINT state, UINT mask) {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
    };
    const auto stateOf = [this] {
        std::string text;
        const auto count = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            const auto state =
                static_cast<UINT>(SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                               LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED));
            text += std::to_string(i) +
                    ((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? " checked" : "") +
                    (state & LVIS_SELECTED ? " selected" : "") +
                    (state & LVIS_FOCUSED ? " focused" : "") + "\n";
        }
        return text + "mark " + std::to_string(SendMessageW(m_list, LVM_GETSELECTIONMARK, 0, 0));
    };
    struct Case {
        const char* name;
        std::function<void(int existing, int last)> leave;
    };
    const Case cases[] = {
        {"nothing changed", [](int, int) {}},
        {"another item selected and focused",
         [&](int, int last) {
             setState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
         }},
        {"the item at the caret unchecked",
         [&](int existing, int) {
             setState(existing, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
         }},
        {"another item checked, the insertion refused",
         [&](int, int last) { setState(last, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK); }},
        {"every item selected", [&](int, int) { setState(-1, LVIS_SELECTED, LVIS_SELECTED); }},
        {"nothing selected or focused",
         [&](int, int) { setState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED); }},
        {"scrolled to the end, marked there",
         [this](int, int last) {
             SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(last), FALSE);
             SendMessageW(m_list, LVM_SETSELECTIONMARK, 0, last);
         }},
    };
    // 邉 with its selector U+E0101 twice, the caret moving from the first to the second.
    const std::wstring document = L"\u9089\xDB40\xDD01\u9089\xDB40\xDD01";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDocument(document, 0, 0);
        Refresh(true);
        const std::vector<ShownItem> items = Items();
        const auto existing = static_cast<int>(
            std::find_if(items.begin(), items.end(),
                         [](const ShownItem& item) { return item.selector == 0xE0101; }) -
            items.begin());
        ASSERT_LT(existing, static_cast<int>(items.size()));
        const std::string expected = stateOf();
        MarkImageList();
        c.leave(existing, static_cast<int>(items.size()) - 1);
        m_host->SetCaret(m_main, 0, 3);
        Refresh(false);
        EXPECT_TRUE(ImageListMarked()) << "the items were rebuilt";
        EXPECT_EQ(stateOf(), expected);
        RECT item{};
        item.left = LVIR_BOUNDS;
        SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(existing),
                     reinterpret_cast<LPARAM>(&item));
        RECT client{};
        GetClientRect(m_list, &client);
        RECT shown{};
        EXPECT_TRUE(IntersectRect(&shown, &item, &client)) << "the checked item is out of view";
    }
}

// An unforced refresh after one that emptied the list must not keep the empty list.
TEST_F(VariantTest, SameBaseAfterAnEmptiedListRebuilds) {
    UseSettings(0, 2, L"Glyphwell No Such Face");
    SetDocument(L"\u845B\u845B", 0, 0);
    Refresh(true);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(m_base, 0x845Bu);
    UseSettings(0, 2, kHanaMinA);
    variants::PrepareFontCoverage(Bar());
    m_host->SetCaret(m_main, 0, 1);
    Refresh(false);
    EXPECT_FALSE(Items().empty());
}

// A caret move that finds an image font no forced refresh has prepared (a configuration switched
// without a font command) builds its coverage instead of leaving the panel empty.
TEST_F(VariantTest, UnforcedRefreshBuildsTheCoverageOfAnUnpreparedFont) {
    UseSettings(0, 2, kHanaMinA);
    SetDocument(L"\u845B\u845B", 0, 0);
    variants::PrepareFontCoverage(Bar());
    Refresh(true);
    const size_t shown = Items().size();
    ASSERT_GT(shown, 1u);
    {
        const ExclusiveLockGuard hold(FontCoverageLock);
        FontCoverageCache.clear();
    }
    UseSettings(0, 2, kIpamj);
    m_host->SetCaret(m_main, 0, 1);
    Refresh(false);
    EXPECT_EQ(Items().size(), shown) << "the list was left empty";
}

// The caret moved with the arrow key through a line of 200 ideographs, a refresh after each move
// as the host's caret event starts it: the image list is rebuilt only where the base changes.
TEST_F(VariantTest, CaretThroughALineRebuildsOnlyWhereTheBaseChanges) {
    SetDocument(std::wstring(100, L'\u845B') + std::wstring(100, L'\u908A'), 0, 0);
    Refresh(true);
    const HWND view = m_host->ViewOf(m_main);
    int rebuilds = 0;
    for (int column = 1; column < 200; ++column) {
        MarkImageList();
        SendMessageW(view, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(view, WM_KEYUP, VK_RIGHT, 0);
        int64_t line = 0;
        int64_t caret = 0;
        m_host->Caret(m_main, &line, &caret);
        ASSERT_EQ(caret, column);
        Refresh(false);
        if (!ImageListMarked()) {
            ++rebuilds;
            EXPECT_EQ(column, 100);
        }
        ASSERT_FALSE(Items().empty());
        EXPECT_TRUE(Items().front().checked);
    }
    EXPECT_EQ(rebuilds, 1);
}

// Every GDI object, DC and image list that a refresh makes is freed again.
TEST_F(VariantTest, ThousandForcedRefreshesLeakNoHandles) {
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    const long handlesBefore = platform::LiveHandleCount::Get();
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 1000; ++i) {
        Refresh(true);
    }
    EXPECT_EQ(platform::LiveHandleCount::Get(), handlesBefore);
    // Wine gives no count (0); Windows does.
    const DWORD gdiAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_LE(gdiAfter, gdiBefore + 2);
    ASSERT_FALSE(Items().empty());
    // Emptying gives the last image list back too.
    SetDocument(L"a", 0, 0);
    Refresh(true);
    EXPECT_EQ(platform::LiveHandleCount::Get(), handlesBefore - 1);
}

// A file line with the base alone puts a second 0 among the selectors: two base-alone items, both
// drawn with the base and both checked. The table is put back to the real file afterwards.
TEST_F(VariantTest, BaseAloneLineGivesTwoCheckedBaseItems) {
    struct RealFileBack {
        ~RealFileBack() { ProcessSequenceTable().Load(SharedFile("data/IVD_Sequences.txt")); }
    } putBack;
    ProcessSequenceTable().LoadFromBytes("845B; Test; A\n"
                                         "845B E0100; Test; B\n"
                                         "845B E0100; Other; C\n",
                                         L"test.txt");
    UseSettings(0, 2, kHanaMinA);
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    const std::vector<ShownItem> items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(LabelsOf(items),
              (std::vector<std::wstring>{Label(0x845B), Label(0x845B), Label(0x845B, 0xE0100)}));
    EXPECT_TRUE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].checked);
    EXPECT_GT(InkOfImage(ImageList(), items[1].image).inkInside, 0);
}

} // namespace
} // namespace glyphwell::test
