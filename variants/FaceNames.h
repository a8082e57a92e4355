// The names GDI knows a face by. GDI draws a face under any of its Win32 family names, in every
// language its 'name' table gives one (IPAmj Mincho is both "IPAmjMincho" and "IPAmj明朝"), and
// compares face names without regard to case; it lists the face under the name of the system's
// locale, which is the one the editor stores. A name stored under another locale names the same
// face, so a face is the one asked for when the name asked for is any of its family names.
#pragma once

#include <windows.h>
#include <dwrite.h>

#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

struct LocalizedFamilyName {
    std::wstring locale; // as the font gives it, for example "en-us" or "ja-jp"
    std::wstring name;
};

// The Win32 family names of font in every locale it has; none when DirectWrite gives none.
[[nodiscard]] std::vector<LocalizedFamilyName> Win32FamilyNames(IDWriteFont* font);

// Two face names as GDI compares them: code unit by code unit, letter case aside.
[[nodiscard]] bool SameFaceName(std::wstring_view left, std::wstring_view right);

// Whether requested is one of names.
[[nodiscard]] bool IsFamilyNameOf(std::wstring_view requested,
                                  const std::vector<LocalizedFamilyName>& names);

} // namespace glyphwell
