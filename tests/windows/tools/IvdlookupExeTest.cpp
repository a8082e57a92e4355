// ivdlookup.exe as a Windows user runs it: file names outside the ANSI code page reach it through
// its UTF-16 command line, its output to a file or a pipe is UTF-8, its output to a console shows
// Japanese, and it finds IVD_Sequences.txt beside itself.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

// One base character with three selectors in two collections. The counts expected below rest on
// this: three registered sequences, two of Adobe-Japan1 and one of Hanyo-Denshi.
const std::string kSequences = "845B E0100; Adobe-Japan1; CID+1481\r\n"
                               "845B E0101; Adobe-Japan1; CID+7652\r\n"
                               "845B E0102; Hanyo-Denshi; JA1975\r\n";

std::wstring Ivdlookup() {
    return ProgramFolderOfTest() + L"\\ivdlookup.exe";
}

// The folder, the sequence file and the text all have Japanese names, so a path that passes
// through a narrower code page on the way would not be found.
TEST(IvdlookupExe, ChecksFilesNamedOutsideTheAnsiCodePage) {
    ScratchFolder folder(L"検査-葛飾");
    const std::wstring sequences = folder.File(L"異体字.txt");
    const std::wstring text = folder.File(L"葛の文書.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    // UTF-16LE with its mark: 葛 U+E0105, a CR LF, then 葛 U+E0100.
    const std::wstring content = L"\xFEFF\x845B\xDB40\xDD05\r\n\x845B\xDB40\xDD00";
    // A wchar_t is two bytes here, stored low byte first, so the string's memory is already
    // UTF-16LE: 9 units make 18 bytes. The pair DB40 DD05 is U+E0105.
    ASSERT_TRUE(WriteWholeFile(
        text, std::string(reinterpret_cast<const char*>(content.data()), content.size() * 2)));

    const ProgramResult result =
        RunProgram(Ivdlookup(), L"check --sequences " + Quoted(sequences) + L" " + Quoted(text),
                   folder.Path());
    // Exit code 1 means that the check ran and found something; error messages are expected to be
    // absent.
    EXPECT_EQ(result.exitCode, 1u) << result.err;
    EXPECT_EQ(result.err, "");
    // Both sequences are counted, but only U+E0105 is reported, since U+E0100 is in the sequence
    // file.
    EXPECT_EQ(result.out,
              Utf8(text) + ":1:1: unregistered sequence U+845B U+E0105 "
                           "(\xE8\x91\x9B\xF3\xA0\x84\x85); registered selectors of U+845B: "
                           "U+E0100 U+E0101 U+E0102\n"
                           "1 file, 2 variation sequences: 1 unregistered, 0 orphan selectors\n");
}

TEST(IvdlookupExe, ReadsTheSequenceFileBesideItselfAndSaysWhenThereIsNone) {
    ScratchFolder folder(L"ivdlookup-beside");
    const std::wstring program = folder.File(L"ivdlookup.exe");
    // A copy in a folder of the test's own, so the test decides which files lie beside the
    // program.
    ASSERT_TRUE(CopyFileW(Ivdlookup().c_str(), program.c_str(), FALSE));

    // The folder holds only the program at this point. Failing to find any sequence file gives
    // exit code 2, not the 1 of a check with findings.
    const ProgramResult none = RunProgram(program, L"845B", folder.Path());
    EXPECT_EQ(none.exitCode, 2u);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "ivdlookup: error: no sequence file: give --sequences FILE, or put "
                        "IVD_Sequences.txt beside the program (in " +
                            Utf8(folder.Path()) +
                            "); it is the file of the Unicode IVD, https://unicode.org/ivd/\n");

    ASSERT_TRUE(WriteWholeFile(folder.File(L"IVD_Sequences.txt"), kSequences));
    // The only change to the folder since the first run is the sequence file. The character itself
    // is given this time instead of its hexadecimal code, and must be understood as U+845B.
    const ProgramResult beside = RunProgram(program, L"\x845B", folder.Path());
    EXPECT_EQ(beside.exitCode, 0u) << beside.err;
    // rfind with position 0 matches only at the very start, so this checks the first line and
    // leaves the rest of the output open.
    EXPECT_EQ(beside.out.rfind("U+845B \xE8\x91\x9B: 3 registered sequences\n", 0), 0u)
        << beside.out;
}

TEST(IvdlookupExe, MarksTheSequencesAFontLacks) {
    const std::wstring font = L"Z:\\usr\\share\\fonts\\truetype\\ipamj\\ipamjm.ttf";
    if (GetFileAttributesW(font.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "IPAmj Mincho is not installed";
    }
    ScratchFolder folder(L"ivdlookup-font");
    const std::wstring sequences = folder.File(L"sequences.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    const std::wstring text = folder.File(L"text.txt");
    // 葛 with U+E0100, a space, then 葛 with U+E0102. Both are registered, but the font has only the
    // second, so exactly one finding is due.
    ASSERT_TRUE(WriteWholeFile(text, "\xE8\x91\x9B\xF3\xA0\x84\x80 \xE8\x91\x9B\xF3\xA0\x84\x82"));
    const ProgramResult result = RunProgram(Ivdlookup(),
                                            L"check --sequences " + Quoted(sequences) +
                                                L" --font " + Quoted(font) + L" " + Quoted(text),
                                            folder.Path());
    // A sequence missing from the font counts as a finding too, even with nothing unregistered.
    EXPECT_EQ(result.exitCode, 1u) << result.err;
    EXPECT_EQ(result.out, Utf8(text) +
                              ":1:1: sequence U+845B U+E0100 (\xE8\x91\x9B\xF3\xA0\x84\x80) is "
                              "not in the font ipamjm.ttf\n1 file, 2 variation sequences: 0 "
                              "unregistered, 0 orphan selectors, 1 not in ipamjm.ttf\n");
}

TEST(IvdlookupExe, ListsTheFontsOfAFolderWithTheirCountsPerCollection) {
    const std::wstring fonts = L"Z:\\usr\\share\\fonts\\truetype\\ipamj";
    // Looks for the font file itself, as the folder alone would not prove that the font is there.
    if (GetFileAttributesW((fonts + L"\\ipamjm.ttf").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "IPAmj Mincho is not installed";
    }
    ScratchFolder folder(L"ivdlookup-fonts");
    const std::wstring sequences = folder.File(L"sequences.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    const ProgramResult result =
        RunProgram(Ivdlookup(), L"fonts --sequences " + Quoted(sequences) + L" " + Quoted(fonts),
                   folder.Path());
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    // Of the three sequences the font has 葛 U+E0102 only.
    EXPECT_EQ(result.out, Utf8(fonts) +
                              "\\ipamjm.ttf (IPAmjMincho, IPAmj\xE6\x98\x8E\xE6\x9C\x9D): "
                              "11385 variation sequences\n"
                              "  Adobe-Japan1: 0 of 2\n"
                              "  Hanyo-Denshi: 1 of 1\n"
                              "  not registered: 11384\n"
                              "1 font file, 1 face with variation sequences\n");
}

// The Windows shell passes *.txt on as typed: the program expands it into the files of the
// folder, in the order of their names, and says so when nothing matches.
TEST(IvdlookupExe, ExpandsTheWildcardsOfTheFilesToCheck) {
    // Two folders, because sequences.txt would itself match *.txt if it lay among the texts.
    ScratchFolder folder(L"ivdlookup-wildcards");
    ScratchFolder texts(L"ivdlookup-wildcard-texts");
    const std::wstring sequences = folder.File(L"sequences.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    // A selector with no character before it gives one finding per file, so the output shows which
    // files were checked and in what order.
    const std::string orphan = "\xF3\xA0\x84\x80";
    // Created out of order, so the expected order cannot come from creation. B.TXT tests that case
    // is ignored, ab.txt that ? stands for one character, and c.md that other extensions are left
    // out.
    for (const wchar_t* name : {L"B.TXT", L"a.txt", L"\x845B.txt", L"c.md", L"ab.txt"}) {
        ASSERT_TRUE(WriteWholeFile(texts.File(name), orphan));
    }
    // A folder whose name matches is no file to check.
    ASSERT_TRUE(CreateDirectoryW(texts.File(L"d.txt").c_str(), nullptr));
    // Declared after texts, so it is destroyed first and the inner folder is gone before the
    // destructor of texts runs.
    struct RemoveFolder {
        std::wstring path;
        ~RemoveFolder() { RemoveDirectoryW(path.c_str()); }
    } removeFolder{texts.File(L"d.txt")};

    const auto finding = [&](const std::wstring& name) {
        return Utf8(texts.File(name)) +
               ":1:1: variation selector U+E0100 has no base character before it\n";
    };
    struct Case {
        std::wstring pattern;
        std::vector<std::wstring> files;
    };
    // ab.txt comes before B.TXT because the order ignores case; by plain character codes the
    // capital B would come first.
    const Case cases[] = {
        {L"*.txt", {L"a.txt", L"ab.txt", L"B.TXT", L"\x845B.txt"}},
        {L"?.txt", {L"a.txt", L"B.TXT", L"\x845B.txt"}},
        {L"a*", {L"a.txt", L"ab.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.pattern));
        // c.md is named outright after the pattern. Its finding must come last, so the files
        // follow the order of the arguments and are sorted only within a pattern.
        const ProgramResult result =
            RunProgram(Ivdlookup(),
                       L"check --sequences " + Quoted(sequences) + L" " +
                           Quoted(texts.File(c.pattern)) + L" " + Quoted(texts.File(L"c.md")),
                       folder.Path());
        std::string expected;
        for (const std::wstring& file : c.files) {
            expected += finding(file);
        }
        expected += finding(L"c.md");
        // The matches and c.md: four matches for *.txt give 5. With one lone selector in each
        // file, the same number counts files, sequences and orphans.
        const std::string count = std::to_string(c.files.size() + 1);
        expected += count + " files, " + count + " variation sequences: 0 unregistered, " + count +
                    " orphan selectors\n";
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, 1u);
    }

    // A pattern without matches is an error with exit code 2, rather than a check of no files that
    // would seem to succeed.
    const std::wstring none = texts.File(L"none*.txt");
    const ProgramResult unmatched =
        RunProgram(Ivdlookup(), L"check --sequences " + Quoted(sequences) + L" " + Quoted(none),
                   folder.Path());
    EXPECT_EQ(unmatched.err, "ivdlookup: error: " + Utf8(none) + ": no file matches\n");
    EXPECT_EQ(unmatched.exitCode, 2u);
}

// Output to a console goes out as UTF-16, so the console shows 葛 whatever its code page; read
// back from the screen buffer of a console of the test's own, which the program shares.
TEST(IvdlookupExe, WritesJapaneseToAConsoleAsUtf16) {
    ScratchFolder folder(L"ivdlookup-console");
    const std::wstring sequences = folder.File(L"sequences.txt");
    ASSERT_TRUE(WriteWholeFile(sequences, kSequences));
    // A process can have only one console, so AllocConsole would fail while the test still held
    // the one it started with.
    FreeConsole();
    if (!AllocConsole()) {
        GTEST_SKIP() << "no console here, error " << GetLastError();
    }
    // The handle must be inheritable, or the program could not write to it as its output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    // A code page that has no 葛, so that only UTF-16 output can show it.
    SetConsoleOutputCP(437);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    // Started directly, with the console as its output, since this test needs the screen rather
    // than captured text. Creation flags of 0 ask for no new console, so the program shares the
    // one made above.
    const ProcessStart start = StartProcess(
        Ivdlookup(), Quoted(Ivdlookup()) + L" --sequences " + Quoted(sequences) + L" \x845B", 0,
        startup, process);
    ASSERT_TRUE(start.started) << "cannot start the program, error " << start.error;
    DWORD exitCode = 0;
    // The screen is read only after the program has ended, when its output is complete.
    WaitForProgram(process, exitCode);
    EXPECT_EQ(exitCode, 0u);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
    std::wstring shown;
    // The cursor stands where the output ended, so the rows from the top down to it hold
    // everything written.
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &read);
        // Keeps only the characters that were really read.
        line.resize(read);
        // Cuts the blanks that fill each row. For a blank row find_last_not_of gives npos, and
        // adding 1 wraps to 0, which leaves an empty line.
        shown += line.substr(0, line.find_last_not_of(L' ') + 1) + L"\n";
    }
    CloseHandle(screen);
    FreeConsole();
    // Searches for the heading line alone, so other text on the screen does not matter.
    EXPECT_NE(shown.find(L"U+845B \x845B: 3 registered sequences"), std::wstring::npos)
        << Utf8(shown);
}

} // namespace
} // namespace glyphwell::test
