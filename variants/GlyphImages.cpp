#include "variants/GlyphImages.h"

#include "variants/ImageFontRule.h"
#include "variants/InsertionRules.h"
#include "variants/ListOrder.h"
#include "variants/SelectedFontGlyphs.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace glyphwell {

GlyphImageFont MakeGlyphImageFont(const FontKey& key, int sizePoints, int dotsPerInch) {
    const ImageFontRequest request = ImageFontRequestFor(key, sizePoints, dotsPerInch);
    GlyphImageFont image;
    image.font.lfHeight = request.height;
    image.font.lfWeight = request.weight;
    image.font.lfCharSet = request.charSet;
    image.font.lfOutPrecision = request.outPrecision;
    image.font.lfClipPrecision = request.clipPrecision;
    image.font.lfQuality = request.quality;
    request.faceName.copy(image.font.lfFaceName, request.faceName.size());
    image.side = request.side;
    return image;
}

static_assert(kImageFontWeight == FW_NORMAL && kImageFontOutPrecision == OUT_STRING_PRECIS &&
              kImageFontClipPrecision == CLIP_STROKE_PRECIS &&
              kImageFontQuality == ANTIALIASED_QUALITY);

namespace {

// GetDpiForWindow where the system has it (Windows 10 1607 and later); looked up at run time so
// that the plug-in still loads on Windows 7.
using DpiForWindowFunction = UINT(WINAPI*)(HWND);

UINT WindowDpi(HWND window) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto dpiForWindow =
        user32 != nullptr ? reinterpret_cast<DpiForWindowFunction>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                          : nullptr;
    return dpiForWindow != nullptr && window != nullptr ? dpiForWindow(window) : 0;
}

int LogPixelsY(HWND window) {
    {
        const platform::ScopedGetDC dc(window);
        if (dc.Get() != nullptr) {
            return GetDeviceCaps(dc.Get(), LOGPIXELSY);
        }
    }
    const platform::ScopedGetDC screen(nullptr);
    return screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
}

} // namespace

int DotsPerInchOf(HWND window) {
    const UINT windowDpi = WindowDpi(window);
    return ImageDotsPerInch(windowDpi, windowDpi != 0 ? 0 : LogPixelsY(window));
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
    // The square is white already, so the glyph's cell needs no white of its own: drawn
    // transparent, the pixels are those of the opaque text drawing, and no cell is filled first.
    const int mode = SetBkMode(dc, TRANSPARENT);
    const BOOL drawn = ExtTextOutW(dc, origin.x, origin.y, ETO_GLYPH_INDEX | ETO_CLIPPED, &frame,
                                   reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
    SetBkMode(dc, mode);
    return drawn != FALSE;
}

// Paints one image on the bitmap selected into dc: white, the text (when not null) in the font
// selected into dc, by glyph id when one is given and can be drawn, and the black frame.
void PaintImage(HDC dc, int width, int height, const wchar_t* text, WORD glyph) {
    SetBkColor(dc, RGB(255, 255, 255));
    RECT frame{0, 0, width, height};
    {
        const platform::ScopedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
        FillRect(dc, &frame, white.Get());
    }
    if (text != nullptr && (glyph == 0 || !DrawCentredGlyph(dc, glyph, frame))) {
        DrawTextW(dc, text, -1, &frame, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    const platform::ScopedSelectObject hollow(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, width, height);
}

// The text of selectors[i] when covered holds it (the base, and the selector unless it is 0).
struct ImageText {
    bool covered = false;
    WideString text;
};
ImageText TextOf(std::uint32_t base, std::uint32_t selector, const std::u32string& covered) {
    const bool isCovered = std::find(covered.begin(), covered.end(), selector) != covered.end();
    return {isCovered, isCovered ? ReplacementText(base, selector) : WideString()};
}

// Adds bitmap to images; false when it is missing or cannot be added (a missing image would shift
// every later one onto the wrong item).
bool AddImage(HIMAGELIST images, const platform::ScopedBitmap& bitmap) {
    return bitmap.Get() != nullptr && ImageList_Add(images, bitmap.Get(), nullptr) >= 0;
}

// Every image drawn as text, one font creation per covered image.
bool AddImagesAsText(HIMAGELIST images, HDC compatibleWith, int width, int height,
                     const LOGFONTW& font, std::uint32_t base, const std::u32string& covered,
                     const std::u32string& selectors) {
    for (const std::uint32_t selector : selectors) {
        const ImageText image = TextOf(base, selector, covered);
        if (!AddImage(images, RenderGlyphImage(compatibleWith, width, height, font,
                                               image.covered ? image.text.c_str() : nullptr))) {
            return false;
        }
    }
    return true;
}

// A 24-bit bitmap of count images of width × height side by side, rows from the top. Null when
// it cannot be made or its width would not fit an int.
platform::ScopedBitmap CreateImageStrip(HDC compatibleWith, int width, int height,
                                        std::size_t count) {
    if (width <= 0 || height <= 0 || count == 0 ||
        count > static_cast<std::size_t>(std::numeric_limits<int>::max() / width)) {
        return {};
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width * static_cast<int>(count);
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return platform::ScopedBitmap(
        CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

// Every image by glyph id where the font gives one: the image font is made once and, unless
// knownGlyphs gives them (one per selector), the glyph ids read from its 'cmap' table once for
// the list. The images are painted side by side into one strip, in one memory device context with
// the font selected once (each image under its own viewport origin, so that it is drawn exactly
// as alone), and the image list cuts the strip into its images in one addition. Without that
// device context or font, every image is drawn as text.
bool AddImagesByGlyphId(HIMAGELIST images, HDC compatibleWith, int width, int height,
                        const LOGFONTW& font, std::uint32_t base, const std::u32string& covered,
                        const std::u32string& selectors,
                        const std::vector<std::uint16_t>* knownGlyphs) {
    const platform::ScopedMemoryDC memory(compatibleWith);
    const platform::ScopedFont imageFont(CreateFontIndirectW(&font));
    if (memory.Get() == nullptr || imageFont.Get() == nullptr) {
        return AddImagesAsText(images, compatibleWith, width, height, font, base, covered,
                               selectors);
    }
    if (selectors.empty()) {
        return true;
    }
    const platform::ScopedBitmap strip(
        CreateImageStrip(compatibleWith, width, height, selectors.size()));
    if (strip.Get() == nullptr) {
        return false;
    }
    {
        // Deselected before the addition: the image list selects the strip into a device context
        // of its own to copy it.
        const platform::ScopedSelectObject selectStrip(memory.Get(), strip.Get());
        const platform::ScopedSelectObject selectFont(memory.Get(), imageFont.Get());
        std::optional<SelectedFontGlyphs> glyphs;
        if (knownGlyphs == nullptr) {
            glyphs.emplace(memory.Get());
        }
        for (std::size_t i = 0; i < selectors.size(); ++i) {
            const std::uint32_t selector = selectors[i];
            const ImageText image = TextOf(base, selector, covered);
            WORD glyph = 0;
            if (image.covered) {
                if (knownGlyphs != nullptr) {
                    glyph = i < knownGlyphs->size() ? (*knownGlyphs)[i] : WORD{0};
                } else {
                    (void)glyphs->GlyphOf(base, selector, glyph);
                }
            }
            SetViewportOrgEx(memory.Get(), static_cast<int>(i) * width, 0, nullptr);
            PaintImage(memory.Get(), width, height, image.covered ? image.text.c_str() : nullptr,
                       glyph);
        }
        SetViewportOrgEx(memory.Get(), 0, 0, nullptr);
    }
    const int before = ImageList_GetImageCount(images);
    return ImageList_Add(images, strip.Get(), nullptr) == before &&
           ImageList_GetImageCount(images) == before + static_cast<int>(selectors.size());
}

// An empty image list for count images: 24 bits hold every grey that GDI draws, with no palette
// to bend them and no alpha channel that the list could take for transparency; room for every
// image from the start, so that adding them never grows it.
platform::ScopedImageList CreateImageList(int width, int height, std::size_t count) {
    const int initial = count < static_cast<std::size_t>(std::numeric_limits<int>::max())
                            ? static_cast<int>(count)
                            : 0;
    return platform::ScopedImageList(ImageList_Create(width, height, ILC_COLOR24, initial, 0));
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
    const platform::ScopedSelectObject selectBitmap(memory.Get(), bitmap.Get());
    if (text == nullptr) {
        PaintImage(memory.Get(), width, height, nullptr, 0);
        return bitmap;
    }
    const platform::ScopedFont glyphFont(CreateFontIndirectW(&font));
    const platform::ScopedSelectObject selectFont(memory.Get(), glyphFont.Get());
    PaintImage(memory.Get(), width, height, text, glyph);
    return bitmap;
}

platform::ScopedImageList BuildGlyphImageList(HDC compatibleWith, int width, int height,
                                              const LOGFONTW& font, std::uint32_t base,
                                              const std::u32string& covered,
                                              const std::u32string& selectors,
                                              GlyphDrawing drawing) {
    platform::ScopedImageList images = CreateImageList(width, height, selectors.size());
    if (images.Get() == nullptr) {
        return images;
    }
    const bool added = drawing == GlyphDrawing::ByGlyphId
                           ? AddImagesByGlyphId(images.Get(), compatibleWith, width, height, font,
                                                base, covered, selectors, nullptr)
                           : AddImagesAsText(images.Get(), compatibleWith, width, height, font,
                                             base, covered, selectors);
    if (!added) {
        return {};
    }
    return images;
}

platform::ScopedImageList BuildGlyphImageList(HDC compatibleWith, int width, int height,
                                              const LOGFONTW& font, std::uint32_t base,
                                              const std::u32string& covered,
                                              const std::u32string& selectors,
                                              const std::vector<std::uint16_t>& glyphs) {
    platform::ScopedImageList images = CreateImageList(width, height, selectors.size());
    if (images.Get() == nullptr) {
        return images;
    }
    if (!AddImagesByGlyphId(images.Get(), compatibleWith, width, height, font, base, covered,
                            selectors, &glyphs)) {
        return {};
    }
    return images;
}

} // namespace glyphwell
