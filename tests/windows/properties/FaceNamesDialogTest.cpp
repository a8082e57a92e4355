// The properties dialog selects a stored face under either of its family names: the editor stores
// the name of the system's locale at the time, and that locale may have changed since. CTest runs
// this program in the machine's locale and again under a Japanese one.
#include "PropertiesDialogFixture.h"

#include "tests/windows/support/ListedFaces.h"
#include "tests/windows/support/LocaleUnderTest.h"

#include <string>

namespace glyphwell::test {
namespace {

struct StoredFaceCase {
    const char* name;
    size_t face;   // of kTwoNamedFaces
    bool japanese; // the Japanese name stored, else the Latin one
};

class StoredFaceName : public PropertiesDialogTest,
                       public testing::WithParamInterface<StoredFaceCase> {};

// The face's entry is selected, and OK, with no other choice made in the list, keeps the named
// face under the name it was stored with: OK writes only what was changed in its dialog.
TEST_P(StoredFaceName, SelectsTheFacesEntryAndOkKeepsTheFace) {
    GLYPHWELL_EXPECT_TEST_LOCALE();
    const TwoNamedFace& face = kTwoNamedFaces[GetParam().face];
    const std::wstring listed = ListedNameOf(face);
    if (listed.empty()) {
        GTEST_SKIP() << devhost::Narrow(face.latin) << " is not installed";
    }
    const std::wstring stored = GetParam().japanese ? face.japanese : face.latin;
    StartHost();
    Store(L"ImageFontMode", 2);
    Store(L"ImageFontFaceName", stored);
    ASSERT_TRUE(LoadPlugin());
    m_main = m_host->CreateMainWindow();
    ASSERT_NE(m_main, nullptr);
    int selected = -1;
    RunDialog([&selected](HWND dialog) {
        selected = Selection(dialog, FontCombo);
        Press(dialog, IDOK);
    });
    EXPECT_GE(selected, 2) << "a fixed entry is selected for " << devhost::Narrow(stored);
    EXPECT_EQ(StoredDword(L"ImageFontMode"), 2u);
    EXPECT_EQ(StoredString(L"ImageFontFaceName"), stored);
    EXPECT_EQ(OpenAndRead().font, selected) << "the reloaded face selects the same entry";
}

INSTANTIATE_TEST_SUITE_P(Names, StoredFaceName,
                         testing::Values(StoredFaceCase{"ipamj_latin", 0, false},
                                         StoredFaceCase{"ipamj_japanese", 0, true},
                                         StoredFaceCase{"hanamina_latin", 1, false},
                                         StoredFaceCase{"hanamina_japanese", 1, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace glyphwell::test
