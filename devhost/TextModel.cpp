/*
 * Computes lines, columns, offsets and deletion ranges directly from the text passed in, with no
 * cached line index, so each call scans as far as it needs. Line functions build on LineStart.
 * Sequence and deletion functions build on CodePointAt and CodePointBefore, which read a surrogate
 * pair as one character. Offsets count UTF-16 units, and those past the end are clamped or yield
 * nothing.
 */
#include "devhost/TextModel.h"

#include <algorithm>

namespace devhost {
namespace {

// Offset of the first unit of a line, or npos when the document has fewer lines.
size_t LineStart(std::wstring_view document, int64_t line) {
    if (line < 0) {
        return std::wstring_view::npos;
    }
    size_t offset = 0;
    for (int64_t i = 0; i < line; ++i) {
        const size_t lineBreak = document.find(L'\n', offset);
        if (lineBreak == std::wstring_view::npos) {
            return std::wstring_view::npos;
        }
        offset = lineBreak + 1;
    }
    return offset;
}

} // namespace

// One more than the breaks, so an empty document has one line, in agreement with LineStart.
size_t LineCount(std::wstring_view document) {
    return static_cast<size_t>(std::count(document.begin(), document.end(), L'\n')) + 1;
}

bool LineExists(std::wstring_view document, int64_t line) {
    return LineStart(document, line) != std::wstring_view::npos;
}

std::wstring_view LineText(std::wstring_view document, int64_t line) {
    const size_t start = LineStart(document, line);
    if (start == std::wstring_view::npos) {
        return {};
    }
    const size_t lineBreak = document.find(L'\n', start);
    return document.substr(start, lineBreak == std::wstring_view::npos ? std::wstring_view::npos
                                                                       : lineBreak - start);
}

size_t OffsetOf(std::wstring_view document, TextPosition position) {
    // A negative line goes to the start of the document, a negative column to the start of its
    // line.
    if (position.line < 0) {
        return 0;
    }
    size_t start = LineStart(document, position.line);
    if (start == std::wstring_view::npos) {
        return document.size();
    }
    const size_t length = LineText(document, position.line).size();
    const size_t column =
        position.column < 0 ? 0 : std::min(static_cast<size_t>(position.column), length);
    return start + column;
}

TextPosition PositionOf(std::wstring_view document, size_t offset) {
    offset = std::min(offset, document.size());
    const std::wstring_view before = document.substr(0, offset);
    const size_t lastBreak = before.rfind(L'\n');
    TextPosition position;
    position.line = std::count(before.begin(), before.end(), L'\n');
    position.column = static_cast<int64_t>(
        lastBreak == std::wstring_view::npos ? offset : offset - lastBreak - 1);
    return position;
}

std::wstring ViewToDocument(std::wstring_view viewText) {
    std::wstring document;
    document.reserve(viewText.size());
    for (size_t i = 0; i < viewText.size(); ++i) {
        // Drops a CR only when LF follows at once, so "\r\r\n" becomes "\r\n" and the lone CR
        // survives.
        if (viewText[i] == L'\r' && i + 1 < viewText.size() && viewText[i + 1] == L'\n') {
            continue;
        }
        document.push_back(viewText[i]);
    }
    return document;
}

std::wstring DocumentToView(std::wstring_view document) {
    std::wstring view;
    // Leaves room for one added CR per 16 units; more breaks than that only cost a reallocation.
    view.reserve(document.size() + document.size() / 16);
    for (const wchar_t unit : document) {
        if (unit == L'\n') {
            view.push_back(L'\r');
        }
        view.push_back(unit);
    }
    return view;
}

size_t ViewOffsetToDocument(std::wstring_view viewText, size_t viewOffset) {
    viewOffset = std::min(viewOffset, viewText.size());
    size_t pairs = 0;
    // Counts the pairs whose CR lies before the offset. In "a\r\nb" offset 1 stays 1, offset 2,
    // between CR and LF, becomes 2 - 1 = 1, and offset 3 becomes 2.
    for (size_t i = 0; i + 1 < viewText.size() && i + 1 <= viewOffset; ++i) {
        if (viewText[i] == L'\r' && viewText[i + 1] == L'\n') {
            ++pairs;
        }
    }
    // An offset between CR and LF counts as before the line break.
    return viewOffset - pairs;
}

// Adds one CR for each break before the offset: in "a\nb" offset 2 becomes 3, just after the CR
// LF.
size_t DocumentOffsetToView(std::wstring_view document, size_t documentOffset) {
    documentOffset = std::min(documentOffset, document.size());
    const auto breaks = std::count(
        document.begin(), document.begin() + static_cast<std::ptrdiff_t>(documentOffset), L'\n');
    return documentOffset + static_cast<size_t>(breaks);
}

bool IsIvsSelector(char32_t codePoint) {
    // One comparison covers 0xE0100 to 0xE01EF: the subtraction is unsigned, so smaller code
    // points wrap to huge values and fail.
    return static_cast<uint32_t>(codePoint - 0xE0100) <= 0xEF;
}

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// At or past the end it returns 0 with a length of 0, so callers can tell the end from a real
// U+0000, whose length is 1. A lone surrogate comes back as itself with length 1.
char32_t CodePointAt(std::wstring_view text, size_t offset, size_t* units) {
    if (offset >= text.size()) {
        *units = 0;
        return 0;
    }
    const wchar_t first = text[offset];
    if (IsHighSurrogate(first) && offset + 1 < text.size() && IsLowSurrogate(text[offset + 1])) {
        *units = 2;
        // Each half carries ten bits: 0xDB40 0xDD00 gives 0x10000 + (0x340 << 10) + 0x100 =
        // 0xE0100, the first IVS selector.
        return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) +
               (static_cast<char32_t>(text[offset + 1]) - 0xDC00);
    }
    *units = 1;
    return static_cast<char32_t>(first);
}

char32_t CodePointBefore(std::wstring_view text, size_t offset, size_t* units) {
    offset = std::min(offset, text.size());
    if (offset == 0) {
        *units = 0;
        return 0;
    }
    if (offset >= 2 && IsLowSurrogate(text[offset - 1]) && IsHighSurrogate(text[offset - 2])) {
        return CodePointAt(text, offset - 2, units);
    }
    *units = 1;
    return static_cast<char32_t>(text[offset - 1]);
}

// Only the base has to start before end; its selector may lie beyond it.
std::vector<SequenceSpan> VariationSequencesIn(std::wstring_view text, size_t begin, size_t end) {
    std::vector<SequenceSpan> spans;
    end = std::min(end, text.size());
    for (size_t offset = begin; offset < end;) {
        size_t units = 0;
        const char32_t base = CodePointAt(text, offset, &units);
        size_t selectorUnits = 0;
        const char32_t selector = CodePointAt(text, offset + units, &selectorUnits);
        // A lone half, such as the low one when begin falls inside a pair, cannot be a base.
        const bool loneSurrogate =
            units == 1 && (IsHighSurrogate(text[offset]) || IsLowSurrogate(text[offset]));
        if (IsIvsSelector(selector) && !IsIvsSelector(base) && base != U'\r' && base != U'\n' &&
            !loneSurrogate) {
            spans.push_back({offset, units + selectorUnits, base, selector});
            // Steps over the selector as well, so a second selector in a row is met as a base and
            // rejected.
            offset += units + selectorUnits;
        } else {
            offset += units;
        }
    }
    return spans;
}

TextRange DeletionAfter(std::wstring_view document, size_t caret) {
    // Snaps back so that a caret inside a pair deletes the whole character, not its second half.
    caret = SnapOutOfPair(document, std::min(caret, document.size()), false);
    size_t units = 0;
    const char32_t first = CodePointAt(document, caret, &units);
    TextRange range{caret, caret + units};
    // A line break or a stray selector goes alone. With "A", a two-unit selector and "B", caret 0
    // gives [0, 3) but caret 1 only the selector, [1, 3).
    if (units == 0 || first == U'\n' || IsIvsSelector(first)) {
        return range;
    }
    size_t selectorUnits = 0;
    if (IsIvsSelector(CodePointAt(document, range.end, &selectorUnits))) {
        range.end += selectorUnits;
    }
    return range;
}

TextRange DeletionBefore(std::wstring_view document, size_t caret) {
    // Snaps forward, the opposite of DeletionAfter, so that the pair around the caret lies wholly
    // before it.
    caret = SnapOutOfPair(document, std::min(caret, document.size()), true);
    size_t units = 0;
    const char32_t last = CodePointBefore(document, caret, &units);
    TextRange range{caret - units, caret};
    if (units == 0 || !IsIvsSelector(last)) {
        return range;
    }
    size_t baseUnits = 0;
    const char32_t base = CodePointBefore(document, range.begin, &baseUnits);
    // A selector at the start of the text, after a line break or after another selector has no
    // base, so only the selector is deleted.
    if (baseUnits != 0 && base != U'\n' && !IsIvsSelector(base)) {
        range.begin -= baseUnits;
    }
    return range;
}

size_t SnapOutOfPair(std::wstring_view text, size_t offset, bool forward) {
    // Neither end of the text can split a pair, and the check keeps both reads below in range.
    if (offset == 0 || offset >= text.size()) {
        return offset;
    }
    if (IsHighSurrogate(text[offset - 1]) && IsLowSurrogate(text[offset])) {
        return forward ? offset + 1 : offset - 1;
    }
    return offset;
}

} // namespace devhost
