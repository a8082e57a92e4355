/*
 * Turns the state of a main window into indented lines of text, taking the document, caret and
 * panels from the Host and the rest from the windows themselves. DescribePicture writes the window
 * size and the caret's position, finds the caret's line in the whole text, and then goes through
 * the open panels. For a panel with a list view, DescribeList asks the control for its items and
 * HasInk renders each item's image to tell a drawn one from a bare frame. Nothing is kept between
 * calls.
 */
#include "devhost/PictureDescription.h"

#include "devhost/Handles.h"

#include <commctrl.h>

#include <cstdint>
#include <cwchar>
#include <vector>

namespace devhost {

namespace {

// Side 2 and any value without a case of its own come out as "right".
const wchar_t* SideName(int side) {
    switch (side) {
    case 0:
        return L"left";
    case 1:
        return L"top";
    case 3:
        return L"bottom";
    default:
        return L"right";
    }
}

// Pads to at least four hex digits and lets longer values grow: 0x41 gives U+0041, 0x1F600 gives
// U+1F600.
std::wstring CodePointName(uint32_t codePoint) {
    wchar_t text[16];
    swprintf(text, 16, L"U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// The code point at a UTF-16 column of the line, or 0 past its end.
uint32_t CodePointAt(const std::wstring& line, int64_t column) {
    if (column < 0 || static_cast<size_t>(column) >= line.size()) {
        return 0;
    }
    const auto at = static_cast<size_t>(column);
    const wchar_t high = line[at];
    if (high >= 0xD800 && high <= 0xDBFF && at + 1 < line.size()) {
        const wchar_t low = line[at + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each surrogate carries ten bits above the base 0x10000: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) +
                   (static_cast<uint32_t>(low) - 0xDC00);
        }
    }
    // A surrogate without its partner is returned as it stands, and so is the low half when the
    // column points into the middle of a pair.
    return high;
}

// Whether image `index` of the list has ink inside its one-pixel frame: drawn onto white in a
// 32-bit picture of its own and looked at pixel by pixel.
bool HasInk(HIMAGELIST images, int index) {
    int width = 0;
    int height = 0;
    // Below three pixels either way nothing lies inside the frame, so there is nothing to look at.
    if (images == nullptr || !ImageList_GetIconSize(images, &width, &height) || width < 3 ||
        height < 3) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, and 32-bit rows have no padding, so
    // pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const MemoryDc dc(nullptr);
    const Bitmap picture(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (dc.Get() == nullptr || picture.Get() == nullptr || bits == nullptr) {
        return false;
    }
    const HGDIOBJ old = SelectObject(dc.Get(), picture.Get());
    const RECT all{0, 0, width, height};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(images, index, dc.Get(), 0, 0, ILD_NORMAL);
    // GDI may batch its drawing; without the flush the bits read below could still lack the image.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back before picture leaves scope.
    SelectObject(dc.Get(), old);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            // The top byte is no part of the colour and is masked off. Ink is anything but pure
            // white, so an image drawn in white alone counts as empty.
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                return true;
            }
        }
    }
    return false;
}

std::wstring DescribeList(HWND list) {
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    std::wstring out = L": " + std::to_wstring(count) + (count == 1 ? L" item" : L" items") + L"\n";
    for (int i = 0; i < count; ++i) {
        wchar_t label[128] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        item.iItem = i;
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
        item.pszText = label;
        item.cchTextMax = static_cast<int>(std::size(label));
        // An item that cannot be read gets no line, though the count in the heading still includes
        // it.
        if (SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) == FALSE) {
            continue;
        }
        // State images are numbered from 1; for list view check boxes 1 is unchecked and 2 is
        // checked.
        const bool checked = (item.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        out += std::wstring(L"    ") + (checked ? L"[x] " : L"[ ] ") + label;
        out += HasInk(images, item.iImage) ? L"  drawn" : L"  empty frame";
        if ((item.state & LVIS_SELECTED) != 0) {
            out += L", selected";
        }
        out += L"\n";
    }
    return out;
}

} // namespace

std::wstring DescribePicture(const Host& host, HWND main) {
    RECT window{};
    GetWindowRect(main, &window);
    std::wstring out = L"the development host's window, " +
                       std::to_wstring(window.right - window.left) + L" x " +
                       std::to_wstring(window.bottom - window.top) + L"\n";
    int64_t line = 0;
    int64_t column = 0;
    host.Caret(main, &line, &column);
    const std::wstring text = host.Text(main);
    size_t start = 0;
    for (int64_t l = 0; l < line && start != std::wstring::npos; ++l) {
        start = text.find(L'\n', start);
        start = start == std::wstring::npos ? start : start + 1;
    }
    const std::wstring lineText = start == std::wstring::npos
                                      ? std::wstring()
                                      : text.substr(start, text.find(L'\n', start) - start);
    out += L"  the document: the caret at line " + std::to_wstring(line + 1) + L", column " +
           std::to_wstring(column + 1);
    // 0 at the end of the line, in which case no character is named after the position.
    const uint32_t atCaret = CodePointAt(lineText, column);
    if (atCaret != 0) {
        // A code point from 0x10000 up takes two UTF-16 units, and cutting out one would leave
        // half a character.
        out += L", before " +
               lineText.substr(static_cast<size_t>(column), atCaret >= 0x10000 ? 2 : 1) + L" " +
               CodePointName(atCaret);
    }
    out += L"\n";
    const std::vector<BarInfo> bars = host.Bars(main);
    if (bars.empty()) {
        out += L"  no panel is open\n";
    }
    for (const BarInfo& bar : bars) {
        out += L"  the panel \"" + bar.title + L"\" at the " + SideName(bar.side);
        // Finds the first list view among the dialog's direct children; one nested deeper is not
        // found.
        const HWND list = FindWindowExW(bar.dialog, nullptr, WC_LISTVIEWW, nullptr);
        out += list != nullptr ? DescribeList(list) : std::wstring(L", without a list\n");
    }
    return out;
}

} // namespace devhost
