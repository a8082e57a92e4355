// Any UTF-16 text as a line of the document, with a caret column, and the same text as a
// selection: the target of each mode must be text that is really there. Encoded again, a target
// is the units at the caret, the units just before it, or the whole selection; its base is never
// a selector, a second code point is a selector where the mode requires one, and the replacement
// text of its base and selector is the target's own beginning.
//
// Input: bytes 0-1 the column (signed, little-endian), then the text as UTF-16LE units.
#include "variants/InsertionRules.h"
#include "variants/IvsSelector.h"
#include "variants/TargetRules.h"
#include "variants/Utf16Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

using namespace glyphwell;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

WideString Encoded(const TargetSequence& target) {
    WideString units;
    for (const std::uint32_t codePoint : target) {
        AppendUtf16(codePoint, units);
    }
    return units;
}

// The replacement of a found target starts the target's own units.
void CheckReplacement(const TargetSequence& target) {
    const WideString replacement = ReplacementText(target[0], ExistingSelector(target));
    Require(Encoded(target).compare(0, replacement.size(), replacement) == 0);
}

void CheckAtCaret(WideStringView line, std::int64_t column) {
    TargetSequence target;
    if (!TargetAtCaret(line, column, target)) {
        return;
    }
    Require(column >= 0 && static_cast<std::uint64_t>(column) < line.size());
    Require(!target.empty() && target.size() <= 4 && !IsIvsSelector(target[0]));
    const WideString units = Encoded(target);
    // Four units from the caret, and the follower of a pair that the fourth one starts.
    Require(units.size() <= 5);
    Require(line.substr(static_cast<std::size_t>(column), units.size()) == units);
    CheckReplacement(target);
}

void CheckBeforeCaret(WideStringView line, std::int64_t column) {
    TargetSequence target;
    if (!TargetBeforeCaret(line, column, target)) {
        return;
    }
    Require(column > 0);
    Require(target.size() == 1 || (target.size() == 2 && IsIvsSelector(target[1])));
    Require(!IsIvsSelector(target[0]));
    const WideString units = Encoded(target);
    // The target ends at the caret, or one unit after it when the caret splits a pair.
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(column), line.size()));
    Require(line.substr(0, end).ends_with(units) ||
            (end < line.size() && line.substr(0, end + 1).ends_with(units)));
    CheckReplacement(target);
}

void CheckSelection(WideStringView selected) {
    TargetSequence target;
    if (!TargetOfSelection(selected, target)) {
        return;
    }
    Require(target.size() == 1 || (target.size() == 2 && IsIvsSelector(target[1])));
    Require(!IsIvsSelector(target[0]));
    Require(Encoded(target) == selected);
    CheckReplacement(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto column = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    WideString line;
    for (std::size_t at = 2; at + 1 < size; at += 2) {
        line.push_back(static_cast<WideChar>(data[at] | (data[at + 1] << 8)));
    }
    // Decoding the whole text and encoding it again gives it back, unless a pair is broken.
    std::u32string decoded;
    if (DecodeUtf16Range(line, 0, line.size(), decoded)) {
        TargetSequence all(decoded.begin(), decoded.end());
        Require(Encoded(all) == line);
    }
    constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
    for (const std::int64_t at :
         {std::int64_t{column}, -kFar - 1, kFar, static_cast<std::int64_t>(line.size())}) {
        CheckAtCaret(line, at);
        CheckBeforeCaret(line, at);
    }
    CheckSelection(line);
    return 0;
}
