#include "variants/FontTableAccess.h"

#include "variants/CmapCoverage.h"
#include "variants/SelectedFontGlyphs.h"

#include <dwrite_3.h>

#include <array>
#include <utility>

namespace glyphwell {

namespace {

// Plain pointers and a statically initialised lock: nothing here runs at process detach, where a
// release would run under the loader lock. A process that never unloads the plug-in keeps them.
struct DirectWriteHold {
    SRWLOCK lock = SRWLOCK_INIT;
    IDWriteFactory* factory = nullptr;
    IDWriteGdiInterop* interop = nullptr;
    // The factory keeps no hold of its own on the system font collection, so it is held here.
    IDWriteFontCollection* systemFonts = nullptr;
};

constinit DirectWriteHold ProcessDirectWrite;

template <class Interface>
platform::ComPtr<Interface> NewReference(Interface* object) noexcept {
    object->AddRef();
    return platform::ComPtr<Interface>(object);
}

} // namespace

DirectWriteSession::DirectWriteSession() noexcept {
    AcquireSRWLockExclusive(&ProcessDirectWrite.lock);
    if (ProcessDirectWrite.interop == nullptr) {
        platform::ComPtr<IDWriteFactory> factory;
        platform::ComPtr<IDWriteGdiInterop> interop;
        if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                          reinterpret_cast<IUnknown**>(factory.Put()))) &&
            factory && SUCCEEDED(factory->GetGdiInterop(interop.Put())) && interop) {
            // Only a saving: without the collection every font still opens, at its cost.
            platform::ComPtr<IDWriteFontCollection> systemFonts;
            if (FAILED(factory->GetSystemFontCollection(systemFonts.Put(), FALSE))) {
                systemFonts.Reset();
            }
            ProcessDirectWrite.factory = factory.Detach();
            ProcessDirectWrite.interop = interop.Detach();
            ProcessDirectWrite.systemFonts = systemFonts.Detach();
        }
    }
    if (ProcessDirectWrite.interop != nullptr) {
        m_factory = NewReference(ProcessDirectWrite.factory);
        m_interop = NewReference(ProcessDirectWrite.interop);
    }
    ReleaseSRWLockExclusive(&ProcessDirectWrite.lock);
}

void ReleaseDirectWrite() noexcept {
    AcquireSRWLockExclusive(&ProcessDirectWrite.lock);
    IDWriteGdiInterop* interop = std::exchange(ProcessDirectWrite.interop, nullptr);
    IDWriteFactory* factory = std::exchange(ProcessDirectWrite.factory, nullptr);
    IDWriteFontCollection* systemFonts = std::exchange(ProcessDirectWrite.systemFonts, nullptr);
    ReleaseSRWLockExclusive(&ProcessDirectWrite.lock);
    if (systemFonts != nullptr) {
        systemFonts->Release();
    }
    if (interop != nullptr) {
        interop->Release();
    }
    if (factory != nullptr) {
        factory->Release();
    }
}

namespace {

// The font of the system collection that DirectWrite matches to font; no face is opened.
bool MatchLogFont(const DirectWriteSession& session, const LOGFONTW& font,
                  platform::ComPtr<IDWriteFont>& matched) {
    return session.Started() &&
           SUCCEEDED(session.Interop()->CreateFontFromLOGFONT(&font, matched.Put())) && matched;
}

bool MatchFont(const DirectWriteSession& session, const LOGFONTW& font,
               platform::ComPtr<IDWriteFont>& matched, platform::ComPtr<IDWriteFontFace>& face) {
    face.Reset();
    return MatchLogFont(session, font, matched) && SUCCEEDED(matched->CreateFontFace(face.Put())) &&
           static_cast<bool>(face);
}

} // namespace

bool OpenFontFace(const DirectWriteSession& session, const LOGFONTW& font,
                  platform::ComPtr<IDWriteFontFace>& face) {
    platform::ComPtr<IDWriteFont> matched;
    return MatchFont(session, font, matched, face);
}

bool MatchFontFace(const DirectWriteSession& session, const LOGFONTW& font, MatchedFace& match) {
    match.familyNames.clear();
    platform::ComPtr<IDWriteFont> matched;
    if (!MatchFont(session, font, matched, match.face)) {
        return false;
    }
    match.familyNames = Win32FamilyNames(matched.Get());
    return true;
}

bool MatchRequestedFamily(const DirectWriteSession& session, const LOGFONTW& font,
                          std::vector<LocalizedFamilyName>& names) {
    names.clear();
    platform::ComPtr<IDWriteFont> matched;
    if (!MatchLogFont(session, font, matched)) {
        return false;
    }
    names = Win32FamilyNames(matched.Get());
    if (!IsFamilyNameOf(font.lfFaceName, names)) {
        names.clear();
        return false;
    }
    return true;
}

LOGFONTW LogFontOfKey(const FontKey& key) {
    LOGFONTW font{};
    font.lfCharSet = key.charSet;
    const WideString name = FaceNameForLogFont(key.faceName);
    name.copy(font.lfFaceName, name.size());
    return font;
}

namespace {

// The 'cmap' table of the face that GDI selects for font, which the images are drawn in, when
// GDI gives that face one of names: GDI may draw a request in another face (one that has the
// charset asked for, say) where DirectWrite matches the face named.
bool ReadDrawnFaceCmap(const LOGFONTW& font, const std::vector<LocalizedFamilyName>& names,
                       std::vector<std::uint8_t>& table) {
    table.clear();
    const platform::ScopedMemoryDC dc(nullptr);
    const platform::ScopedFont gdiFont(CreateFontIndirectW(&font));
    if (dc.Get() == nullptr || gdiFont.Get() == nullptr) {
        return false;
    }
    const platform::ScopedSelectObject selected(dc.Get(), gdiFont.Get());
    std::array<wchar_t, LF_FACESIZE> face{};
    if (!selected.Succeeded() ||
        GetTextFaceW(dc.Get(), static_cast<int>(face.size()), face.data()) <= 0) {
        return false;
    }
    face.back() = L'\0';
    return IsFamilyNameOf(face.data(), names) && ReadSelectedFontCmap(dc.Get(), table);
}

// The 'cmap' table of the image font of key: the face DirectWrite matches must carry the name
// asked for, and GDI must draw that face.
bool ReadImageFontCmap(const FontKey& key, std::vector<std::uint8_t>& table) {
    const DirectWriteSession session;
    const LOGFONTW requested = LogFontOfKey(key);
    std::vector<LocalizedFamilyName> names;
    return MatchRequestedFamily(session, requested, names) &&
           ReadDrawnFaceCmap(requested, names, table);
}

} // namespace

bool FamilyNamesOfImageFont(const FontKey& key, std::vector<LocalizedFamilyName>& names) {
    const DirectWriteSession session;
    return MatchRequestedFamily(session, LogFontOfKey(key), names);
}

bool BuildFontCoverage(const FontKey& key, CoverageList& coverage) {
    coverage.Clear();
    std::vector<std::uint8_t> table;
    if (!ReadImageFontCmap(key, table)) {
        return false;
    }
    if (!table.empty()) {
        ReadIvsCoverage(table, coverage);
    }
    return true;
}

bool BuildFontCoverageEntry(const FontKey& key, FontCoverageEntry& entry) {
    entry.coverage.Clear();
    entry.glyphs.Read({});
    entry.hasGlyphs = false;
    std::vector<std::uint8_t> table;
    if (!ReadImageFontCmap(key, table)) {
        return false;
    }
    if (!table.empty()) {
        ReadIvsCoverage(table, entry.coverage);
    }
    entry.glyphs.Adopt(std::move(table));
    entry.hasGlyphs = true;
    return true;
}

namespace {

// The local file behind file, and its last write time.
bool LocalFileOf(IDWriteFontFile* file, std::uint32_t faceIndex, FontFileIdentity& identity) {
    const void* key = nullptr;
    UINT32 keySize = 0;
    platform::ComPtr<IDWriteFontFileLoader> loader;
    platform::ComPtr<IDWriteLocalFontFileLoader> local;
    if (FAILED(file->GetReferenceKey(&key, &keySize)) || FAILED(file->GetLoader(loader.Put())) ||
        !loader ||
        FAILED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader),
                                      reinterpret_cast<void**>(local.Put()))) ||
        !local) {
        return false;
    }
    UINT32 length = 0;
    if (FAILED(local->GetFilePathLengthFromKey(key, keySize, &length))) {
        return false;
    }
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    if (FAILED(local->GetFilePathFromKey(key, keySize, path.data(), length + 1))) {
        return false;
    }
    path.resize(length);
    identity.path = std::move(path);
    identity.stamp = {};
    identity.faceIndex = faceIndex;
    return true;
}

} // namespace

bool IdentifyFontFile(const DirectWriteSession& session, const LOGFONTW& font,
                      FontFileIdentity& identity) {
    platform::ComPtr<IDWriteFont> matched;
    if (!MatchLogFont(session, font, matched)) {
        return false;
    }
    // Where DirectWrite can tell the file without opening the face (Windows 10 on), it is asked
    // so: opening the face is most of what reading a font costs.
    platform::ComPtr<IDWriteFont3> font3;
    platform::ComPtr<IDWriteFontFaceReference> reference;
    platform::ComPtr<IDWriteFontFile> file;
    if (SUCCEEDED(matched->QueryInterface(__uuidof(IDWriteFont3),
                                          reinterpret_cast<void**>(font3.Put()))) &&
        font3 && SUCCEEDED(font3->GetFontFaceReference(reference.Put())) && reference &&
        SUCCEEDED(reference->GetFontFile(file.Put())) && file) {
        return LocalFileOf(file.Get(), reference->GetFontFaceIndex(), identity);
    }
    platform::ComPtr<IDWriteFontFace> face;
    UINT32 files = 0;
    if (FAILED(matched->CreateFontFace(face.Put())) || !face ||
        FAILED(face->GetFiles(&files, nullptr)) || files != 1 ||
        FAILED(face->GetFiles(&files, file.Put())) || !file) {
        return false;
    }
    return LocalFileOf(file.Get(), face->GetIndex(), identity);
}

bool FontListsIvsSelector(const DirectWriteSession& session, const LOGFONTW& font) {
    platform::ComPtr<IDWriteFontFace> face;
    bool listsSelector = false;
    return OpenFontFace(session, font, face) &&
           ReadCmapTable(face.Get(),
                         [&listsSelector](std::span<const std::uint8_t> table) {
                             listsSelector = CmapHasIvsSelector(table);
                         }) &&
           listsSelector;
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
