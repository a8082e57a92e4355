// A refresh over a list that already has items, from another base, size or state the user left
// it in, ends exactly as the same refresh into an emptied list: the same items with the same
// texts, images, selectors, check marks, selection and focus, at the same places, with the same
// selection mark, spacing, image size and scroll position.
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"

#include <sstream>

namespace glyphwell::test {
namespace {

struct ListState {
    std::vector<ShownItem> items;
    std::vector<bool> focused;
    std::vector<POINT> places;
    POINT origin{};
    int selectionMark = -1;
    DWORD spacing = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int imageCount = 0;

    std::string Describe() const {
        std::ostringstream text;
        text << items.size() << " items, origin " << origin.x << "," << origin.y << ", mark "
             << selectionMark << ", spacing " << LOWORD(spacing) << "x" << HIWORD(spacing)
             << ", images " << imageCount << " of " << imageWidth << "x" << imageHeight << "\n";
        for (size_t i = 0; i < items.size(); ++i) {
            const ShownItem& item = items[i];
            text << "  " << devhost::Narrow(item.label) << " image " << item.image << " selector "
                 << std::hex << item.selector << std::dec << (item.checked ? " checked" : "")
                 << (item.selected ? " selected" : "") << (focused[i] ? " focused" : "") << " at "
                 << places[i].x << "," << places[i].y << "\n";
        }
        return text.str();
    }
};

ListState StateOf(HWND list, const std::vector<ShownItem>& items) {
    ListState state;
    state.items = items;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto index = static_cast<WPARAM>(i);
        state.focused.push_back(SendMessageW(list, LVM_GETITEMSTATE, index, LVIS_FOCUSED) != 0);
        POINT place{};
        SendMessageW(list, LVM_GETITEMPOSITION, index, reinterpret_cast<LPARAM>(&place));
        state.places.push_back(place);
    }
    SendMessageW(list, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&state.origin));
    state.selectionMark = static_cast<int>(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
    state.spacing = static_cast<DWORD>(SendMessageW(list, LVM_GETITEMSPACING, FALSE, 0));
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    if (images != nullptr) {
        ImageList_GetIconSize(images, &state.imageWidth, &state.imageHeight);
        state.imageCount = ImageList_GetImageCount(images);
    }
    return state;
}

struct OverCase {
    const char* name;
    std::wstring before; // the document of the first refresh
    int beforePoints;
    std::wstring after; // the document of the refresh under test
    int afterPoints;
};

class RefreshOverItemsTest : public VariantTest, public testing::WithParamInterface<OverCase> {
protected:
    ListState RefreshTo(const std::wstring& document, int points) {
        UseSettings(0, 2, kHanaMinA, points);
        SetDocument(document, 0, 0);
        Refresh(true);
        return StateOf(m_list, Items());
    }
};

TEST_P(RefreshOverItemsTest, EndsAsARefreshIntoAnEmptiedList) {
    if (!SequencesLoaded()) {
        GTEST_SKIP() << "no sequence file";
    }
    const OverCase& param = GetParam();
    // What the user can leave: the list scrolled to its end, the last item selected and focused.
    ASSERT_FALSE(RefreshTo(param.before, param.beforePoints).items.empty());
    const auto last = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)) - 1;
    SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(last), FALSE);
    LVITEMW item{};
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(last),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageW(m_list, LVM_SETSELECTIONMARK, 0, last);
    const ListState over = RefreshTo(param.after, param.afterPoints);

    // A base without sequences empties the list.
    ASSERT_TRUE(RefreshTo(L"a", param.afterPoints).items.empty());
    const ListState fresh = RefreshTo(param.after, param.afterPoints);
    ASSERT_FALSE(fresh.items.empty());
    EXPECT_EQ(over.Describe(), fresh.Describe());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefreshOverItemsTest,
    testing::Values(
        // 邉 with a selector near the end of its list, again: every item kept.
        OverCase{"same_list", L"\u9089\xDB40\xDD1C", 32, L"\u9089\xDB40\xDD1C", 32},
        OverCase{"same_list_large", L"\u9089", 200, L"\u9089\xDB40\xDD05", 200},
        OverCase{"more_items", L"\u845B", 32, L"\u9089\xDB40\xDD10", 32},
        OverCase{"fewer_items", L"\u9089\xDB40\xDD1C", 32, L"\u845B\xDB40\xDD01", 32},
        OverCase{"no_existing_item", L"\u9089", 32, L"\u845B\xDB40\xDDEF", 32},
        OverCase{"larger_images", L"\u9089", 32, L"\u9089\xDB40\xDD10", 200},
        OverCase{"smaller_images", L"\u9089", 200, L"\u845B", 32},
        OverCase{"wider_labels", L"\u845B", 32, L"\U00020B9F", 32},
        OverCase{"narrower_labels", L"\U00020B9F", 32, L"\u845B\xDB40\xDD02", 32}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace glyphwell::test
