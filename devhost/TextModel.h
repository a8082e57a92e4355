// The document arithmetic of the host's text view, free of any window: lines and UTF-16 columns,
// the conversion between the view's CR LF text and the document's "\n" text, and the ranges the
// two deletion commands remove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devhost {

struct TextPosition {
    int64_t line = 0;
    int64_t column = 0; // UTF-16 units from the start of the line
    bool operator==(const TextPosition&) const = default;
};

struct TextRange {
    size_t begin = 0;
    size_t end = 0; // exclusive; begin == end: nothing
};

// Document text ("\n" between lines) and offsets into it.
size_t LineCount(std::wstring_view document);
// The line's text without its line break; empty when the line does not exist.
std::wstring_view LineText(std::wstring_view document, int64_t line);
bool LineExists(std::wstring_view document, int64_t line);
// Offset of a position; a column past the end of its line and a line past the end of the
// document are clamped to the end of the line and of the document.
size_t OffsetOf(std::wstring_view document, TextPosition position);
TextPosition PositionOf(std::wstring_view document, size_t offset);

// The view's text uses CR LF; the document uses "\n". A lone CR stays an ordinary character.
std::wstring ViewToDocument(std::wstring_view viewText);
std::wstring DocumentToView(std::wstring_view document);
size_t ViewOffsetToDocument(std::wstring_view viewText, size_t viewOffset);
size_t DocumentOffsetToView(std::wstring_view document, size_t documentOffset);

bool IsIvsSelector(char32_t codePoint);
bool IsHighSurrogate(wchar_t unit);
bool IsLowSurrogate(wchar_t unit);
// Code point starting at offset (a whole surrogate pair when there is one) and its length.
char32_t CodePointAt(std::wstring_view text, size_t offset, size_t* units);
// Code point ending at offset and its length.
char32_t CodePointBefore(std::wstring_view text, size_t offset, size_t* units);

// Command 4135 with nothing selected: the character after the caret together with an IVS
// selector that follows it; a line break is one character; nothing at the end.
TextRange DeletionAfter(std::wstring_view document, size_t caret);
// Command 4186 with nothing selected: the character before the caret together with its IVS
// selector (a selector just before the caret takes its base with it).
TextRange DeletionBefore(std::wstring_view document, size_t caret);

// A character followed by an IVS selector, which the view draws by its glyph id.
struct SequenceSpan {
    size_t offset = 0; // of the base
    size_t units = 0;  // of the base and the selector together
    char32_t base = 0;
    char32_t selector = 0;
    bool operator==(const SequenceSpan&) const = default;
};
// The sequences whose base starts in text[begin, end): a base that is neither a line break, a
// lone surrogate nor a selector itself, followed by an IVS selector.
std::vector<SequenceSpan> VariationSequencesIn(std::wstring_view text, size_t begin, size_t end);

// Moves an offset that falls between the two halves of a surrogate pair to the pair's start
// (backward) or end (forward).
size_t SnapOutOfPair(std::wstring_view text, size_t offset, bool forward);

} // namespace devhost
