/*
 * Fills a SystemFontReport from the fonts installed on Windows. Collect enumerates the Japanese
 * faces on a screen device context, filters them down to those with IVS selectors, and hands each
 * one left to DescribeFace. That tries the listed name as an image font, then matches the face in
 * DirectWrite to try its other family names and to convert it back to a GDI name.
 */
#include "tools/ivdlookup/SystemFonts_win.h"

#include "portable/Utf8.h"
#include "properties/FontComboBox.h"
#include "variants/FontTableAccess.h"

#include <windows.h>

namespace glyphwell::tools {

namespace {

std::string Utf8(const std::wstring& text) {
    return WideToUtf8(WideString(text.begin(), text.end()));
}

// Owns the screen's device context and releases it once. GetDC can fail, so Get may return null
// and the caller has to test it.
class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (m_dc != nullptr) {
            ReleaseDC(nullptr, m_dc);
        }
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    [[nodiscard]] HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// Whether the plug-in takes the face named name as its image font, as it does: a named face is
// a Shift-JIS key, opened by BuildFontCoverage.
bool AcceptedAsImageFont(const std::wstring& name, CoverageList& coverage) {
    return BuildFontCoverage({name, SHIFTJIS_CHARSET}, coverage);
}

SystemFace DescribeFace(const DirectWriteSession& session, const LOGFONTW& listed) {
    SystemFace face;
    const std::wstring listedName(listed.lfFaceName);
    face.listedName = Utf8(listedName);
    // This call also fills face.coverage, so the counts printed later are those read under the
    // listed name.
    face.listedNameAccepted = AcceptedAsImageFont(listedName, face.coverage);
    MatchedFace match;
    // Without a match the face is still reported, with its listed name and verdict but no GDI
    // names or converted name.
    if (!MatchFontFace(session, LogFontOfKey({listedName, SHIFTJIS_CHARSET}), match)) {
        return face;
    }
    // Takes the coverage read under the other names, so that face.coverage keeps what the listed
    // name gave.
    CoverageList scratch;
    for (const LocalizedFamilyName& name : match.familyNames) {
        face.gdiNames.push_back(
            {Utf8(name.locale), Utf8(name.name), AcceptedAsImageFont(name.name, scratch)});
    }
    LOGFONTW converted{};
    if (SUCCEEDED(session.Interop()->ConvertFontFaceToLOGFONT(match.face.Get(), &converted))) {
        // Ends the name inside its array, whatever the call wrote there, before it is read as a
        // null-terminated string.
        converted.lfFaceName[LF_FACESIZE - 1] = L'\0';
        face.convertedName = Utf8(converted.lfFaceName);
    }
    return face;
}

} // namespace

bool InstalledFonts::Collect(SystemFontReport& report, std::string& error) const {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) > 0) {
        report.locale = Utf8(locale);
    }
    report.codePage = GetACP();
    std::vector<LOGFONTW> enumerated;
    {
        // The block gives the device context back as soon as the enumeration is done, before the
        // slower work on each face.
        const ScreenDC screen;
        if (screen.Get() == nullptr) {
            error = "no device context of the screen";
            return false;
        }
        enumerated = font_combo::EnumerateJapaneseFonts(screen.Get());
    }
    report.enumerated = enumerated.size();
    std::vector<LOGFONTW> kept;
    if (!FilterIvsFontList(enumerated, kept)) {
        error = "DirectWrite does not start";
        return false;
    }
    const DirectWriteSession session;
    for (const LOGFONTW& font : kept) {
        report.faces.push_back(DescribeFace(session, font));
    }
    return true;
}

} // namespace glyphwell::tools
