#include "variants/GlyphImages.h"

#include "variants/InsertionRules.h"
#include "variants/ListOrder.h"
#include "variants/SelectedFontGlyphs.h"

#include <algorithm>
#include <vector>

namespace glyphwell {

GlyphImageFont MakeGlyphImageFont(const FontKey& key, int sizePoints, int dotsPerInch) {
    GlyphImageFont image;
    image.font.lfHeight = -MulDiv(sizePoints, dotsPerInch, 72);
    image.font.lfWeight = FW_NORMAL;
    image.font.lfCharSet = key.charSet;
    image.font.lfOutPrecision = OUT_STRING_PRECIS;
    image.font.lfClipPrecision = CLIP_STROKE_PRECIS;
    const WideString name = FaceNameForLogFont(key.faceName);
    name.copy(image.font.lfFaceName, name.size());
    image.side = GlyphImageSide(image.font.lfHeight);
    return image;
}

int DotsPerInchOf(HWND window) {
    {
        const platform::ScopedGetDC dc(window);
        if (dc.Get() != nullptr) {
            return GetDeviceCaps(dc.Get(), LOGPIXELSY);
        }
    }
    const platform::ScopedGetDC screen(nullptr);
    return screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
}

namespace {

// Draws glyph of the font selected into dc where DrawTextW with DT_SINGLELINE | DT_CENTER |
// DT_VCENTER would draw a text of the glyph's advance and the font's cell height, clipped to frame
// as DrawTextW clips. False when the glyph cannot be measured.
bool DrawCentredGlyph(HDC dc, WORD glyph, const RECT& frame) {
    SIZE size{};
    if (!GetTextExtentPointI(dc, &glyph, 1, &size)) {
        return false;
    }
    const POINT origin = CentredOrigin(frame, size);
    return ExtTextOutW(dc, origin.x, origin.y, ETO_GLYPH_INDEX | ETO_CLIPPED, &frame,
                       reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr) != FALSE;
}

// The glyph id of each covered selector of the list (0 where none is found), read from the image
// font's 'cmap' table once for the whole list.
std::vector<WORD> GlyphsOf(HDC compatibleWith, const LOGFONTW& font, std::uint32_t base,
                           const std::u32string& covered) {
    std::vector<WORD> glyphs(covered.size(), 0);
    const platform::ScopedMemoryDC probe(compatibleWith);
    const platform::ScopedFont probeFont(CreateFontIndirectW(&font));
    if (probe.Get() == nullptr || probeFont.Get() == nullptr) {
        return glyphs;
    }
    const platform::ScopedSelectObject select(probe.Get(), probeFont.Get());
    const SelectedFontGlyphs lookup(probe.Get());
    for (std::size_t i = 0; i < covered.size(); ++i) {
        (void)lookup.GlyphOf(base, covered[i], glyphs[i]);
    }
    return glyphs;
}

} // namespace

platform::ScopedBitmap RenderGlyphImage(HDC compatibleWith, int width, int height,
                                        const LOGFONTW& font, const wchar_t* text, WORD glyph) {
    const platform::ScopedMemoryDC memory(compatibleWith);
    if (memory.Get() == nullptr) {
        return {};
    }
    platform::ScopedBitmap bitmap(CreateCompatibleBitmap(compatibleWith, width, height));
    if (bitmap.Get() == nullptr) {
        return {};
    }
    const HDC dc = memory.Get();
    const platform::ScopedSelectObject selectBitmap(dc, bitmap.Get());
    SetBkColor(dc, RGB(255, 255, 255));
    RECT frame{0, 0, width, height};
    {
        const platform::ScopedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
        FillRect(dc, &frame, white.Get());
    }
    if (text != nullptr) {
        const platform::ScopedFont glyphFont(CreateFontIndirectW(&font));
        const platform::ScopedSelectObject selectFont(dc, glyphFont.Get());
        if (glyph == 0 || !DrawCentredGlyph(dc, glyph, frame)) {
            DrawTextW(dc, text, -1, &frame, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
    {
        const platform::ScopedSelectObject hollow(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, width, height);
    }
    return bitmap;
}

platform::ScopedImageList BuildGlyphImageList(HDC compatibleWith, int width, int height,
                                              const LOGFONTW& font, std::uint32_t base,
                                              const std::u32string& covered,
                                              const std::u32string& selectors,
                                              GlyphDrawing drawing) {
    platform::ScopedImageList images(ImageList_Create(width, height, ILC_COLOR8, 0, 0));
    if (images.Get() == nullptr) {
        return images;
    }
    const std::vector<WORD> glyphs = drawing == GlyphDrawing::ByGlyphId
                                         ? GlyphsOf(compatibleWith, font, base, covered)
                                         : std::vector<WORD>(covered.size(), 0);
    for (const std::uint32_t selector : selectors) {
        const auto found = std::find(covered.begin(), covered.end(), selector);
        const bool isCovered = found != covered.end();
        const WideString text = isCovered ? ReplacementText(base, selector) : WideString();
        const WORD glyph =
            isCovered ? glyphs[static_cast<std::size_t>(found - covered.begin())] : 0;
        const platform::ScopedBitmap bitmap = RenderGlyphImage(
            compatibleWith, width, height, font, isCovered ? text.c_str() : nullptr, glyph);
        // A missing image would shift every later one onto the wrong item.
        if (bitmap.Get() == nullptr || ImageList_Add(images.Get(), bitmap.Get(), nullptr) < 0) {
            return {};
        }
    }
    return images;
}

} // namespace glyphwell
