#include "tests/windows/variants/ImageInk.h"

#include "platform/ScopeGuards.h"

#include <vector>

namespace glyphwell::test {
namespace {

// Draws with draw into a 32-bit top-down copy of width × height and judges the pixels.
template <class Draw>
ImageInk Judge(int width, int height, Draw draw) {
    ImageInk ink;
    ink.width = width;
    ink.height = height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const platform::ScopedMemoryDC dc(nullptr);
    const platform::ScopedBitmap copy(
        CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (copy.Get() == nullptr) {
        return ink;
    }
    {
        const platform::ScopedSelectObject select(dc.Get(), copy.Get());
        draw(dc.Get());
        GdiFlush();
    }
    const auto* pixels = static_cast<const DWORD*>(bits);
    ink.framed = true;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const DWORD pixel = pixels[y * width + x] & 0xFFFFFF;
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (border) {
                ink.framed = ink.framed && pixel == 0;
            } else if (pixel != 0xFFFFFF) {
                ++ink.inkInside;
            }
        }
    }
    return ink;
}

} // namespace

ImageInk InkOfImage(HIMAGELIST images, int index) {
    IMAGEINFO info{};
    if (!ImageList_GetImageInfo(images, index, &info)) {
        return {};
    }
    const int width = info.rcImage.right - info.rcImage.left;
    const int height = info.rcImage.bottom - info.rcImage.top;
    return Judge(width, height,
                 [&](HDC dc) { ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL); });
}

ImageInk InkOfBitmap(HBITMAP bitmap) {
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    return Judge(shape.bmWidth, shape.bmHeight, [&](HDC dc) {
        const platform::ScopedMemoryDC source(dc);
        const platform::ScopedSelectObject select(source.Get(), bitmap);
        BitBlt(dc, 0, 0, shape.bmWidth, shape.bmHeight, source.Get(), 0, 0, SRCCOPY);
    });
}

} // namespace glyphwell::test
