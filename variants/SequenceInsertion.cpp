// InsertSequence: the target replaced with the chosen sequence through host messages, with the
// bar busy and the view's painting paused for the edit.
#include "variants/VariantBarOperations.h"

#include "host/HostMessages.h"
#include "host/SettingsStore.h"
#include "platform/ScopeGuards.h"
#include "variants/HostTarget.h"
#include "variants/InsertionRules.h"
#include "variants/ViewRedraw.h"

#include <new>

namespace glyphwell::variants {
namespace {

void RunInsertion(const BarFields& bar, std::uint32_t base, std::uint32_t selector) {
    const platform::ScopedFlag busy(*bar.busy);
    const platform::ScopedViewRedraw paused(bar.hwndMain, SetViewRedraw);
    const WideString text = ReplacementText(base, selector);
    // A copy: the host messages below may call back into the plug-in on this thread.
    const PluginSettingsRecord settings = CopyPluginSettings();
    const HWND main = bar.hwndMain;
    // The list may show another character than the one the edit would replace (it was not
    // rebuilt after the target mode changed, or the host's answers misled its refresh): then
    // nothing is written, as a deletion would take a character the user did not choose.
    TargetSequence target;
    if (!ResolveTarget(main, settings.TargetMode, target) || target.front() != base) {
        return;
    }
    // Commands 4135 and 4186 delete the selection when there is one: in the two caret modes a
    // selection (the target is at the caret all the same) is given up first, so that the
    // deletion takes the target and not the selected text.
    const std::int32_t mode = settings.TargetMode;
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
    switch (settings.TargetMode) {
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
        // The kept end is stale when the new text is longer or shorter than the old: the insertion
        // left the caret at the new text's end, in the host's own coordinates.
        SendMessageW(main, HOSTMSG_GET_CARET_POS, 0, reinterpret_cast<LPARAM>(&end));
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

void InsertSequence(const BarFields& bar, uint32_t base, uint32_t selector) {
    if (bar.busy == nullptr) {
        return;
    }
    try {
        RunInsertion(bar, base, selector);
    } catch (const std::bad_alloc&) {
        // The edit stops where memory ran out; painting and busy are restored by their guards.
    }
}

} // namespace glyphwell::variants
