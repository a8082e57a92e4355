// What an image of the list shows, judged by pixels: its size, whether its border is the black
// frame, and how many pixels inside the frame are not white (the glyph's ink).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace glyphwell::test {

struct ImageInk {
    int width = 0;
    int height = 0;
    bool framed = false; // every border pixel black
    int inkInside = 0;   // pixels inside the frame that are not white
};

ImageInk InkOfImage(HIMAGELIST images, int index);
// The image's pixels without alpha, row by row from the top; none when it cannot be drawn.
std::vector<DWORD> PixelsOfImage(HIMAGELIST images, int index);
ImageInk InkOfBitmap(HBITMAP bitmap);

} // namespace glyphwell::test
