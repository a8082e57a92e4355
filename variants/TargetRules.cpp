/*
 * Picks the base character, and the selector after it, that a caret or a selection refers to. Each
 * function clears its output, decodes a few UTF-16 units and accepts the result only if a base
 * comes first; ExistingSelector then reads the selector from such a sequence.
 */
#include "variants/TargetRules.h"

#include "variants/IvsSelector.h"
#include "variants/Utf16Text.h"

#include <algorithm>

namespace glyphwell {
namespace {

// A base followed by a selector fills four units when the base is supplementary.
constexpr std::size_t kCaretWindow = 4;

constexpr bool IsLowSurrogate(WideChar unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool TargetAtCaret(WideStringView line, std::int64_t column, TargetSequence& target) {
    target.clear();
    if (column < 0 || static_cast<std::uint64_t>(column) >= line.size()) {
        return false;
    }
    const auto start = static_cast<std::size_t>(column);
    const std::size_t end = std::min(start + kCaretWindow, line.size());
    // A broken pair anywhere in the window fails the call, even behind an intact first character.
    // After a false return target may hold code points, so the result must be tested first.
    if (!DecodeUtf16Range(line, start, end, target)) {
        return false;
    }
    return !target.empty() && !IsIvsSelector(target.front());
}

bool TargetBeforeCaret(WideStringView line, std::int64_t column, TargetSequence& target) {
    target.clear();
    if (column <= 0 || line.empty()) {
        return false;
    }
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(column), line.size()));
    const std::uint64_t window = static_cast<std::uint64_t>(column) > kCaretWindow
                                     ? static_cast<std::uint64_t>(column) - kCaretWindow
                                     : 0;
    std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(window, line.size()));
    // Never begin inside a pair.
    if (start < line.size() && IsLowSurrogate(line[start])) {
        // DecodeUtf16Range would take the cut-off half for a character. With column 6 the window
        // starts at unit 2, or at 3 if unit 2 is a low surrogate.
        ++start;
    }
    TargetSequence decoded;
    if (start >= end || !DecodeUtf16Range(line, start, end, decoded) || decoded.empty()) {
        return false;
    }
    const std::uint32_t last = decoded.back();
    if (!IsIvsSelector(last)) {
        target.push_back(last);
        return true;
    }
    // A selector counts only together with its base; alone, or after another selector, it gives no
    // target.
    if (decoded.size() >= 2 && !IsIvsSelector(decoded[decoded.size() - 2])) {
        target.push_back(decoded[decoded.size() - 2]);
        target.push_back(last);
        return true;
    }
    return false;
}

bool TargetOfSelection(WideStringView selected, TargetSequence& target) {
    target.clear();
    if (!DecodeUtf16Range(selected, 0, selected.size(), target)) {
        return false;
    }
    // An empty selection or one of three or more code points falls through to false.
    if (target.size() == 1) {
        return !IsIvsSelector(target[0]);
    }
    return target.size() == 2 && !IsIvsSelector(target[0]) && IsIvsSelector(target[1]);
}

std::uint32_t ExistingSelector(const TargetSequence& target) noexcept {
    return target.size() >= 2 && IsIvsSelector(target[1]) ? target[1] : 0;
}

} // namespace glyphwell
