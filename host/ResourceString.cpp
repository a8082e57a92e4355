#include "host/ResourceString.h"

namespace glyphwell {

bool LoadResourceString(HINSTANCE module, UINT id, std::wstring& text) {
    text.clear();
    if (module == nullptr) {
        return false;
    }
    // Strings live in blocks of 16: block id / 16 + 1 holds entry id % 16.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), MAKEINTRESOURCEW(6));
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD bytes = SizeofResource(module, found);
    const auto* units =
        loaded != nullptr ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (units == nullptr) {
        return false;
    }
    // Each entry is a 16-bit length and that many UTF-16 units; the walk stays inside the block.
    const size_t count = bytes / sizeof(WCHAR);
    size_t at = 0;
    for (UINT entry = 0; entry < id % 16; ++entry) {
        if (at >= count) {
            return false;
        }
        at += 1 + static_cast<size_t>(units[at]);
    }
    if (at >= count) {
        return false;
    }
    const size_t length = units[at];
    if (length == 0 || length > count - at - 1) {
        return false;
    }
    text.assign(units + at + 1, length);
    return true;
}

} // namespace glyphwell
