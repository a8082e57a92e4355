// The bar operations over the bar's fields: the list refresh, the coverage preparation, the
// insertion of a chosen sequence and the font filter.
#include "variants/VariantBarOperations.h"

#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"
#include "plugin/HostMessages.h"
#include "plugin/SettingsStore.h"
#include "platform/ScopeGuards.h"
#include "variants/FontCoverage.h"
#include "variants/FontTableAccess.h"
#include "variants/GlyphImages.h"
#include "variants/HostTarget.h"
#include "variants/ImageFont.h"
#include "variants/InsertionRules.h"
#include "variants/ListOrder.h"
#include "variants/ViewRedraw.h"

#include <commctrl.h>

#include <new>

namespace glyphwell::variants {
namespace {

constexpr UINT kStateUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kStateChecked = INDEXTOSTATEIMAGEMASK(2);

// The list view gives up its image list, which is destroyed, and loses every item.
void EmptyList(HWND list) noexcept {
    const auto previous =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, 0));
    platform::ScopedImageList::Adopt(previous).Reset();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

void SetItemState(HWND list, int index, UINT state, UINT mask) noexcept {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// Checks, selects and reveals the items of existing, and unchecks the others. The list's
// notifications of these changes find busy set.
void SelectExistingItem(const BarFields& bar, std::uint32_t existing) {
    const platform::ScopedFlag busy(*bar.busy);
    const auto count = static_cast<int>(SendMessageW(bar.hwndList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessageW(bar.hwndList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (static_cast<std::uint32_t>(item.lParam) == existing) {
            SetItemState(bar.hwndList, i, kStateChecked, LVIS_STATEIMAGEMASK);
            SetItemState(bar.hwndList, i, LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
            SendMessageW(bar.hwndList, LVM_SETSELECTIONMARK, 0, i);
            SendMessageW(bar.hwndList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), TRUE);
        } else {
            // Selection and focus go too, so that items kept from an earlier refresh end as a
            // rebuilt list would.
            SetItemState(bar.hwndList, i, kStateUnchecked,
                         LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
}

// Draws the images and inserts one item per selector, covered ones first when the settings say.
void RebuildList(const BarFields& bar, const PluginSettingsRecord& settings, const FontKey& key,
                 const std::u32string& selectors, const std::u32string& covered) {
    EmptyList(bar.hwndList);
    const std::uint32_t base = *bar.base;
    const GlyphImageFont image =
        MakeGlyphImageFont(key, settings.FontImageSize, DotsPerInchOf(bar.hwndDialog));
    platform::ScopedImageList images;
    {
        const platform::ScopedGetDC dc(bar.hwndDialog);
        images = BuildGlyphImageList(dc.Get(), image.side, image.side, image.font, base, covered,
                                     selectors);
    }
    if (images.Get() == nullptr) {
        return;
    }
    SendMessageW(bar.hwndList, LVM_SETIMAGELIST, LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(images.Release()));
    const std::vector<ListItemPlace> order =
        OrderListItems(selectors, covered, settings.AscendingHasGlyph);
    const platform::ScopedWindowRedraw pause(bar.hwndList);
    int position = 0;
    for (const ListItemPlace& place : order) {
        WideString label = FormatSequenceLabel({base, place.selector});
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = position++;
        item.pszText = label.data();
        item.iImage = place.image;
        item.lParam = static_cast<LPARAM>(place.selector);
        SendMessageW(bar.hwndList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// The refresh under SettingsLock and, once the base is known, the sequence table's lock.
void RefreshUnderLocks(const BarFields& bar, bool force) {
    const SharedLockGuard settingsHold(SettingsLock);
    const PluginSettingsRecord& settings = PluginSettings;
    const std::uint32_t shownBase = *bar.base;
    *bar.base = 0;
    TargetSequence target;
    if (!ResolveTarget(bar.hwndMain, settings.TargetMode, target)) {
        EmptyList(bar.hwndList);
        return;
    }
    *bar.base = target.front();
    const std::uint32_t existing = ExistingSelector(target);
    // A caret or selection move that stays on the base the list shows changes only the check.
    if (!force && shownBase == *bar.base &&
        SendMessageW(bar.hwndList, LVM_GETITEMCOUNT, 0, 0) > 0) {
        SelectExistingItem(bar, existing);
        return;
    }
    const IvdSequenceTable& table = ProcessSequenceTable();
    const SharedLockGuard tableHold(table.Lock());
    std::u32string selectors = table.SelectorsOf(*bar.base);
    if (selectors.empty()) {
        EmptyList(bar.hwndList);
        return;
    }
    selectors.insert(selectors.begin(), 0);
    FontKey key;
    std::u32string covered;
    if (!ResolveImageFont(bar.hwndMain, settings, key) ||
        !LookUpCoveredSelectors(key, *bar.base, covered)) {
        EmptyList(bar.hwndList);
        return;
    }
    covered.insert(covered.begin(), 0);
    RebuildList(bar, settings, key, selectors, covered);
    SelectExistingItem(bar, existing);
}

void RunInsertion(const BarFields& bar, std::uint32_t base, std::uint32_t selector) {
    const platform::ScopedFlag busy(*bar.busy);
    const platform::ScopedViewRedraw paused(bar.hwndMain, SetViewRedraw);
    const WideString text = ReplacementText(base, selector);
    const SharedLockGuard settingsHold(SettingsLock);
    const HWND main = bar.hwndMain;
    // The list may show another character than the one the edit would replace (it was not
    // rebuilt after the target mode changed, or the host's answers misled its refresh): then
    // nothing is written, as a deletion would take a character the user did not choose.
    TargetSequence target;
    if (!ResolveTarget(main, PluginSettings.TargetMode, target) || target.front() != base) {
        return;
    }
    // Commands 4135 and 4186 delete the selection when there is one: in the two caret modes a
    // selection (the target is at the caret all the same) is given up first, so that the
    // deletion takes the target and not the selected text.
    const std::int32_t mode = PluginSettings.TargetMode;
    if (mode == 0 || mode == 1) {
        EditorPosition start;
        EditorPosition end;
        SendMessageW(main, HOSTMSG_GET_SEL_START, 0, reinterpret_cast<LPARAM>(&start));
        SendMessageW(main, HOSTMSG_GET_SEL_END, 0, reinterpret_cast<LPARAM>(&end));
        if (start.line != end.line || start.column != end.column) {
            EditorPosition caret;
            SendMessageW(main, HOSTMSG_GET_CARET_POS, 2, reinterpret_cast<LPARAM>(&caret));
            SendMessageW(main, HOSTMSG_SET_CARET_POS, 2, reinterpret_cast<LPARAM>(&caret));
        }
    }
    // What the deletion takes, put back when the insertion did not happen: the host answered 0
    // and the caret did not move. Either alone proves nothing (a host may answer 0 to every
    // insertion, and a caret query can fail), so a sound insertion is never doubled.
    const WideString deleted = ReplacementText(base, ExistingSelector(target));
    const auto insert = [main, &text, &deleted] {
        EditorPosition before;
        SendMessageW(main, HOSTMSG_GET_CARET_POS, 2, reinterpret_cast<LPARAM>(&before));
        if (SendMessageW(main, HOSTMSG_INSERT_TEXT, 1, reinterpret_cast<LPARAM>(text.c_str())) !=
            0) {
            return;
        }
        EditorPosition after;
        SendMessageW(main, HOSTMSG_GET_CARET_POS, 2, reinterpret_cast<LPARAM>(&after));
        if (after.line == before.line && after.column == before.column) {
            SendMessageW(main, HOSTMSG_INSERT_TEXT, 1, reinterpret_cast<LPARAM>(deleted.c_str()));
        }
    };
    constexpr WPARAM kDeleteAfterCaret = 4135;
    constexpr WPARAM kDeleteBeforeCaret = 4186;
    switch (PluginSettings.TargetMode) {
    case 0: {
        EditorPosition caret;
        SendMessageW(main, HOSTMSG_GET_CARET_POS, 2, reinterpret_cast<LPARAM>(&caret));
        SendMessageW(main, HOSTMSG_RUN_COMMAND, kDeleteAfterCaret, 0);
        insert();
        SendMessageW(main, HOSTMSG_SET_CARET_POS, 2, reinterpret_cast<LPARAM>(&caret));
        break;
    }
    case 1:
        SendMessageW(main, HOSTMSG_RUN_COMMAND, kDeleteBeforeCaret, 0);
        insert();
        break;
    case 2: {
        EditorPosition caret;
        EditorPosition start;
        EditorPosition end;
        SendMessageW(main, HOSTMSG_GET_CARET_POS, 0, reinterpret_cast<LPARAM>(&caret));
        SendMessageW(main, HOSTMSG_GET_SEL_START, 0, reinterpret_cast<LPARAM>(&start));
        SendMessageW(main, HOSTMSG_GET_SEL_END, 0, reinterpret_cast<LPARAM>(&end));
        SendMessageW(main, HOSTMSG_RUN_COMMAND, kDeleteAfterCaret, 0);
        insert();
        const bool backward = SelectionRunsBackward(caret.column, start.column);
        EditorPosition& anchor = backward ? end : start;
        EditorPosition& active = backward ? start : end;
        SendMessageW(main, HOSTMSG_SET_SELECTION, reinterpret_cast<WPARAM>(&anchor),
                     reinterpret_cast<LPARAM>(&active));
        break;
    }
    default:
        break;
    }
}

} // namespace

void PrepareFontCoverage(const BarFields& bar) {
    PrepareFontCoverage(bar, BuildFontCoverage);
}

void PrepareFontCoverage(const BarFields& bar, CoverageBuilder build) {
    try {
        FontKey key;
        {
            const SharedLockGuard settingsHold(SettingsLock);
            if (!ResolveImageFont(bar.hwndMain, PluginSettings, key)) {
                return;
            }
        }
        AddFontCoverage(key, build);
    } catch (const std::bad_alloc&) {
        // No entry: the next preparation tries again.
    }
}

void RefreshVariantList(const BarFields& bar, bool force) {
    if (!IsWindow(bar.hwndDialog) || *bar.busy) {
        return;
    }
    try {
        RefreshUnderLocks(bar, force);
    } catch (const std::bad_alloc&) {
        EmptyList(bar.hwndList);
    }
}

void InsertSequence(const BarFields& bar, uint32_t base, uint32_t selector) {
    try {
        RunInsertion(bar, base, selector);
    } catch (const std::bad_alloc&) {
        // The edit stops where memory ran out; painting and busy are restored by their guards.
    }
}

bool FilterIvsFonts(const std::vector<LOGFONTW>& fonts, std::vector<LOGFONTW>& output) {
    try {
        return FilterIvsFontList(fonts, output);
    } catch (const std::bad_alloc&) {
        output.clear();
        return false;
    }
}

} // namespace glyphwell::variants
