// InsertSequence: the chosen sequence written in place of the target as one edit. The document is
// read once; the portable core plans the whole edit (InsertionPlan.h); the span to replace is
// selected and confirmed to hold what was read; the edit is written and the line read back; where
// the line is not the planned one, the old text and the old caret or selection are put back.
// Afterwards the list is brought in line with the document, whatever happened.
//
// The host's answers to the edits are not relied on: only the text read back decides.
#include "variants/VariantBarOperations.h"

#include "host/HostMessages.h"
#include "host/SettingsStore.h"
#include "platform/ScopeGuards.h"
#include "variants/HostTarget.h"
#include "variants/InsertionPlan.h"
#include "variants/ViewRedraw.h"

#include <new>
#include <optional>
#include <string>

namespace glyphwell::variants {
namespace {

constexpr WPARAM kViewPosition = 0; // what HOSTMSG_SET_SELECTION takes
constexpr WPARAM kLineColumn = 2;   // UTF-16 columns of the text of HOSTMSG_GET_LINE_TEXT
constexpr WPARAM kDeleteSelection = 4135;

bool operator==(const EditorPosition& a, const EditorPosition& b) {
    return a.line == b.line && a.column == b.column;
}

// A position the host did not fill keeps the value it was given.
EditorPosition Ask(HWND main, UINT message, WPARAM flags, EditorPosition unanswered = {}) {
    EditorPosition position = unanswered;
    SendMessageW(main, message, flags, reinterpret_cast<LPARAM>(&position));
    return position;
}

// What the insertion knows of the document before it writes anything.
struct DocumentReading {
    std::int64_t line = 0;     // the caret's line
    LineSelection columns;     // anchor and caret on it
    bool selected = false;     // something was selected: put back as a selection
    EditorPosition viewAnchor; // the selection in the positions HOSTMSG_SET_SELECTION takes
    EditorPosition viewCaret;
    std::wstring text; // the caret's line
};

// The caret, the selection and the caret's line, each asked once. False when there is nothing to
// edit: no target by the host's state, a selection over several lines in the selection mode, or
// a line the host did not give.
bool ReadDocument(HWND main, std::int32_t mode, DocumentReading& reading) {
    if (mode != kTargetSelected && SendMessageW(main, HOSTMSG_QUERY_STATE, 0, 0) != 0) {
        return false;
    }
    const EditorPosition caret = Ask(main, HOSTMSG_GET_CARET_POS, kLineColumn);
    const EditorPosition start = Ask(main, HOSTMSG_GET_SEL_START, kLineColumn);
    const EditorPosition end = Ask(main, HOSTMSG_GET_SEL_END, kLineColumn);
    reading.selected = !(start == end);
    const EditorPosition anchor = !reading.selected ? caret : caret == start ? end : start;
    if (mode == kTargetSelected && (anchor.line != caret.line || !reading.selected)) {
        return false;
    }
    reading.line = caret.line;
    reading.columns =
        LineSelection{mode == kTargetSelected ? anchor.column : caret.column, caret.column};
    if (reading.selected) {
        const EditorPosition viewStart = Ask(main, HOSTMSG_GET_SEL_START, kViewPosition, start);
        const EditorPosition viewEnd = Ask(main, HOSTMSG_GET_SEL_END, kViewPosition, end);
        reading.viewCaret = caret == start ? viewStart : viewEnd;
        reading.viewAnchor = caret == start ? viewEnd : viewStart;
    }
    std::optional<std::wstring> text = ReadLineText(main, caret.line);
    if (!text) {
        return false;
    }
    reading.text = std::move(*text);
    return true;
}

// The view position of a column of the line: the caret is put there by column and asked back as
// a view position. A host that does not answer is taken to count both alike.
EditorPosition ViewPositionOf(HWND main, std::int64_t line, std::int64_t column) {
    EditorPosition place{column, line};
    SendMessageW(main, HOSTMSG_SET_CARET_POS, kLineColumn, reinterpret_cast<LPARAM>(&place));
    return Ask(main, HOSTMSG_GET_CARET_POS, kViewPosition, place);
}

void SelectColumns(HWND main, std::int64_t line, LineSelection columns) {
    EditorPosition anchor = ViewPositionOf(main, line, columns.anchor);
    EditorPosition caret = ViewPositionOf(main, line, columns.caret);
    SendMessageW(main, HOSTMSG_SET_SELECTION, reinterpret_cast<WPARAM>(&anchor),
                 reinterpret_cast<LPARAM>(&caret));
}

void PutCaret(HWND main, std::int64_t line, std::int64_t column) {
    EditorPosition place{column, line};
    SendMessageW(main, HOSTMSG_SET_CARET_POS, kLineColumn, reinterpret_cast<LPARAM>(&place));
}

// Replaces [begin, end) of the line with text, after confirming that the host selected exactly
// expected there. False when it did not: nothing was written.
bool ReplaceSpan(HWND main, std::int64_t line, std::size_t begin, std::size_t end,
                 std::wstring_view expected, const std::wstring& text) {
    if (begin != end) {
        SelectColumns(main, line,
                      {static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end)});
        const std::optional<std::wstring> selected = ReadSelectedText(main);
        if (!selected || *selected != expected) {
            return false;
        }
        SendMessageW(main, HOSTMSG_RUN_COMMAND, kDeleteSelection, 0);
    } else {
        PutCaret(main, line, static_cast<std::int64_t>(begin));
    }
    if (!text.empty()) {
        SendMessageW(main, HOSTMSG_INSERT_TEXT, 1, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return true;
}

// The caret or the selection as it was read.
void PutBackPlace(HWND main, const DocumentReading& reading) {
    if (reading.selected) {
        EditorPosition anchor = reading.viewAnchor;
        EditorPosition caret = reading.viewCaret;
        SendMessageW(main, HOSTMSG_SET_SELECTION, reinterpret_cast<WPARAM>(&anchor),
                     reinterpret_cast<LPARAM>(&caret));
    } else {
        PutCaret(main, reading.line, reading.columns.caret);
    }
}

// The line holds now instead of the text read: only what differs is replaced by the old text.
void PutBackLine(HWND main, const DocumentReading& reading, std::wstring_view now) {
    const std::wstring_view old = reading.text;
    const LineDifference difference = DifferenceOf(now, old);
    const std::size_t nowEnd = now.size() - difference.suffix;
    const std::size_t oldEnd = old.size() - difference.suffix;
    const std::wstring oldMiddle(old.substr(difference.prefix, oldEnd - difference.prefix));
    if (difference.prefix != nowEnd || !oldMiddle.empty()) {
        static_cast<void>(ReplaceSpan(main, reading.line, difference.prefix, nowEnd,
                                      now.substr(difference.prefix, nowEnd - difference.prefix),
                                      oldMiddle));
    }
}

void RunInsertion(const BarFields& bar, std::int32_t mode, std::uint32_t base,
                  std::uint32_t selector) {
    const HWND main = bar.hwndMain;
    const platform::ScopedFlag busy(*bar.busy);
    const platform::ScopedViewRedraw paused(main, SetViewRedraw);
    if (mode != kTargetAtCaret && mode != kTargetBeforeCaret && mode != kTargetSelected) {
        return;
    }
    // 1. Read the document once, and plan the whole edit over what was read.
    DocumentReading reading;
    InsertionPlan plan;
    if (!ReadDocument(main, mode, reading) ||
        !PlanInsertion(reading.text, mode, reading.columns, base, selector, plan)) {
        return;
    }
    // 2. Select the span, confirm it holds what was read, and write.
    const std::wstring_view old =
        std::wstring_view(reading.text).substr(plan.begin, plan.end - plan.begin);
    if (!ReplaceSpan(main, reading.line, plan.begin, plan.end, old, plan.text)) {
        PutBackPlace(main, reading);
        return;
    }
    // 3. Read the line back. A line the host does not give cannot be compared, and nothing is
    // put back blindly over text that may be the new one.
    const std::optional<std::wstring> now = ReadLineText(main, reading.line);
    if (!now) {
        return;
    }
    if (*now == plan.line) {
        if (mode == kTargetSelected) {
            SelectColumns(main, reading.line, plan.after);
        } else {
            PutCaret(main, reading.line, plan.after.caret);
        }
        return;
    }
    // 4. Not the planned line: the old one, and the caret or the selection as they were.
    PutBackLine(main, reading, *now);
    PutBackPlace(main, reading);
}

} // namespace

void InsertSequence(const BarFields& bar, uint32_t base, uint32_t selector) {
    if (bar.busy == nullptr) {
        return;
    }
    // A copy: the host messages of the edit may call back into the plug-in on this thread.
    const std::int32_t mode = CopyPluginSettings().TargetMode;
    try {
        RunInsertion(bar, mode, base, selector);
    } catch (const std::bad_alloc&) {
        // The edit stops where memory ran out; painting and busy are restored by their guards.
    }
    // The check marks show what the document holds now: the chosen item after an edit, the old
    // one when nothing was written or the edit was put back.
    RefreshVariantList(bar, false);
}

} // namespace glyphwell::variants
