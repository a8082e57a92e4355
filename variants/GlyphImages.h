// The pictures of the variant list: one white, framed square per sequence, drawn with GDI.
#pragma once

#include "platform/ScopeGuards.h"
#include "variants/FontCoverageCache.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell {

// The image font of key at sizePoints on a device of dotsPerInch, and the side of its images.
struct GlyphImageFont {
    LOGFONTW font{};
    int side = 0;
};
[[nodiscard]] GlyphImageFont MakeGlyphImageFont(const FontKey& key, int sizePoints,
                                                int dotsPerInch);

// The DPI of the window (its monitor's, on a per-monitor aware host) where the system can tell it;
// otherwise LOGPIXELSY of the window's device context, or of the screen when the window gives none.
[[nodiscard]] int DotsPerInchOf(HWND window);

// A new width × height bitmap: white, the text (when not null) centred in font, and a one-pixel
// black frame. With a glyph id (not 0) the text is drawn as that one glyph of the font, placed
// where DrawTextW would place a text of the glyph's advance; without one, by DrawTextW. Null
// bitmap when GDI could not make it.
[[nodiscard]] platform::ScopedBitmap RenderGlyphImage(HDC compatibleWith, int width, int height,
                                                      const LOGFONTW& font, const wchar_t* text,
                                                      WORD glyph = 0);

// How BuildGlyphImageList draws a covered sequence: by the glyph id that the font's 'cmap' table
// gives it (the system's text drawing may ignore the selector), or as text.
enum class GlyphDrawing { ByGlyphId, ByText };

// Image i for selectors[i]: the base followed by the selector (0: the base alone) when covered
// holds it, an empty frame otherwise. A covered sequence is drawn by its glyph id where the font
// gives one, otherwise (or with GlyphDrawing::ByText) as text. Null list when it could not be
// created.
[[nodiscard]] platform::ScopedImageList
BuildGlyphImageList(HDC compatibleWith, int width, int height, const LOGFONTW& font,
                    std::uint32_t base, const std::u32string& covered,
                    const std::u32string& selectors,
                    GlyphDrawing drawing = GlyphDrawing::ByGlyphId);

// The same by glyph id, with glyphs[i] the glyph of selectors[i] as the font's cache entry gives
// it (0: drawn as text), so that the font's 'cmap' table is not read again for the list.
[[nodiscard]] platform::ScopedImageList
BuildGlyphImageList(HDC compatibleWith, int width, int height, const LOGFONTW& font,
                    std::uint32_t base, const std::u32string& covered,
                    const std::u32string& selectors, const std::vector<std::uint16_t>& glyphs);

} // namespace glyphwell
