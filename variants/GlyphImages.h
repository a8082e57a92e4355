// The pictures of the variant list: one white, framed square per sequence, drawn with GDI.
#pragma once

#include "platform/ScopeGuards.h"
#include "variants/FontCoverageCache.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

namespace glyphwell {

// The image font of key at sizePoints on a device of dotsPerInch, and the side of its images.
struct GlyphImageFont {
    LOGFONTW font{};
    int side = 0;
};
[[nodiscard]] GlyphImageFont MakeGlyphImageFont(const FontKey& key, int sizePoints,
                                                int dotsPerInch);

// LOGPIXELSY of the window's device context, or of the screen when the window gives none.
[[nodiscard]] int DotsPerInchOf(HWND window);

// A new width × height bitmap: white, the text (when not null) centred in font, and a one-pixel
// black frame. Null bitmap when GDI could not make it.
[[nodiscard]] platform::ScopedBitmap RenderGlyphImage(HDC compatibleWith, int width, int height,
                                                      const LOGFONTW& font, const wchar_t* text);

// Image i for selectors[i]: the base followed by the selector (0: the base alone) when covered
// holds it, an empty frame otherwise. Null list when it could not be created.
[[nodiscard]] platform::ScopedImageList BuildGlyphImageList(HDC compatibleWith, int width,
                                                            int height, const LOGFONTW& font,
                                                            std::uint32_t base,
                                                            const std::u32string& covered,
                                                            const std::u32string& selectors);

} // namespace glyphwell
