#include "variants/HostTarget.h"

#include "host/HostMessages.h"

#include <optional>
#include <string>

namespace glyphwell {
namespace {

// Positions in UTF-16 columns of the line that HOSTMSG_GET_LINE_TEXT returns.
constexpr WPARAM kLogicalUtf16 = 2;

// The host's answer is not relied on: a position it did not fill stays at the line's start.
void AskPosition(HWND hwndMain, UINT message, EditorPosition& position) {
    position = {};
    SendMessageW(hwndMain, message, kLogicalUtf16, reinterpret_cast<LPARAM>(&position));
}

// The host's length answer, terminator included, as the size of the buffer to fill: 0 (an empty
// text, nothing more asked) for 0 or 1, and for a length that no string can hold, such as a
// negative answer taken as unsigned, which would otherwise throw out of the refresh.
size_t TextLength(LRESULT answer) {
    const auto length = static_cast<size_t>(answer);
    return length <= 1 || length > std::wstring().max_size() ? 0 : length;
}

} // namespace

// The host's two calls: the length with the terminator, then the text into a buffer that size.
// The terminator is dropped.
std::optional<std::wstring> ReadLineText(HWND hwndMain, int64_t line) {
    LineTextRequest request;
    request.line = line;
    const LRESULT answer =
        SendMessageW(hwndMain, HOSTMSG_GET_LINE_TEXT, reinterpret_cast<WPARAM>(&request), 0);
    if (answer == 0) {
        return std::nullopt;
    }
    const size_t length = TextLength(answer);
    if (length == 0) {
        return std::wstring();
    }
    std::wstring text(length, L'\0');
    request.bufferLength = length;
    SendMessageW(hwndMain, HOSTMSG_GET_LINE_TEXT, reinterpret_cast<WPARAM>(&request),
                 reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    return text;
}

std::optional<std::wstring> ReadSelectedText(HWND hwndMain) {
    const LRESULT answer = SendMessageW(hwndMain, HOSTMSG_GET_SEL_TEXT, 0, 0);
    if (answer == 0) {
        return std::nullopt;
    }
    const size_t length = TextLength(answer);
    if (length == 0) {
        return std::wstring();
    }
    std::wstring text(length, L'\0');
    SendMessageW(hwndMain, HOSTMSG_GET_SEL_TEXT, static_cast<WPARAM>(length),
                 reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    return text;
}

bool ResolveTarget(HWND hwndMain, std::int32_t mode, TargetSequence& target) {
    target.clear();
    if (mode == kTargetAtCaret || mode == kTargetBeforeCaret) {
        if (SendMessageW(hwndMain, HOSTMSG_QUERY_STATE, 0, 0) != 0) {
            return false;
        }
        EditorPosition caret;
        AskPosition(hwndMain, HOSTMSG_GET_CARET_POS, caret);
        if (mode == kTargetBeforeCaret && caret.column <= 0) {
            return false;
        }
        const std::wstring line = ReadLineText(hwndMain, caret.line).value_or(std::wstring());
        return mode == kTargetAtCaret ? TargetAtCaret(line, caret.column, target)
                                      : TargetBeforeCaret(line, caret.column, target);
    }
    if (mode == kTargetSelected) {
        EditorPosition start;
        EditorPosition end;
        AskPosition(hwndMain, HOSTMSG_GET_SEL_START, start);
        AskPosition(hwndMain, HOSTMSG_GET_SEL_END, end);
        if (start.line != end.line || start.column == end.column) {
            return false;
        }
        return TargetOfSelection(ReadSelectedText(hwndMain).value_or(std::wstring()), target);
    }
    return false;
}

} // namespace glyphwell
