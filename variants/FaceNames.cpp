/*
 * Collects the Win32 family names that DirectWrite reports for a font and tests a requested name
 * against them. An entry that cannot be read, or whose name is empty, is left out, so the list can
 * be shorter than the font's own. The match ignores case, and an empty request matches nothing.
 */
#include "variants/FaceNames.h"

#include "platform/ScopeGuards.h"

#include <algorithm>
#include <limits>

namespace glyphwell {

namespace {

// The family name and the locale of entry index of strings; false when either cannot be read.
bool ReadFamilyName(IDWriteLocalizedStrings* strings, UINT32 index, LocalizedFamilyName& entry) {
    UINT32 nameLength = 0;
    UINT32 localeLength = 0;
    // A length equal to the largest UINT32 is refused, since length + 1 below would wrap to 0.
    if (FAILED(strings->GetStringLength(index, &nameLength)) ||
        FAILED(strings->GetLocaleNameLength(index, &localeLength)) ||
        nameLength >= std::numeric_limits<UINT32>::max() ||
        localeLength >= std::numeric_limits<UINT32>::max()) {
        return false;
    }
    // Room for the terminator that both calls write.
    entry.name.assign(static_cast<size_t>(nameLength) + 1, L'\0');
    entry.locale.assign(static_cast<size_t>(localeLength) + 1, L'\0');
    if (FAILED(strings->GetString(index, entry.name.data(), nameLength + 1)) ||
        FAILED(strings->GetLocaleName(index, entry.locale.data(), localeLength + 1))) {
        return false;
    }
    // Cuts the terminator off again: a name of 9 units was read into 10 and must have size 9 to
    // compare equal.
    entry.name.resize(nameLength);
    entry.locale.resize(localeLength);
    return true;
}

} // namespace

std::vector<LocalizedFamilyName> Win32FamilyNames(IDWriteFont* font) {
    std::vector<LocalizedFamilyName> names;
    platform::ComPtr<IDWriteLocalizedStrings> strings;
    BOOL exists = FALSE;
    if (font == nullptr ||
        FAILED(font->GetInformationalStrings(DWRITE_INFORMATIONAL_STRING_WIN32_FAMILY_NAMES,
                                             strings.Put(), &exists)) ||
        !exists || !strings) {
        return names;
    }
    const UINT32 count = strings->GetCount();
    for (UINT32 index = 0; index < count; ++index) {
        LocalizedFamilyName entry;
        if (ReadFamilyName(strings.Get(), index, entry) && !entry.name.empty()) {
            names.push_back(std::move(entry));
        }
    }
    return names;
}

bool SameFaceName(std::wstring_view left, std::wstring_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    // An empty view may carry a null pointer, which CompareStringOrdinal rejects as an error.
    if (left.empty()) {
        return true;
    }
    // The lengths are passed as int; a larger one would turn negative in the cast, and -1 there
    // means null-terminated.
    constexpr size_t kLargest = static_cast<size_t>(std::numeric_limits<int>::max());
    if (left.size() > kLargest) {
        return false;
    }
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

bool IsFamilyNameOf(std::wstring_view requested, const std::vector<LocalizedFamilyName>& names) {
    return !requested.empty() &&
           std::any_of(names.begin(), names.end(), [requested](const LocalizedFamilyName& entry) {
               return SameFaceName(requested, entry.name);
           });
}

} // namespace glyphwell
