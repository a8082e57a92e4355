// ivdlookup.exe fonts --system under Wine, in the machine's locale and (as *_ja) in Japanese: the
// faces GDI lists under the locale's name, each taken by the plug-in's rule under both its
// names, with its covered pairs.
#include "ProgramRun.h"

#include "tests/windows/support/ListedFaces.h"
#include "tests/windows/support/LocaleUnderTest.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

const std::string kSequences = "845B E0100; Adobe-Japan1; CID+1481\r\n"
                               "845B E0101; Adobe-Japan1; CID+7652\r\n"
                               "845B E0102; Hanyo-Denshi; JA1975\r\n";

// The lines of the face listed as name: its own line and the indented ones after it.
std::string FaceBlock(const std::string& out, const std::string& name) {
    const std::string head = "\n" + name + "\n";
    const size_t start = out.find(head);
    if (start == std::string::npos) {
        return {};
    }
    size_t end = start + head.size();
    while (end < out.size() && out[end] == ' ') {
        end = out.find('\n', end);
        end = end == std::string::npos ? out.size() : end + 1;
    }
    return out.substr(start + 1, end - start - 1);
}

TEST(IvdlookupSystemFonts, ListsEachFaceUnderTheLocalesNameAcceptedUnderBothNames) {
    GLYPHWELL_EXPECT_TEST_LOCALE();
    ScratchFolder folder(L"ivdlookup-system");
    const std::wstring sequences = folder.File(L"sequences.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    const ProgramResult result =
        RunProgram(ProgramFolderOfTest() + L"\\ivdlookup.exe",
                   L"fonts --system --sequences " + Quoted(sequences), folder.Path());
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("locale " + Utf8(UserLocaleName()) + ", code page " +
                                   std::to_string(GetACP()) + "\n",
                               0),
              0u)
        << result.out;
    for (const TwoNamedFace& face : kTwoNamedFaces) {
        const std::wstring listed = ListedNameOf(face);
        if (listed.empty()) {
            ADD_FAILURE() << Utf8(face.latin) << " is not installed";
            continue;
        }
        const std::string block = FaceBlock(result.out, Utf8(listed));
        ASSERT_FALSE(block.empty()) << Utf8(listed) << " is not listed:\n" << result.out;
        EXPECT_EQ(block.rfind(Utf8(listed) + "\n  image font under this name: accepted\n"
                                             "  GDI names:\n",
                              0),
                  0u)
            << block;
        for (const wchar_t* name : {face.latin, face.japanese}) {
            EXPECT_NE(block.find("    " + Utf8(name) + " ("), std::string::npos) << block;
            EXPECT_EQ(block.find("    " + Utf8(name) + " (ja-jp): NOT"), std::string::npos)
                << block;
            EXPECT_EQ(block.find("    " + Utf8(name) + " (en-us): NOT"), std::string::npos)
                << block;
        }
        // DirectWrite gives the face back under the locale's name.
        EXPECT_NE(block.find("  DirectWrite converts it back to: " + Utf8(listed) + "\n"),
                  std::string::npos)
            << block;
    }
    const std::string ipamj = FaceBlock(result.out, Utf8(ListedNameOf(kTwoNamedFaces[0])));
    EXPECT_NE(ipamj.find("  covered pairs: 11385\n"
                         "    Adobe-Japan1: 0 of 2\n"
                         "    Hanyo-Denshi: 1 of 1\n"
                         "    not registered: 11384\n"),
              std::string::npos)
        << ipamj;
}

} // namespace
} // namespace glyphwell::test
