// The soak run's model of a document and of the target the plug-in acts on, over the host's own
// document arithmetic (devhost/TextModel.h): what typing, deleting and an insertion of the panel
// must leave in the document.
#pragma once

#include "devhost/TextModel.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace devhost::soak {

// Lines of real ideographs: the bases given, some followed by one of their selectors, mixed with
// kana and ASCII.
std::wstring MakeDocument(std::mt19937& random, const std::vector<char32_t>& bases,
                          const std::vector<std::u32string>& selectorsOfBase, int lines);

// The document range the plug-in replaces for TargetMode mode (0 at the caret, 1 before it, 2
// the selection), with its base and the selector there (0: none); false when there is none. The
// range takes in every IVS selector after the base.
struct Target {
    TextRange range;
    char32_t base = 0;
    char32_t selector = 0;
};
bool TargetOf(const std::wstring& document, int mode, size_t anchor, size_t caret, Target* target);

// The document after the target is replaced by its base and selector (0: the base alone).
std::wstring Replaced(const std::wstring& document, const Target& target, char32_t selector);

// Typing text with the selection [begin, end) in place, and the two deletion keys.
std::wstring Typed(const std::wstring& document, size_t begin, size_t end,
                   const std::wstring& text);
std::wstring Deleted(const std::wstring& document, size_t begin, size_t end, bool after);

// Where a person can put the caret: before every code point but an IVS selector, which stays
// with its base, and at the end.
std::vector<size_t> Boundaries(const std::wstring& document);

void AppendCodePoint(char32_t point, std::wstring& text);

} // namespace devhost::soak
