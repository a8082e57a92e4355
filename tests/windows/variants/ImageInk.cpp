/*
 * Turns an image, from an image list or a bitmap, into pixels that the tests can judge: its size,
 * whether its outermost pixels are all black, and how many pixels inside are not white. Both kinds
 * are drawn into a 32-bit copy first, so one routine judges them whatever format they are stored
 * in. An image that cannot be read yields no pixels.
 */
#include "tests/windows/variants/ImageInk.h"

#include "platform/ScopeGuards.h"

#include <vector>

namespace glyphwell::test {
namespace {

// Draws with draw into a 32-bit top-down copy of width × height: its pixels without alpha, row
// by row, or none when the copy cannot be made.
template <class Draw>
std::vector<DWORD> DrawnPixels(int width, int height, Draw draw) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel (x, y) is at y * width + x. Rows of
    // 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const platform::ScopedMemoryDC dc(nullptr);
    const platform::ScopedBitmap copy(
        CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (copy.Get() == nullptr) {
        return {};
    }
    {
        const platform::ScopedSelectObject select(dc.Get(), copy.Get());
        draw(dc.Get());
        // GDI may batch its calls, so the drawing must be finished before the bits are read
        // directly.
        GdiFlush();
    }
    const auto* first = static_cast<const DWORD*>(bits);
    // The bits belong to the bitmap, which goes when this function returns, hence the copy.
    std::vector<DWORD> pixels(first,
                              first + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (DWORD& pixel : pixels) {
        // The top byte is no colour: with it, a white pixel stored as 0xFFFFFFFF would not equal
        // 0xFFFFFF.
        pixel &= 0xFFFFFF;
    }
    return pixels;
}

ImageInk Judge(int width, int height, const std::vector<DWORD>& pixels) {
    ImageInk ink;
    ink.width = width;
    ink.height = height;
    // Without pixels the size is still reported, but neither frame nor ink is claimed.
    if (pixels.empty()) {
        return ink;
    }
    ink.framed = true;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const DWORD pixel = pixels[static_cast<size_t>(y * width + x)];
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (border) {
                // One border pixel that is not pure black is enough to lose the frame.
                ink.framed = ink.framed && pixel == 0;
            } else if (pixel != 0xFFFFFF) {
                // Grey edge pixels of antialiased glyphs count as much as black ones.
                ++ink.inkInside;
            }
        }
    }
    return ink;
}

bool ImageSize(HIMAGELIST images, int index, int& width, int& height) {
    IMAGEINFO info{};
    if (!ImageList_GetImageInfo(images, index, &info)) {
        return false;
    }
    width = info.rcImage.right - info.rcImage.left;
    height = info.rcImage.bottom - info.rcImage.top;
    return true;
}

} // namespace

std::vector<DWORD> PixelsOfImage(HIMAGELIST images, int index) {
    int width = 0;
    int height = 0;
    if (!ImageSize(images, index, width, height)) {
        return {};
    }
    return DrawnPixels(width, height,
                       [&](HDC dc) { ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL); });
}

ImageInk InkOfImage(HIMAGELIST images, int index) {
    int width = 0;
    int height = 0;
    if (!ImageSize(images, index, width, height)) {
        return {};
    }
    return Judge(width, height, PixelsOfImage(images, index));
}

ImageInk InkOfBitmap(HBITMAP bitmap) {
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    return Judge(shape.bmWidth, shape.bmHeight,
                 DrawnPixels(shape.bmWidth, shape.bmHeight, [&](HDC dc) {
                     const platform::ScopedMemoryDC source(dc);
                     // Declared after the source DC and so undone before it: the caller's bitmap
                     // is deselected by the time the DC is deleted.
                     const platform::ScopedSelectObject select(source.Get(), bitmap);
                     BitBlt(dc, 0, 0, shape.bmWidth, shape.bmHeight, source.Get(), 0, 0, SRCCOPY);
                 }));
}

} // namespace glyphwell::test
