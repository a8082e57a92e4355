// Faces with two family names, and the name GDI lists each under in the locale of the run: the
// Latin one in the machine's locale, the Japanese one under a Japanese locale.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glyphwell::test {

struct TwoNamedFace {
    const wchar_t* latin;
    const wchar_t* japanese;
};

inline constexpr TwoNamedFace kTwoNamedFaces[] = {
    {L"IPAmjMincho", L"IPAmj\u660E\u671D"},
    {L"HanaMinA", L"\u82B1\u5712\u660E\u671DA"},
};

inline int CALLBACK CollectListedFaceName(const LOGFONTW* font, const TEXTMETRICW*, DWORD,
                                          LPARAM names) {
    reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(font->lfFaceName);
    return 1;
}

// The Shift-JIS face names that GDI lists, as the properties dialog and the editor see them.
inline std::vector<std::wstring> ListedFaceNames() {
    std::vector<std::wstring> names;
    HDC screen = GetDC(nullptr);
    LOGFONTW query{};
    query.lfCharSet = SHIFTJIS_CHARSET;
    EnumFontFamiliesExW(screen, &query, reinterpret_cast<FONTENUMPROCW>(CollectListedFaceName),
                        reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, screen);
    return names;
}

inline bool IsListed(const std::vector<std::wstring>& listed, const std::wstring& name) {
    return std::find(listed.begin(), listed.end(), name) != listed.end();
}

// The name GDI lists face under; empty when it lists neither (the face is not installed).
inline std::wstring ListedNameOf(const TwoNamedFace& face) {
    const std::vector<std::wstring> listed = ListedFaceNames();
    return IsListed(listed, face.latin)      ? face.latin
           : IsListed(listed, face.japanese) ? face.japanese
                                             : std::wstring();
}

} // namespace glyphwell::test
