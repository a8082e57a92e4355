#include "variants/GlyphImages.h"

#include "variants/InsertionRules.h"
#include "variants/ListOrder.h"

#include <algorithm>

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

platform::ScopedBitmap RenderGlyphImage(HDC compatibleWith, int width, int height,
                                        const LOGFONTW& font, const wchar_t* text) {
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
        DrawTextW(dc, text, -1, &frame, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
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
                                              const std::u32string& selectors) {
    platform::ScopedImageList images(ImageList_Create(width, height, ILC_COLOR8, 0, 0));
    if (images.Get() == nullptr) {
        return images;
    }
    for (const std::uint32_t selector : selectors) {
        const bool isCovered = std::find(covered.begin(), covered.end(), selector) != covered.end();
        const WideString text = isCovered ? ReplacementText(base, selector) : WideString();
        const platform::ScopedBitmap bitmap = RenderGlyphImage(compatibleWith, width, height, font,
                                                               isCovered ? text.c_str() : nullptr);
        // A missing image would shift every later one onto the wrong item.
        if (bitmap.Get() == nullptr || ImageList_Add(images.Get(), bitmap.Get(), nullptr) < 0) {
            return {};
        }
    }
    return images;
}

} // namespace glyphwell
