// ivdlookup fonts --system from installed fonts that the test makes up: every face with its names,
// the plug-in's verdict on each, the name DirectWrite converts it back to and its counts per
// collection; and a run where nothing can be looked at.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// Builds a coverage list with the pairs in the order given. The list is sized first and hands back
// its storage as a span, which the copy then fills exactly.
CoverageList Pairs(const std::vector<CoveragePair>& pairs) {
    CoverageList list;
    const std::span<CoveragePair> block = list.ResizeExactly(pairs.size());
    std::copy(pairs.begin(), pairs.end(), block.begin());
    return list;
}

// Stands in for the installed fonts with a fixed report of two faces, one complete and one nearly
// empty. Clearing works before the run makes Collect fail with a message and leave the report
// untouched.
class MadeUpFonts : public tools::SystemFontSource {
public:
    bool Collect(tools::SystemFontReport& report, std::string& error) const override {
        if (!works) {
            error = "DirectWrite does not start";
            return false;
        }
        report.locale = "ja-JP";
        report.codePage = 932;
        // Differs from the two faces added below on purpose: the last count line of the output
        // shows both numbers, 5 and 2, so mixing them up would be noticed.
        report.enumerated = 5;
        tools::SystemFace ipamj;
        ipamj.listedName = "IPAmj明朝";
        ipamj.listedNameAccepted = true;
        ipamj.gdiNames = {{"en-us", "IPAmjMincho", true}, {"ja-jp", "IPAmj明朝", true}};
        ipamj.convertedName = "IPAmj明朝";
        ipamj.coverage = Pairs({{0x845B, 0xE0102}, {0x845B, 0xE0103}});
        report.faces.push_back(std::move(ipamj));
        // Verdict, GDI names and coverage keep their defaults, which must print as NOT accepted,
        // none given and 0. The empty converted name must print as (no name).
        tools::SystemFace refused;
        refused.listedName = "Odd";
        refused.convertedName = "";
        report.faces.push_back(std::move(refused));
        return true;
    }
    bool works = true;
};

TEST(SystemFonts, ListsEveryFaceWithItsNamesVerdictsAndCounts) {
    ToolFixture fixture;
    const MadeUpFonts fonts;
    const ToolResult result = fixture.RunWithSystemFonts({"fonts", "--system"}, fonts);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The whole output is compared, so the order of faces, the indentation and the closing advice
    // are all fixed here. Of the two pairs one is not registered, and the other counts under both
    // Hanyo-Denshi and Moji_Joho, so the collection rows can add up to more than the registered
    // pairs. Each "of" total is the collection's size in the fixture, not the font's.
    EXPECT_EQ(result.out, "locale ja-JP, code page 932\n"
                          "IPAmj明朝\n"
                          "  image font under this name: accepted\n"
                          "  GDI names:\n"
                          "    IPAmjMincho (en-us): accepted\n"
                          "    IPAmj明朝 (ja-jp): accepted\n"
                          "  DirectWrite converts it back to: IPAmj明朝\n"
                          "  covered pairs: 2\n"
                          "    Adobe-Japan1: 0 of 2\n"
                          "    Hanyo-Denshi: 1 of 2\n"
                          "    Moji_Joho: 1 of 1\n"
                          "    not registered: 1\n"
                          "Odd\n"
                          "  image font under this name: NOT accepted\n"
                          "  GDI names: none given\n"
                          "  DirectWrite converts it back to: (no name)\n"
                          "  covered pairs: 0\n"
                          "    Adobe-Japan1: 0 of 2\n"
                          "    Hanyo-Denshi: 0 of 2\n"
                          "    Moji_Joho: 0 of 1\n"
                          "5 Japanese faces, 2 faces with IVS selectors\n"
                          "A face NOT accepted under its listed name gives an empty panel when it "
                          "is the image font: please report this output.\n");
}

TEST(SystemFonts, SaysWhyWhenTheFontsCannotBeLookedAt) {
    ToolFixture fixture;
    MadeUpFonts broken;
    broken.works = false;
    const ToolResult failed = fixture.RunWithSystemFonts({"fonts", "--system"}, broken);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    // The source's own error text must come through unchanged after the command's prefix, with
    // nothing on standard output.
    EXPECT_EQ(failed.err, "ivdlookup: error: the installed fonts cannot be looked at: DirectWrite "
                          "does not start\n");

    // Natively there is no source at all.
    const ToolResult native = fixture.Run({"fonts", "--system"});
    EXPECT_EQ(native.status, 2);
    EXPECT_EQ(native.out, "");
    // Only the hint is matched, so the rest of the message may change without breaking this test.
    EXPECT_NE(native.err.find("run ivdlookup.exe on Windows"), std::string::npos) << native.err;
}

} // namespace
} // namespace glyphwell::test
