// GlyphwellDevHost.exe --screenshot --describe, as scripts/run.sh runs it headless: what it prints
// must be what the panel shows, the checked item and the frames a font leaves empty.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

// Runs the host once with a font that has one of two registered sequences, then compares its whole
// description, so a change in any printed line fails the test.
TEST(DevHostDescribe, TellsThePanelsItemsTheirCheckMarksAndTheEmptyFrames) {
    const std::wstring font = L"Z:\\usr\\share\\fonts\\truetype\\ipamj\\ipamjm.ttf";
    if (GetFileAttributesW(font.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "IPAmj Mincho is not installed";
    }
    ScratchFolder folder(L"devhost-describe");
    // IPAmj Mincho has 葛 U+E0102 but not U+E0100.
    const std::wstring sequences = folder.File(L"sequences.txt");
    // One sequence the font lacks and one it has, so the panel must show both an empty frame and a
    // drawn item.
    ASSERT_TRUE(WriteWholeFile(sequences, "845B E0100; Adobe-Japan1; CID+1481\r\n"
                                          "845B E0102; Hanyo-Denshi; JA1975\r\n"));
    const std::wstring text = folder.File(L"text.txt");
    // The UTF-8 bytes of 葛 with U+E0102, at the start of the text where the caret stands. That is
    // why this item is the checked one below.
    ASSERT_TRUE(WriteWholeFile(text, "\xE8\x91\x9B\xF3\xA0\x84\x82 x\r\n"));
    // The process id keeps the settings of test programs running side by side apart.
    const std::wstring storeRoot =
        L"Software\\GlyphwellDescribeTest-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring bin = ProgramFolderOfTest();
    const ProgramResult result = RunProgram(
        bin + L"\\GlyphwellDevHost.exe",
        L"--plugin " + Quoted(bin + L"\\Glyphwell.dll") + L" --store-root " + Quoted(storeRoot) +
            L" --setting " + Quoted(L"SequencesFilePath=" + sequences) +
            L" --setting ImageFontMode=2 --setting ImageFontFaceName=IPAmjMincho" +
            L" --setting TargetMode=0 --size 700x500 --open-bar --open " + Quoted(text) +
            L" --screenshot " + Quoted(folder.File(L"shot.png")) + L" --describe",
        folder.Path());
    // The registry key would outlast the test, unlike its process.
    RegDeleteTreeW(HKEY_CURRENT_USER, storeRoot.c_str());
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // Three items: the bare character and the two sequences. U+E0102 comes before U+E0100,
    // although the sequence file lists them the other way round.
    EXPECT_EQ(result.out, "the development host's window, 700 x 500\n"
                          "  the document: the caret at line 1, column 1, before \xE8\x91\x9B "
                          "U+845B\n"
                          "  the panel \"Glyphwell\" at the right: 3 items\n"
                          "    [ ] U+845B  drawn\n"
                          "    [x] U+845B U+E0102  drawn, selected\n"
                          "    [ ] U+845B U+E0100  empty frame\n");
}

} // namespace
} // namespace glyphwell::test
