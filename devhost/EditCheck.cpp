#include "devhost/EditCheck.h"

#include "devhost/TextModel.h"

#include <cwchar>

namespace devhost {
namespace {

std::u32string Decode(std::wstring_view text) {
    std::u32string points;
    for (size_t at = 0; at < text.size();) {
        size_t units = 0;
        points.push_back(CodePointAt(text, at, &units));
        at += units == 0 ? 1 : units;
    }
    return points;
}

std::wstring Spelled(std::u32string_view points) {
    if (points.empty()) {
        return L"(nothing)";
    }
    std::wstring text;
    for (const char32_t point : points.substr(0, 8)) {
        wchar_t number[16];
        swprintf(number, 16, L"%lsU+%04X", text.empty() ? L"" : L" ", static_cast<unsigned>(point));
        text += number;
    }
    return points.size() > 8 ? text + L" ..." : text;
}

bool EmptyOrOneSelector(std::u32string_view points) {
    return points.empty() || (points.size() == 1 && IsIvsSelector(points[0]));
}

bool OnlySelectors(std::u32string_view points) {
    for (const char32_t point : points) {
        if (!IsIvsSelector(point)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsSelectorChangeOnly(std::wstring_view before, std::wstring_view after, std::wstring* why) {
    const std::u32string old = Decode(before);
    const std::u32string now = Decode(after);
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) {
        ++prefix;
    }
    // Selectors kept in front of the change belong to it: the change is then one of the base's
    // selectors, not one after another selector.
    while (prefix > 1 && IsIvsSelector(old[prefix - 1])) {
        --prefix;
    }
    size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::u32string_view removed =
        std::u32string_view(old).substr(prefix, old.size() - prefix - suffix);
    const std::u32string_view added =
        std::u32string_view(now).substr(prefix, now.size() - prefix - suffix);
    if (removed.empty() && added.empty()) {
        return true;
    }
    const bool afterBase =
        prefix > 0 && old[prefix - 1] != U'\n' && !IsIvsSelector(old[prefix - 1]);
    // A selector added in front of another makes two; one replaced or removed before a second
    // (which a document may hold) leaves that one as it was.
    const bool noSelectorFollows =
        !removed.empty() || suffix == 0 || !IsIvsSelector(old[old.size() - suffix]);
    // Several selectors after one base (which a document may hold) may give way to one, or none.
    if (OnlySelectors(removed) && EmptyOrOneSelector(added) && afterBase && noSelectorFollows) {
        return true;
    }
    if (why != nullptr) {
        *why = Spelled(removed) + L" became " + Spelled(added) + L" after " +
               std::to_wstring(prefix) + L" code points";
    }
    return false;
}

} // namespace devhost
