// RefreshVariantList: the bar's list brought in line with the document from a copy of the
// settings and of the base's selectors, with no lock held across a host message, and with every
// failure emptying the list.
#include "variants/VariantBarOperations.h"

#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"
#include "host/SettingsStore.h"
#include "platform/ScopeGuards.h"
#include "variants/FontCoverage.h"
#include "variants/FontTableAccess.h"
#include "variants/GlyphImages.h"
#include "variants/HostTarget.h"
#include "variants/ImageFont.h"
#include "variants/ListOrder.h"

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace glyphwell::variants {
namespace {

constexpr UINT kStateUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kStateChecked = INDEXTOSTATEIMAGEMASK(2);

// The list view gives up its image list, which is destroyed, and loses every item. A list without
// items is not asked to delete them: the list view would lay itself out anew for nothing, as it
// would for the first list of a new bar.
void EmptyList(HWND list) noexcept {
    const auto previous =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, 0));
    platform::ScopedImageList::Adopt(previous).Reset();
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 0) {
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    }
}

void SetItemState(HWND list, int index, UINT state, UINT mask) noexcept {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// Makes the item at index the list's selection mark and scrolls it into view.
void RevealItem(HWND list, int index) noexcept {
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, index);
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), TRUE);
}

// The state that a refresh leaves every item in: the items of the sequence in the document
// checked, selected and focused; every other one unchecked, neither selected nor focused.
constexpr UINT kItemSelection = LVIS_SELECTED | LVIS_FOCUSED;
constexpr UINT kItemStateMask = LVIS_STATEIMAGEMASK | kItemSelection;

constexpr UINT CheckOf(bool isExisting) noexcept {
    return isExisting ? kStateChecked : kStateUnchecked;
}
constexpr UINT SelectionOf(bool isExisting) noexcept {
    return isExisting ? kItemSelection : 0;
}
constexpr UINT ItemStateOf(bool isExisting) noexcept {
    return CheckOf(isExisting) | SelectionOf(isExisting);
}

// Gives every item the state ItemStateOf says, and reveals the items of existing. Each item's
// selector and state are read in one message, and only an item whose state differs is set: a
// caret move along one base, the commonest refresh, then changes nothing and the list sends no
// notification. The list's notifications of the changes find busy set.
void SelectExistingItem(const BarFields& bar, std::uint32_t existing) {
    const platform::ScopedFlag busy(*bar.busy);
    const auto count = static_cast<int>(SendMessageW(bar.hwndList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.stateMask = kItemStateMask;
        const bool read =
            SendMessageW(bar.hwndList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != FALSE;
        const bool isExisting = read && static_cast<std::uint32_t>(item.lParam) == existing;
        const UINT state = ItemStateOf(isExisting);
        if (!read || (item.state & kItemStateMask) != state) {
            SetItemState(bar.hwndList, i, state, kItemStateMask);
        }
        if (isExisting) {
            RevealItem(bar.hwndList, i);
        }
    }
}

// The icon spacing that the image list gives, widened where a label is wider: each label then has
// one line, so that the list never breaks it inside "U+845B" or "U+E0102" (the system's label
// wrapping breaks a label that does not fit at any character).
void FitIconSpacingToLabels(HWND list, const std::vector<WideString>& labels) {
    // -1 as a whole (ListView_SetIconSpacing(list, -1, -1)): the default for the image list.
    SendMessageW(list, LVM_SETICONSPACING, 0, static_cast<LPARAM>(-1));
    const auto spacing = static_cast<DWORD>(SendMessageW(list, LVM_GETITEMSPACING, FALSE, 0));
    const platform::ScopedGetDC dc(list);
    if (dc.Get() == nullptr) {
        return;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    const platform::ScopedSelectObject selectFont(
        dc.Get(), font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    LONG widest = 0;
    for (const WideString& label : labels) {
        SIZE extent{};
        if (GetTextExtentPoint32W(dc.Get(), label.c_str(), static_cast<int>(label.size()),
                                  &extent)) {
            widest = std::max(widest, extent.cx);
        }
    }
    // Room for the focus rectangle and the margins that the list keeps around a label.
    const LONG needed = widest + 4 * GetSystemMetrics(SM_CXEDGE) + 8;
    if (needed > static_cast<LONG>(LOWORD(spacing))) {
        SendMessageW(list, LVM_SETICONSPACING, 0,
                     MAKELPARAM(static_cast<WORD>(needed), HIWORD(spacing)));
    }
}

// The size of the images of the list's image list; {0, 0} without one.
SIZE ImageSizeOf(HWND list) noexcept {
    SIZE size{};
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    int width = 0;
    int height = 0;
    if (images != nullptr && ImageList_GetIconSize(images, &width, &height)) {
        size = {width, height};
    }
    return size;
}

// Scrolls the list back to where a list that lost every item starts: both scroll bars at their
// start. (The scroll positions rather than LVM_GETORIGIN, whose sign differs between the
// system's list view and Wine's.)
void ScrollToStart(HWND list) noexcept {
    const int across = GetScrollPos(list, SB_HORZ);
    const int down = GetScrollPos(list, SB_VERT);
    if (across != 0 || down != 0) {
        SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(-across), static_cast<LPARAM>(-down));
    }
}

// The list's images, one per selector, drawn in image; null when they could not be drawn.
platform::ScopedImageList DrawItemImages(const BarFields& bar, const GlyphImageFont& image,
                                         const std::u32string& selectors, const BaseGlyphs& found) {
    const platform::ScopedGetDC dc(bar.hwndDialog);
    return found.hasGlyphs ? BuildGlyphImageList(dc.Get(), image.side, image.side, image.font,
                                                 *bar.base, found.covered, selectors, found.glyphs)
                           : BuildGlyphImageList(dc.Get(), image.side, image.side, image.font,
                                                 *bar.base, found.covered, selectors);
}

// The label of each item, in the items' order.
std::vector<WideString> LabelsOf(std::uint32_t base, const std::vector<ListItemPlace>& order) {
    std::vector<WideString> labels;
    labels.reserve(order.size());
    for (const ListItemPlace& place : order) {
        labels.push_back(FormatSequenceLabel({base, place.selector}));
    }
    return labels;
}

// The list's icon spacing: the width in its low word, the height in its high word.
DWORD ItemSpacingOf(HWND list) noexcept {
    return static_cast<DWORD>(SendMessageW(list, LVM_GETITEMSPACING, FALSE, 0));
}

// Gives the list images, squares of side pixels, and the icon spacing that labels need. Returns how
// many of the list's items keep their place: every one while the images keep their size and the
// spacing stays; otherwise the list loses its items, and none does.
int AttachImages(HWND list, platform::ScopedImageList images, int side,
                 const std::vector<WideString>& labels) {
    const SIZE oldImage = ImageSizeOf(list);
    const DWORD oldSpacing = ItemSpacingOf(list);
    int kept = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (oldImage.cx != side || oldImage.cy != side) {
        EmptyList(list);
        kept = 0;
    }
    const auto previous = reinterpret_cast<HIMAGELIST>(SendMessageW(
        list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images.Release())));
    platform::ScopedImageList::Adopt(previous).Reset();
    FitIconSpacingToLabels(list, labels);
    if (kept != 0 && ItemSpacingOf(list) != oldSpacing) {
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        kept = 0;
    }
    return kept;
}

// Brings the kept items to where a list filled from none starts: none selected or focused, no
// selection mark, none beyond count, both scroll bars at their start. Returns how many stay.
int ResetKeptItems(HWND list, int kept, int count) noexcept {
    if (kept == 0) {
        return 0;
    }
    SetItemState(list, -1, 0, kItemSelection);
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, -1);
    for (int index = kept - 1; index >= count; --index) {
        SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    }
    ScrollToStart(list);
    return std::min(kept, count);
}

// The item at index for place, labelled label, with the selection ItemStateOf gives it but
// unchecked: a list with check boxes inserts every item unchecked, whatever state image it is
// given, so the check follows the insertions.
LVITEMW ItemAt(int index, const ListItemPlace& place, WideString& label, bool isExisting) noexcept {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = index;
    item.pszText = label.data();
    item.iImage = place.image;
    item.lParam = static_cast<LPARAM>(place.selector);
    item.stateMask = kItemStateMask;
    item.state = CheckOf(false) | SelectionOf(isExisting);
    return item;
}

// Sets the kept items where they are and inserts the rest, one item per place of order, then
// checks the items of existing. The list's painting is paused while items are inserted (unless
// the bar holds it paused). Returns the indices of the items of existing: one, unless the file
// lists a sequence twice under the base.
std::vector<int> FillItems(const BarFields& bar, const std::vector<ListItemPlace>& order,
                           std::vector<WideString>& labels, std::uint32_t existing, int kept) {
    const int count = static_cast<int>(order.size());
    // Wine's list view lays every item out anew when its painting resumes: a pause pays only
    // where items are inserted.
    std::optional<platform::ScopedWindowRedraw> pause;
    if (count > kept) {
        if (!bar.listPaintingHeld) {
            pause.emplace(bar.hwndList);
        }
        // Room for every item at once, without the list invalidating itself for it.
        SendMessageW(bar.hwndList, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                     LVSICF_NOINVALIDATEALL);
    }
    std::vector<int> existingItems;
    for (int index = 0; index < count; ++index) {
        const ListItemPlace& place = order[static_cast<size_t>(index)];
        const bool isExisting = place.selector == existing;
        LVITEMW item = ItemAt(index, place, labels[static_cast<size_t>(index)], isExisting);
        if (index < kept) {
            if (SendMessageW(bar.hwndList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
                isExisting) {
                existingItems.push_back(index);
            }
            continue;
        }
        const auto inserted = static_cast<int>(
            SendMessageW(bar.hwndList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (isExisting && inserted >= 0) {
            existingItems.push_back(inserted);
        }
    }
    for (const int index : existingItems) {
        SetItemState(bar.hwndList, index, CheckOf(true), LVIS_STATEIMAGEMASK);
    }
    return existingItems;
}

// Draws the images and gives the list one item per selector, covered ones first when source
// says, each in the state ItemStateOf gives it; then the items of existing are revealed. The
// list's notifications find busy set.
//
// A list whose items keep their place (images of the same size, labels that need the same icon
// spacing) keeps its items too: each one's text, image, selector and state are set where it is,
// and only the difference in count is inserted or deleted, for the list view would send a
// notification for every item deleted and lay out every item inserted. The list then ends as a
// list rebuilt from none: no selection mark but the existing item's, at its origin before the
// reveal. Any other list loses its items and is filled anew.
void RebuildList(const BarFields& bar, const ListSource& source, const std::u32string& selectors,
                 const BaseGlyphs& found, std::uint32_t existing) {
    const GlyphImageFont image =
        MakeGlyphImageFont(source.font, source.imageSize, source.dotsPerInch);
    platform::ScopedImageList images = DrawItemImages(bar, image, selectors, found);
    if (images.Get() == nullptr) {
        EmptyList(bar.hwndList);
        return;
    }
    const std::vector<ListItemPlace> order =
        OrderListItems(selectors, found.covered, source.coveredFirst);
    std::vector<WideString> labels = LabelsOf(*bar.base, order);
    const int attached = AttachImages(bar.hwndList, std::move(images), image.side, labels);
    const platform::ScopedFlag busy(*bar.busy);
    const int kept = ResetKeptItems(bar.hwndList, attached, static_cast<int>(order.size()));
    for (const int index : FillItems(bar, order, labels, existing, kept)) {
        RevealItem(bar.hwndList, index);
    }
}

// The list emptied, and known to show nothing.
void EmptyBarList(const BarFields& bar) noexcept {
    EmptyList(bar.hwndList);
    if (bar.shown != nullptr) {
        *bar.shown = ListSource{};
    }
}

// Whether the list shows the items of source's base from source's load of the table.
bool ShowsBaseFromLoad(const BarFields& bar, const ListSource& source) noexcept {
    return bar.shown != nullptr && bar.shown->built && bar.shown->base == source.base &&
           bar.shown->tableLoad == source.tableLoad;
}

// Whether the list shows items built from source: then a refresh that finds source again need not
// rebuild them.
bool ShowsItemsOf(const BarFields& bar, const ListSource& source) noexcept {
    return bar.shown != nullptr && *bar.shown == source &&
           SendMessageW(bar.hwndList, LVM_GETITEMCOUNT, 0, 0) > 0;
}

// The number of the table's current load, under the table's lock held for the reading alone.
std::uint64_t CurrentTableLoad() {
    const IvdSequenceTable& table = ProcessSequenceTable();
    const SharedLockGuard tableHold(table.Lock());
    return table.LoadCount();
}

// Copies the selectors of source's base and the load of the table they come from into selectors
// and source, under the table's lock held for the copy alone. A base without any empties the list:
// false.
bool TakeSelectors(const BarFields& bar, ListSource& source, std::u32string& selectors) {
    {
        const IvdSequenceTable& table = ProcessSequenceTable();
        const SharedLockGuard tableHold(table.Lock());
        source.tableLoad = table.LoadCount();
        selectors = table.SelectorsOf(source.base);
    }
    if (selectors.empty()) {
        EmptyBarList(bar);
        return false;
    }
    return true;
}

// The refresh. The host may call back into the plug-in inside any of its messages, on this
// thread: the settings and the selectors are copies, and the table's lock is held only for the
// copy.
void RefreshFromCopies(const BarFields& bar, bool force) {
    const PluginSettingsRecord settings = CopyPluginSettings();
    *bar.base = 0;
    TargetSequence target;
    if (!ResolveTarget(bar.hwndMain, settings.TargetMode, target)) {
        EmptyBarList(bar);
        return;
    }
    *bar.base = target.front();
    const std::uint32_t existing = ExistingSelector(target);
    ListSource source;
    source.built = true;
    source.base = *bar.base;
    // A list shown for this base from the table's current load has its selectors, and they are
    // not empty: they are copied only where the list may have to be built anew.
    source.tableLoad = CurrentTableLoad();
    const bool selectorsShown = !force && ShowsBaseFromLoad(bar, source);
    std::u32string selectors;
    if (!selectorsShown && !TakeSelectors(bar, source, selectors)) {
        return;
    }
    source.imageSize = settings.FontImageSize;
    source.coveredFirst = settings.AscendingHasGlyph;
    source.dotsPerInch = DotsPerInchOf(bar.hwndDialog);
    if (!ResolveImageFont(bar.hwndMain, settings, source.font)) {
        EmptyBarList(bar);
        return;
    }
    // A caret or selection move that leaves everything the items were built from as it was
    // changes only the check.
    if (!force && ShowsItemsOf(bar, source)) {
        SelectExistingItem(bar, existing);
        return;
    }
    // The list showed this base but another part of its source changed. The table may have been
    // reloaded since: the selectors and their load are taken together.
    if (selectorsShown && !TakeSelectors(bar, source, selectors)) {
        return;
    }
    selectors.insert(selectors.begin(), 0);
    BaseGlyphs found;
    if (!LookUpBaseGlyphs(source.font, source.base, selectors, found)) {
        // An image font that no forced refresh has prepared: a configuration or document switched
        // without a font command reaches the bar only as a caret move. Its coverage is built here
        // rather than the panel left empty; a face that cannot be opened still empties it.
        AddFontCoverage(source.font, BuildFontCoverageEntry);
        if (!LookUpBaseGlyphs(source.font, source.base, selectors, found)) {
            EmptyBarList(bar);
            return;
        }
    }
    found.covered.insert(found.covered.begin(), 0);
    if (bar.shown != nullptr) {
        *bar.shown = ListSource{};
    }
    RebuildList(bar, source, selectors, found, existing);
    if (bar.shown != nullptr && SendMessageW(bar.hwndList, LVM_GETITEMCOUNT, 0, 0) > 0) {
        *bar.shown = source;
    }
}

} // namespace

void RefreshVariantList(const BarFields& bar, bool force) {
    if (bar.busy == nullptr || bar.base == nullptr || !IsWindow(bar.hwndDialog) || *bar.busy) {
        return;
    }
    try {
        RefreshFromCopies(bar, force);
    } catch (const std::bad_alloc&) {
        EmptyBarList(bar);
    }
}

} // namespace glyphwell::variants
