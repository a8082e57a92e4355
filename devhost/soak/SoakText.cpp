/*
 * Makes random documents and works out, in UTF-16 units, the text that an edit should leave.
 * TargetOf turns a mode and a selection into a Target, whose range Replaced then rewrites, so both
 * must be given the same document. The edit functions return a new string and leave their input as
 * it was; MakeDocument alone advances the caller's generator.
 */
#include "devhost/soak/SoakText.h"

namespace devhost::soak {

// Code points from U+10000 on become a surrogate pair: U+20B9F gives 0x42 from its upper bits and
// 0x39F from its lower ten, so D842 DF9F.
void AppendCodePoint(char32_t point, std::wstring& text) {
    if (point < 0x10000) {
        text.push_back(static_cast<wchar_t>(point));
        return;
    }
    text.push_back(static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10)));
    text.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
}

std::wstring MakeDocument(std::mt19937& random, const std::vector<char32_t>& bases,
                          const std::vector<std::u32string>& selectorsOfBase, int lines) {
    static const wchar_t others[] = L"のとはを区市 abc";
    std::wstring document;
    for (int line = 0; line < lines; ++line) {
        if (line > 0) {
            document += L'\n';
        }
        const int length = 4 + static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0) {
                document += others[random() % (std::size(others) - 1)];
                continue;
            }
            // The index serves both vectors, so bases must not be empty and selectorsOfBase needs
            // an entry, possibly empty, for each base.
            const size_t which = random() % bases.size();
            AppendCodePoint(bases[which], document);
            const std::u32string& selectors = selectorsOfBase[which];
            if (!selectors.empty() && random() % 2 == 0) {
                AppendCodePoint(selectors[random() % selectors.size()], document);
            }
        }
    }
    return document;
}

bool TargetOf(const std::wstring& document, int mode, size_t anchor, size_t caret, Target* target) {
    TextRange range;
    if (mode == 0) {
        range = DeletionAfter(document, caret);
    } else if (mode == 1) {
        range = DeletionBefore(document, caret);
    } else if (mode == 2) {
        range = TextRange{std::min(anchor, caret), std::max(anchor, caret)};
    } else {
        return false;
    }
    if (range.begin == range.end) {
        return false;
    }
    size_t units = 0;
    const char32_t base = CodePointAt(document, range.begin, &units);
    if (base == U'\n' || IsIvsSelector(base) || units == 0) {
        return false;
    }
    char32_t selector = 0;
    // A range longer than its base is accepted only if one selector fills the rest exactly; a
    // selection of two ideographs is no target.
    if (range.begin + units < range.end) {
        size_t selectorUnits = 0;
        selector = CodePointAt(document, range.begin + units, &selectorUnits);
        if (!IsIvsSelector(selector) || range.begin + units + selectorUnits != range.end) {
            return false;
        }
    }
    // Before the caret, a line that starts with a selector has none.
    if (mode == 1 && IsIvsSelector(base)) {
        return false;
    }
    // The selectors after the base go with it, whether or not the caret or selection took them in.
    for (size_t follower = 0; IsIvsSelector(CodePointAt(document, range.end, &follower));) {
        // Only the first selector is reported, while each further one just lengthens the range.
        // With U+845B and U+E0100 in the document and only the base selected, the end moves from 1
        // to 3.
        selector = selector == 0 ? CodePointAt(document, range.end, &follower) : selector;
        range.end += follower;
    }
    *target = Target{range, base, selector};
    return true;
}

std::wstring Replaced(const std::wstring& document, const Target& target, char32_t selector) {
    std::wstring text;
    AppendCodePoint(target.base, text);
    if (selector != 0) {
        AppendCodePoint(selector, text);
    }
    return document.substr(0, target.range.begin) + text + document.substr(target.range.end);
}

std::wstring Typed(const std::wstring& document, size_t begin, size_t end,
                   const std::wstring& text) {
    return document.substr(0, begin) + text + document.substr(end);
}

std::wstring Deleted(const std::wstring& document, size_t begin, size_t end, bool after) {
    // An empty selection lets the key choose the range; otherwise the selection goes and after has
    // no effect.
    if (begin == end) {
        const TextRange range =
            after ? DeletionAfter(document, begin) : DeletionBefore(document, begin);
        begin = range.begin;
        end = range.end;
    }
    return document.substr(0, begin) + document.substr(end);
}

std::vector<size_t> Boundaries(const std::wstring& document) {
    std::vector<size_t> boundaries;
    for (size_t at = 0; at < document.size();) {
        size_t units = 0;
        const char32_t point = CodePointAt(document, at, &units);
        if (!IsIvsSelector(point)) {
            boundaries.push_back(at);
        }
        // Stepping at least one unit ends the loop even where no code point was read.
        at += units == 0 ? 1 : units;
    }
    boundaries.push_back(document.size());
    return boundaries;
}

} // namespace devhost::soak
