// The images follow the DPI of the bar's window: its own DPI where the system can tell it, the
// system's LOGPIXELSY where it cannot (Windows 7), and they are drawn again when the window moves
// to a monitor of another DPI.
#include "BarHostFixture.h"

namespace glyphwell::test {
namespace {

using BarDpiTest = BarHostTest;

// The side of the images that the bar's list shows; 0 without an image list.
int ImageSide(HWND list) {
    const auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    int width = 0;
    int height = 0;
    if (images == nullptr || !ImageList_GetIconSize(images, &width, &height)) {
        return 0;
    }
    EXPECT_EQ(width, height);
    return width;
}

int ScreenLogPixelsY() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// |−MulDiv(32, dpi, 72) × 1.2| for the default 32 points.
int SideAt(int dpi) {
    return static_cast<int>(MulDiv(32, dpi, 72) * 1.2);
}

TEST_F(BarDpiTest, ImagesAreDrawnForTheWindowsDpiAndAgainWhenItChanges) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::Host& host = StartWithSettings();
    host.SetDpiLookupAnswer(devhost::DpiLookupAnswer::Fixed, 96);
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    HWND list = List(main);
    ASSERT_GT(ItemCount(list), 1);
    EXPECT_EQ(ImageSide(list), 51);

    struct Step {
        devhost::DpiLookupAnswer answer;
        UINT dpi;
        int side;
    };
    const Step steps[] = {
        {devhost::DpiLookupAnswer::Fixed, 144, 76},  // a monitor at 150 %
        {devhost::DpiLookupAnswer::Fixed, 192, 102}, // at 200 %
        {devhost::DpiLookupAnswer::Fixed, 96, 51},   // back on the first monitor
        // No GetDpiForWindow: the system's DPI of the device context.
        {devhost::DpiLookupAnswer::Missing, 0, SideAt(ScreenLogPixelsY())},
    };
    int before = ImageSide(list);
    for (const Step& step : steps) {
        host.SetDpiLookupAnswer(step.answer, step.dpi);
        host.Pump();
        EXPECT_EQ(ImageSide(list), before) << "nothing is drawn before the DPI changes";
        host.SendDpiChanged(main);
        host.Pump();
        EXPECT_EQ(ImageSide(list), step.side) << step.dpi;
        EXPECT_GT(ItemCount(list), 1) << "the list is filled again";
        before = step.side;
    }
}

} // namespace
} // namespace glyphwell::test
