// Every pixel of a list image is grey (R = G = B), whatever the system's font smoothing: the image
// list keeps what GDI drew, and the glyphs are drawn with grey antialiasing, so that ClearType,
// Windows' default, cannot add colour fringes. Run alone: switching ClearType on changes how every
// program of the prefix draws text meanwhile.
#include "tests/windows/variants/ImageInk.h"

#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// The user's font smoothing values under HKCU\Control Panel\Desktop, switched to ClearType (RGB
// subpixels) for the life of the object and put back as they were afterwards.
class ClearTypeSwitchedOn {
public:
    ClearTypeSwitchedOn() {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        for (Saved& saved : m_saved) {
            DWORD type = 0;
            DWORD size = sizeof saved.data;
            if (RegQueryValueExW(m_key, saved.name, nullptr, &type, saved.data, &size) ==
                ERROR_SUCCESS) {
                saved.type = type;
                saved.size = size;
            }
        }
        const wchar_t two[] = L"2";
        const DWORD clearType = 2; // FE_FONTSMOOTHINGCLEARTYPE
        const DWORD rgb = 1;       // FE_FONTSMOOTHINGORIENTATIONRGB
        m_on = RegSetValueExW(m_key, L"FontSmoothing", 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(two), sizeof two) == ERROR_SUCCESS &&
               RegSetValueExW(m_key, L"FontSmoothingType", 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&clearType),
                              sizeof clearType) == ERROR_SUCCESS &&
               RegSetValueExW(m_key, L"FontSmoothingOrientation", 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&rgb), sizeof rgb) == ERROR_SUCCESS;
    }
    ~ClearTypeSwitchedOn() {
        if (m_key == nullptr) {
            return;
        }
        for (const Saved& saved : m_saved) {
            if (saved.type) {
                RegSetValueExW(m_key, saved.name, 0, *saved.type, saved.data, saved.size);
            } else {
                RegDeleteValueW(m_key, saved.name);
            }
        }
        RegCloseKey(m_key);
    }
    ClearTypeSwitchedOn(const ClearTypeSwitchedOn&) = delete;
    ClearTypeSwitchedOn& operator=(const ClearTypeSwitchedOn&) = delete;

    bool On() const { return m_on; }

private:
    struct Saved {
        const wchar_t* name;
        std::optional<DWORD> type;
        BYTE data[64] = {};
        DWORD size = 0;
    };
    HKEY m_key = nullptr;
    bool m_on = false;
    Saved m_saved[3] = {Saved{L"FontSmoothing", {}, {}, 0}, Saved{L"FontSmoothingType", {}, {}, 0},
                        Saved{L"FontSmoothingOrientation", {}, {}, 0}};
};

enum class Smoothing { AsTheSystemHasIt, ClearType };

struct GreyCase {
    const char* name;
    Smoothing smoothing;
    GlyphDrawing drawing;
};

// The first non-grey pixel of each image, described; nothing when every pixel is grey.
std::vector<std::string> ColouredPixels(HIMAGELIST images) {
    std::vector<std::string> found;
    for (int i = 0; i < ImageList_GetImageCount(images); ++i) {
        const std::vector<DWORD> pixels = PixelsOfImage(images, i);
        int coloured = 0;
        char first[64] = {};
        for (const DWORD pixel : pixels) {
            const DWORD b = pixel & 0xFF;
            const DWORD g = (pixel >> 8) & 0xFF;
            const DWORD r = (pixel >> 16) & 0xFF;
            if (r != g || g != b) {
                if (coloured++ == 0) {
                    snprintf(first, sizeof first, "#%06lx", static_cast<unsigned long>(pixel));
                }
            }
        }
        if (coloured > 0) {
            found.push_back("image " + std::to_string(i) + ": " + std::to_string(coloured) +
                            " pixels, the first " + first);
        }
    }
    return found;
}

class GreyImageTest : public testing::TestWithParam<GreyCase> {};

TEST_P(GreyImageTest, EveryPixelOfEveryImageIsGrey) {
    const GreyCase& c = GetParam();
    std::optional<ClearTypeSwitchedOn> clearType;
    if (c.smoothing == Smoothing::ClearType) {
        clearType.emplace();
        ASSERT_TRUE(clearType->On()) << "the font smoothing values could not be written";
    }
    // 葛 in IPAmj Mincho: the base alone, two sequences it covers and one it does not.
    const GlyphImageFont font = MakeGlyphImageFont({L"IPAmjMincho", SHIFTJIS_CHARSET}, 32, 96);
    const std::u32string selectors{0, 0xE0100, 0xE0102, 0xE0103};
    const std::u32string covered{0, 0xE0102, 0xE0103};
    const platform::ScopedGetDC screen(nullptr);
    const platform::ScopedImageList images = BuildGlyphImageList(
        screen.Get(), font.side, font.side, font.font, 0x845B, covered, selectors, c.drawing);
    ASSERT_NE(images.Get(), nullptr);
    ASSERT_EQ(ImageList_GetImageCount(images.Get()), 4);
    EXPECT_GT(InkOfImage(images.Get(), 0).inkInside, 100) << "the base is drawn";
    EXPECT_GT(InkOfImage(images.Get(), 2).inkInside, 100) << "a covered sequence is drawn";
    const std::vector<std::string> coloured = ColouredPixels(images.Get());
    EXPECT_TRUE(coloured.empty()) << testing::PrintToString(coloured);
}

INSTANTIATE_TEST_SUITE_P(
    Smoothings, GreyImageTest,
    testing::Values(
        GreyCase{"SystemSmoothingByGlyphId", Smoothing::AsTheSystemHasIt, GlyphDrawing::ByGlyphId},
        GreyCase{"SystemSmoothingAsText", Smoothing::AsTheSystemHasIt, GlyphDrawing::ByText},
        GreyCase{"ClearTypeByGlyphId", Smoothing::ClearType, GlyphDrawing::ByGlyphId},
        GreyCase{"ClearTypeAsText", Smoothing::ClearType, GlyphDrawing::ByText}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace glyphwell::test
