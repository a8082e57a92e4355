// A face named in the settings by any of its family names, in either locale, gives the list and
// images that its name in the system's locale gives; a face that is not installed still gives an
// empty list. CTest runs this program in the machine's locale and again under a Japanese one,
// where GDI lists IPAmj Mincho as "IPAmj明朝" and HanaMinA as "花園明朝A".
#include "tests/windows/support/ListedFaces.h"
#include "tests/windows/support/LocaleUnderTest.h"
#include "tests/windows/variants/ImageInk.h"
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/LogSequence.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// What the list shows for a face: its items and every image's pixels.
struct ShownList {
    std::vector<ShownItem> items;
    std::vector<std::vector<DWORD>> images;
};

class FaceNamesTest : public VariantTest {
protected:
    ShownList ShowWith(const std::wstring& face) {
        UseSettings(0, 2, face);
        SetDocument(L"\u845B", 0, 0); // 葛
        Refresh(true);
        ShownList shown;
        shown.items = Items();
        for (const ShownItem& item : shown.items) {
            shown.images.push_back(PixelsOfImage(ImageList(), item.image));
        }
        return shown;
    }
};

TEST(TestLocale, IsTheOneThisRunAskedFor) {
    GLYPHWELL_EXPECT_TEST_LOCALE();
    if (RequestedTestLocale() == L"ja-JP") {
        EXPECT_EQ(GetACP(), 932u);
        const std::vector<std::wstring> listed = ListedFaceNames();
        EXPECT_TRUE(IsListed(listed, kTwoNamedFaces[0].japanese)) << "GDI lists the Japanese name";
        EXPECT_FALSE(IsListed(listed, kTwoNamedFaces[0].latin));
    }
}

TEST_F(FaceNamesTest, EitherFamilyNameGivesTheListAndImagesOfTheListedName) {
    GLYPHWELL_EXPECT_TEST_LOCALE();
    for (const TwoNamedFace& face : kTwoNamedFaces) {
        const std::wstring own = ListedNameOf(face);
        if (own.empty()) {
            ADD_FAILURE() << devhost::Narrow(face.latin) << " is not installed";
            continue;
        }
        const ShownList expected = ShowWith(own);
        ASSERT_GT(expected.items.size(), 1u) << devhost::Narrow(own);
        // Letter case aside, as GDI takes face names.
        std::wstring lowered(face.latin);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), towlower);
        for (const std::wstring& name :
             {std::wstring(face.latin), std::wstring(face.japanese), lowered}) {
            const ShownList shown = ShowWith(name);
            EXPECT_EQ(LabelsOf(shown.items), LabelsOf(expected.items)) << devhost::Narrow(name);
            EXPECT_TRUE(shown.images == expected.images)
                << devhost::Narrow(name) << ": the images differ from those of "
                << devhost::Narrow(own);
        }
    }
}

TEST_F(FaceNamesTest, FaceThatIsNotInstalledStillEmptiesTheList) {
    GLYPHWELL_EXPECT_TEST_LOCALE();
    for (const wchar_t* face : {L"MS Mincho", L"Glyphwell No Such Face", L"IPAmj", L""}) {
        EXPECT_TRUE(ShowWith(face).items.empty()) << devhost::Narrow(face);
    }
}

} // namespace
} // namespace glyphwell::test
