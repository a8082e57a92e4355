// A font's 'cmap' table: through DirectWrite (the shared factory, its GDI interop and a font face
// per LOGFONTW) for the font list, and for the image font from the face GDI draws it in, checked
// against DirectWrite's family names. The table's bytes go to the portable reader.
#pragma once

#include "platform/ScopeGuards.h"
#include "portable/FileStamps.h"
#include "variants/CoverageList.h"
#include "variants/FaceNames.h"
#include "variants/FontCoverageCache.h"

#include <windows.h>
#include <dwrite.h>

#include <cstdint>
#include <compare>
#include <span>
#include <string>
#include <vector>

namespace glyphwell {

// The shared factory and its GDI interop. The first session creates them and the process keeps
// them, with the system font collection, until ReleaseDirectWrite: Wine rebuilds that collection
// whenever nothing holds it, which costs far more than opening a font. A session holds references
// of its own, so a release meanwhile does not pull them from under it.
class DirectWriteSession {
public:
    DirectWriteSession() noexcept;
    DirectWriteSession(const DirectWriteSession&) = delete;
    DirectWriteSession& operator=(const DirectWriteSession&) = delete;

    [[nodiscard]] bool Started() const noexcept { return static_cast<bool>(m_interop); }
    [[nodiscard]] IDWriteGdiInterop* Interop() const noexcept { return m_interop.Get(); }

private:
    platform::ComPtr<IDWriteFactory> m_factory;
    platform::ComPtr<IDWriteGdiInterop> m_interop;
};

// Lets go of the process's factory, interop and collection; the next session creates them afresh.
// Called when the plug-in is unloaded, never from DllMain: releasing them there runs under the
// loader lock.
void ReleaseDirectWrite() noexcept;

// The font face that DirectWrite matches to font; false when it matches none.
[[nodiscard]] bool OpenFontFace(const DirectWriteSession& session, const LOGFONTW& font,
                                platform::ComPtr<IDWriteFontFace>& face);

// The face DirectWrite matched to a LOGFONTW, with the Win32 family names of the matched font.
struct MatchedFace {
    platform::ComPtr<IDWriteFontFace> face;
    std::vector<LocalizedFamilyName> familyNames;
};

// Like OpenFontFace, and keeps the matched font's family names too.
[[nodiscard]] bool MatchFontFace(const DirectWriteSession& session, const LOGFONTW& font,
                                 MatchedFace& match);

// The Win32 family names of the font DirectWrite matches to font, when the face name font asks
// for is one of them (IsFamilyNameOf); false, names empty, otherwise. DirectWrite matches a near
// font to a name it does not have (a substitute); only a font that carries the name requested
// among its family names, in any locale and letter case aside as GDI takes it, is the one asked
// for. Opens no face.
[[nodiscard]] bool MatchRequestedFamily(const DirectWriteSession& session, const LOGFONTW& font,
                                        std::vector<LocalizedFamilyName>& names);

// Calls read with the face's 'cmap' bytes (empty when the font has no such table) and gives the
// table back on every way out, exceptions included. False when the table could not be asked for.
template <class Reader>
[[nodiscard]] bool ReadCmapTable(IDWriteFontFace* face, Reader&& read) {
    // DWRITE_MAKE_OPENTYPE_TAG('c', 'm', 'a', 'p'): the letters in memory order.
    constexpr UINT32 kCmapTag = 0x70616D63;
    const void* data = nullptr;
    UINT32 size = 0;
    void* context = nullptr;
    BOOL exists = FALSE;
    if (FAILED(face->TryGetFontTable(kCmapTag, &data, &size, &context, &exists))) {
        return false;
    }
    const platform::ScopedFontTable table(face, context);
    std::span<const std::uint8_t> bytes;
    if (exists && data != nullptr) {
        bytes = {static_cast<const std::uint8_t*>(data), size};
    }
    read(bytes);
    return true;
}

// The LOGFONTW of key: zeros but the charset and the face name.
[[nodiscard]] LOGFONTW LogFontOfKey(const FontKey& key);

// The family names of the font that the image font of key is (MatchRequestedFamily); false when
// no font is.
[[nodiscard]] bool FamilyNamesOfImageFont(const FontKey& key,
                                          std::vector<LocalizedFamilyName>& names);

// Fills coverage with what the image font of key lists in its 'cmap' table, read through
// GetFontData from the face that GDI selects for key's LOGFONTW, the face the images are drawn
// in. False when DirectWrite matches no font carrying the name asked for (MatchRequestedFamily),
// when GDI selects a face under none of that font's family names (a substitute), or when the
// table could not be read; a face without a 'cmap' table gives an empty list.
[[nodiscard]] bool BuildFontCoverage(const FontKey& key, CoverageList& coverage);
// The same, the entry keeping the table read for the face's glyph ids.
[[nodiscard]] bool BuildFontCoverageEntry(const FontKey& key, FontCoverageEntry& entry);

// Which file a font is in: its path, the stamp of the file's version (its write time, size and id)
// and the face's index in it.
struct FontFileIdentity {
    std::wstring path;
    FileStamp stamp;
    std::uint32_t faceIndex = 0;

    friend auto operator<=>(const FontFileIdentity&, const FontFileIdentity&) = default;
    friend bool operator==(const FontFileIdentity&, const FontFileIdentity&) = default;
};

// The file of the face that DirectWrite matches to font (its path and face index; the stamp is
// left empty for the caller to read), asked without opening the face where DirectWrite can; false
// when it matches none or the file is not a local one.
[[nodiscard]] bool IdentifyFontFile(const DirectWriteSession& session, const LOGFONTW& font,
                                    FontFileIdentity& identity);

// Whether the face DirectWrite matches to font lists an IVS selector in its 'cmap', as
// FilterIvsFontList decides for each font: false when it matches none or the table cannot be
// read.
[[nodiscard]] bool FontListsIvsSelector(const DirectWriteSession& session, const LOGFONTW& font);

// Every font of fonts, in order, whose 'cmap' lists an IVS selector; false when DirectWrite could
// not be started.
[[nodiscard]] bool FilterIvsFontList(const std::vector<LOGFONTW>& fonts,
                                     std::vector<LOGFONTW>& output);

} // namespace glyphwell
