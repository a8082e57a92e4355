// Menu 126 (the custom bar's context menu) and the version block.
#include "tests/windows/resources/GlyphwellResourceTest.h"
#include "tests/windows/resources/ResourceTemplates.h"

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

using MenuAndVersionTest = GlyphwellResourceTest;

// Each size is asserted before front() is called, since front() on an empty vector is undefined.
TEST_F(MenuAndVersionTest, ContextMenuIsOnePopupWithThePropertiesItem) {
    const auto menu = ParseMenuTemplate(ResourceBytes(module(), RT_MENU, 126));
    ASSERT_TRUE(menu.has_value()) << "menu 126 missing in Japanese, or runs short";
    ASSERT_EQ(menu->size(), 1u);
    const MenuItem& popup = menu->front();
    EXPECT_NE(popup.flags & MF_POPUP, 0);
    ASSERT_EQ(popup.children.size(), 1u);
    const MenuItem& item = popup.children.front();
    // MF_END marks the last entry of its level in the template. A lone item carries it, so it is
    // masked out; any other bit, such as grayed, checked or popup, fails.
    EXPECT_EQ(item.flags & ~MF_END, 0) << "a plain enabled item";
    EXPECT_EQ(item.id, 40038);
    EXPECT_EQ(item.text, L"プラグインのプロパティ(&I)");
}

// The bar takes the first popup with GetSubMenu and tracks it; its item must come back as 40038.
TEST_F(MenuAndVersionTest, LoadedMenuGivesThePopupAndItsCommand) {
    HMENU menu = LoadMenuW(module(), MAKEINTRESOURCEW(126));
    ASSERT_NE(menu, nullptr) << "error " << GetLastError();
    HMENU popup = GetSubMenu(menu, 0);
    // Expectations rather than assertions from here on, so that DestroyMenu is reached even after
    // a failure.
    EXPECT_NE(popup, nullptr);
    if (popup != nullptr) {
        EXPECT_EQ(GetMenuItemCount(popup), 1);
        // GetMenuItemID returns -1 for an entry that opens a submenu, so this also shows that the
        // item is a command.
        EXPECT_EQ(GetMenuItemID(popup, 0), 40038u);
    }
    // The menu belongs to no window, so it must be destroyed here. That also destroys the popup,
    // which needs no call of its own.
    DestroyMenu(menu);
}

// A copy of the Japanese version resource, as VerQueryValueW wants writable memory.
std::vector<std::byte> VersionResourceCopy(HMODULE module) {
    // A missing resource gives an empty span and so an empty vector, which callers must check
    // before querying.
    const auto bytes = ResourceBytes(module, RT_VERSION, VS_VERSION_INFO);
    return {bytes.begin(), bytes.end()};
}

TEST_F(MenuAndVersionTest, FixedVersionIsOneTwoZero) {
    std::vector<std::byte> copy = VersionResourceCopy(module());
    ASSERT_FALSE(copy.empty()) << "no Japanese version resource";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // The root path yields the fixed block. The returned pointer points into copy, so copy must
    // outlive it.
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: (2, 1) is 0x00010002, major 1 and minor 2. With the zero
    // LS half, that reads 1.2.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(2, 1)));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    // Flag bits outside the mask aren't valid, so they are ignored.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST_F(MenuAndVersionTest, StringsAreInTheJapaneseBlockNamedByTheTranslation) {
    std::vector<std::byte> copy = VersionResourceCopy(module());
    ASSERT_FALSE(copy.empty()) << "no Japanese version resource";

    WORD* translation = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    // Exactly one language and code page pair, four bytes in all.
    ASSERT_EQ(size, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 1200); // UTF-16

    struct Value {
        const wchar_t* name;
        const wchar_t* text; // null: any non-empty text
    };
    const Value values[] = {
        {L"CompanyName", nullptr},
        {L"FileDescription", nullptr},
        {L"FileVersion", L"1.2.0"},
        {L"InternalName", L"Glyphwell"},
        {L"OriginalFilename", L"Glyphwell.dll"},
        {L"ProductName", L"Glyphwell"},
        {L"ProductVersion", L"1.2.0"},
    };
    for (const Value& value : values) {
        // The block name is the translation pair in hex: language 0x0411, then code page 1200,
        // which is 0x04b0. If the pair changes, this path must change with it.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104b0\\") + value.name;
        wchar_t* text = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
            << "no " << testing::PrintToString(std::wstring(value.name));
        const std::wstring got(text);
        if (value.text != nullptr) {
            EXPECT_EQ(got, value.text) << testing::PrintToString(std::wstring(value.name));
        } else {
            EXPECT_FALSE(got.empty()) << testing::PrintToString(std::wstring(value.name));
        }
    }
}

} // namespace
} // namespace glyphwell::test
