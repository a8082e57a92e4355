#include "variants/FontTableAccess.h"

#include "variants/CmapCoverage.h"

namespace glyphwell {

DirectWriteSession::DirectWriteSession() noexcept {
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(m_factory.Put())))) {
        m_factory.Reset();
        return;
    }
    if (FAILED(m_factory->GetGdiInterop(m_interop.Put()))) {
        m_interop.Reset();
    }
}

bool OpenFontFace(const DirectWriteSession& session, const LOGFONTW& font,
                  platform::ComPtr<IDWriteFontFace>& face) {
    face.Reset();
    platform::ComPtr<IDWriteFont> matched;
    if (!session.Started() ||
        FAILED(session.Interop()->CreateFontFromLOGFONT(&font, matched.Put())) || !matched) {
        return false;
    }
    return SUCCEEDED(matched->CreateFontFace(face.Put())) && static_cast<bool>(face);
}

LOGFONTW LogFontOfKey(const FontKey& key) {
    LOGFONTW font{};
    font.lfCharSet = key.charSet;
    const WideString name = FaceNameForLogFont(key.faceName);
    name.copy(font.lfFaceName, name.size());
    return font;
}

bool BuildFontCoverage(const FontKey& key, CoverageList& coverage) {
    coverage.Clear();
    const LOGFONTW requested = LogFontOfKey(key);
    const DirectWriteSession session;
    platform::ComPtr<IDWriteFontFace> face;
    if (!OpenFontFace(session, requested, face)) {
        return false;
    }
    // DirectWrite gives a near match for a face it does not have; only the face asked for counts.
    LOGFONTW matched{};
    if (FAILED(session.Interop()->ConvertFontFaceToLOGFONT(face.Get(), &matched)) ||
        lstrcmpW(matched.lfFaceName, requested.lfFaceName) != 0) {
        return false;
    }
    return ReadCmapTable(face.Get(), [&coverage](std::span<const std::uint8_t> table) {
        if (!table.empty()) {
            ReadIvsCoverage(table, coverage);
        }
    });
}

bool FilterIvsFontList(const std::vector<LOGFONTW>& fonts, std::vector<LOGFONTW>& output) {
    output.clear();
    const DirectWriteSession session;
    if (!session.Started()) {
        return false;
    }
    for (const LOGFONTW& font : fonts) {
        platform::ComPtr<IDWriteFontFace> face;
        if (!OpenFontFace(session, font, face)) {
            continue;
        }
        bool hasSelector = false;
        if (ReadCmapTable(face.Get(),
                          [&hasSelector](std::span<const std::uint8_t> table) {
                              hasSelector = CmapHasIvsSelector(table);
                          }) &&
            hasSelector) {
            output.push_back(font);
        }
    }
    return true;
}

} // namespace glyphwell
