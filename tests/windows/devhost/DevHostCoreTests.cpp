// The development host's loading, events, text messages, deletion commands, settings store and
// log helper, driven as the plug-in drives them.
#include "devhost/FontBlock.h"
#include "tests/windows/devhost/TestSupport.h"

#include <fstream>
#include <vector>

namespace devhost::test {
namespace {

// --- Loading ---------------------------------------------------------------------------------

std::wstring CopyWithMachine(WORD machine) {
    // Makes a copy of the test plug-in that claims another processor type. Only the two bytes of
    // that field change, so a refusal to load the copy can have no other cause.
    const std::wstring copy = TempFile(L"machine.dll");
    EXPECT_TRUE(CopyFileW(TestPluginPath().c_str(), copy.c_str(), FALSE));
    HANDLE file = CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    IMAGE_DOS_HEADER dos{};
    DWORD done = 0;
    ReadFile(file, &dos, sizeof dos, &done, nullptr);
    // e_lfanew is the offset of the PE header. Its signature takes 4 bytes, and the machine type
    // is the first field after it.
    SetFilePointer(file, dos.e_lfanew + 4, nullptr, FILE_BEGIN);
    WriteFile(file, &machine, sizeof machine, &done, nullptr);
    CloseHandle(file);
    return copy;
}

std::wstring TextFileNamedDll() {
    const std::wstring path = TempFile(L"text.dll");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    // Thirteen characters without the terminator, too short to hold even a DOS header.
    WriteFile(file, "not a program", 13, &done, nullptr);
    CloseHandle(file);
    return path;
}

// The path is a function and not a string, so a file that has to be made is made when its test
// runs, not while the table is built. The last field is a part of the expected message, not the
// whole of it.
struct LoadFailureCase {
    const char* name;
    std::wstring (*path)();
    const wchar_t* says;
};

void PrintTo(const LoadFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// 0x14c in the second row is the value of IMAGE_FILE_MACHINE_I386. The machine number belongs to a
// file that is a program of the wrong kind; for a text file just the first half of the message is
// expected.
const LoadFailureCase kLoadFailures[] = {
    {"Missing", [] { return BesideTest(L"NoSuchPlugin.dll"); }, L"is missing"},
    {"ThirtyTwoBit", [] { return CopyWithMachine(IMAGE_FILE_MACHINE_I386); },
     L"is not a 64-bit DLL (machine 0x14c)"},
    {"NotAProgram", TextFileNamedDll, L"is not a 64-bit DLL"},
    {"LacksAnExport", [] { return BesideTest(L"DevHostTestPluginNoBitmap.dll"); },
     L"lacks the export GetBitmapID"},
};

class LoadFailure : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailure, IsOneLineSayingWhat) {
    Host host(IsolatedOptions());
    std::wstring error;
    // Called once and kept, because the function may create the file, and the same path is looked
    // for in the message below.
    const std::wstring path = GetParam().path();
    EXPECT_FALSE(host.LoadPlugin(path, &error));
    EXPECT_FALSE(host.PluginLoaded());
    EXPECT_NE(error.find(GetParam().says), std::wstring::npos) << Narrow(error);
    EXPECT_NE(error.find(path), std::wstring::npos) << Narrow(error);
    EXPECT_EQ(error.find(L'\n'), std::wstring::npos);
    // A plug-in that failed to load must not have been told anything.
    EXPECT_TRUE(host.Events().empty());
}

INSTANTIATE_TEST_SUITE_P(Plugin, LoadFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const auto& param) { return std::string(param.param.name); });

// Runs the program and returns its exit code and what it wrote to stderr.
DWORD RunProgram(const std::wstring& arguments, std::string* errorOutput) {
    // The pipe's ends are created inheritable so that the program can write to it. The read end is
    // then taken out of the inheritance, as it belongs to this process alone.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd;
    startup.hStdOutput = writeEnd;
    startup.hStdInput = nullptr;
    // CreateProcessW may write into the command line, so it gets the buffer of a string that can
    // be changed. The quotes keep a path with spaces in one piece.
    std::wstring command = L"\"" + WinePath(DEVHOST_EXE) + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The program has its own copy of this end by now. The parent's copy is closed whether or not
    // the start succeeded.
    CloseHandle(writeEnd);
    EXPECT_TRUE(started) << "cannot start " << DEVHOST_EXE;
    if (!started) {
        CloseHandle(readEnd);
        return 0xFFFFFFFF;
    }
    // Wine may start background processes that inherit the pipe, so the end of the output is
    // the end of the program, not the end of the pipe.
    DWORD code = 0xFFFFFFFF;
    bool ended = false;
    // At most 3000 waits of 20 ms, about a minute. The pipe is emptied in each round, because a
    // program that fills it would block and not end. The end is noted before the pipe is read and
    // acted on after, so output written just before the exit is still collected.
    for (int waited = 0; waited < 60000; waited += 20) {
        ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
        DWORD available = 0;
        // Peeking first keeps ReadFile from blocking on an empty pipe. The output is appended, so
        // a caller that reuses its string has to clear it.
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[512];
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) || read == 0) {
                break;
            }
            errorOutput->append(buffer, read);
        }
        if (ended) {
            break;
        }
    }
    CloseHandle(readEnd);
    if (ended) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        // After the timeout the program is ended by force. The code stays 0xFFFFFFFF, the same
        // value as for a program that did not start, and the test is marked as failed.
        TerminateProcess(process.hProcess, 9);
        ADD_FAILURE() << "the program did not end";
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

TEST(Program, ReportsAPluginLackingAnExportInOneLineAndFails) {
    std::string output;
    const DWORD code =
        RunProgram(L"--plugin \"" + BesideTest(L"DevHostTestPluginNoBitmap.dll") + L"\"", &output);
    EXPECT_NE(code, 0u);
    EXPECT_NE(output.find("lacks the export GetBitmapID"), std::string::npos) << output;
    // Exactly one line break proves the one line, and that nothing else was printed with it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(Program, RendersTheWindowWithThePluginsBarIntoAPng) {
    const std::wstring text = TempFile(L"program.txt");
    const std::wstring png = TempFile(L"program.png");
    HANDLE file = CreateFileW(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    // The first three bytes are U+845B. The next four give 3, 20, 04 and 00 (hex) as their
    // payload, which is C0000 + 20000 + 100 = E0100. The write below leaves out the terminator.
    const char utf8[] = "\xE8\x91\x9B\xF3\xA0\x84\x80 text\n"; // U+845B U+E0100
    WriteFile(file, utf8, sizeof utf8 - 1, &done, nullptr);
    CloseHandle(file);
    std::string output;
    // The program gets a store of its own, so the settings of the user's account are neither read
    // nor changed. The test removes it afterwards, whatever the exit code was.
    const std::wstring store = Host::FreshStoreRoot();
    const DWORD code = RunProgram(L"--plugin \"" + TestPluginPath() + L"\" --open \"" + text +
                                      L"\" --open-bar --log --store-root \"" + store +
                                      L"\" --screenshot \"" + png + L"\"",
                                  &output);
    RegDeleteTreeW(HKEY_CURRENT_USER, store.c_str());
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("OPEN_CUSTOM_BAR"), std::string::npos) << output;
    EXPECT_NE(output.find("DOCUMENT_OPENED"), std::string::npos) << output;
    HANDLE picture = CreateFileW(png.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(picture, INVALID_HANDLE_VALUE);
    char signature[4] = {};
    ReadFile(picture, signature, 4, &done, nullptr);
    CloseHandle(picture);
    // The first signature byte is not a letter, so the comparison starts at the second.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    DeleteFileW(png.c_str());
    DeleteFileW(text.c_str());
}

// The picture is the whole window, so its size is the one asked for.
TEST(Program, SizeOptionSizesTheMainWindow) {
    const std::wstring png = TempFile(L"sized.png");
    std::string output;
    const std::wstring store = Host::FreshStoreRoot();
    const DWORD code = RunProgram(
        L"--size 700x500 --store-root \"" + store + L"\" --screenshot \"" + png + L"\"", &output);
    RegDeleteTreeW(HKEY_CURRENT_USER, store.c_str());
    EXPECT_EQ(code, 0u) << output;
    HANDLE picture = CreateFileW(png.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(picture, INVALID_HANDLE_VALUE);
    unsigned char header[24] = {}; // signature, IHDR length and type, width, height
    DWORD done = 0;
    ReadFile(picture, header, sizeof header, &done, nullptr);
    CloseHandle(picture);
    DeleteFileW(png.c_str());
    // The highest byte comes first: 700 is stored as 00 00 02 BC, that is 2 * 256 + 188, and 500
    // as 00 00 01 F4.
    const auto bigEndian = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 700);
    EXPECT_EQ(bigEndian(20), 500);

    // A missing height, a width of zero and text without a number are refused alike, with exit
    // code 2 and the same hint about the format.
    for (const wchar_t* wrong : {L"--size 700", L"--size 0x500", L"--size x"}) {
        output.clear();
        const DWORD refused = RunProgram(wrong, &output);
        EXPECT_EQ(refused, 2u) << Narrow(wrong);
        EXPECT_NE(output.find("--size needs WIDTHxHEIGHT"), std::string::npos) << output;
    }
}

// --view-font takes one face name that fits a LOGFONTW.
TEST(Program, ViewFontOptionRefusesAMissingEmptyOrOverlongFace) {
    struct Row {
        const wchar_t* arguments;
        const char* says;
    };
    // The last name has 32 characters, 26 letters and 6 digits. LOGFONTW has room for 32 including
    // the terminator, so 31 is the longest that fits and this one is refused by a single
    // character.
    const Row rows[] = {
        {L"--view-font", "--view-font needs a value"},
        {L"--view-font \"\"", "--view-font needs a face name"},
        {L"--view-font ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "--view-font needs a face name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.arguments));
        std::string output;
        EXPECT_EQ(RunProgram(row.arguments, &output), 2u);
        EXPECT_NE(output.find(row.says), std::string::npos) << output;
    }
}

// --- Events and exports ----------------------------------------------------------------------

TEST(Events, LoadWindowsAndUnloadArriveWithTheirViews) {
    Host host(IsolatedOptions());
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    // At load time there is no main window yet, so the load event has to carry the view of the
    // loader window instead.
    HWND loaderView = host.ViewOf(host.LoaderWindow());
    ASSERT_NE(loaderView, nullptr);
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);
    HWND view = host.ViewOf(main);
    // These are the class names of EmEditor's own windows, which a plug-in may search for, so they
    // are part of what the host has to imitate.
    wchar_t className[64] = {};
    GetClassNameW(main, className, 64);
    EXPECT_STREQ(className, L"EmEditorMainFrame3");
    GetClassNameW(view, className, 64);
    EXPECT_STREQ(className, L"EmEditorView");
    EXPECT_EQ(GetParent(view), main);

    EXPECT_SEQUENCE(CheckEvents(host.Events(), {{kEventPluginLoaded}, {kEventMainCreated}}));
    EXPECT_EQ(host.Events()[0].view, loaderView);
    EXPECT_EQ(host.Events()[1].view, view);
    // The plug-in asked the version on load; the host answered its default.
    EXPECT_SEQUENCE(CheckMessages(host.Messages(), {{kMsgGetVersion}}));
    EXPECT_EQ(host.Messages()[0].result, 11000);
    EXPECT_EQ(host.Messages()[0].target, loaderView); // the view answers host messages too

    // What the plug-in itself received matches the host's log.
    auto events = Probe<TestPluginEventsFn>("TestPlugin_Events");
    ASSERT_NE(events, nullptr);
    UINT received[8] = {};
    HWND views[8] = {};
    // The count is asserted because the entries at index 1 are read below. The load event is the
    // first one, the window's creation the second.
    ASSERT_EQ(events(received, views, 8), 2u);
    EXPECT_EQ(received[1], kEventMainCreated);
    EXPECT_EQ(views[1], view);

    host.ClearLog();
    // The window is closed before the plug-in is unloaded, and the events must come in that order.
    // The closing event still names the view, although the window is gone when the check runs.
    host.DestroyMainWindow(main);
    host.UnloadPlugin();
    EXPECT_SEQUENCE(CheckEvents(host.Events(), {{kEventMainClosing}, {kEventPluginUnloading}}));
    EXPECT_EQ(host.Events()[0].view, view);
    EXPECT_FALSE(IsWindow(main));
}

TEST(Events, PassThroughAnswersOfTheSmallExports) {
    Host host(IsolatedOptions());
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    // The numbers are the test plug-in's resource ids. The host hands them through unchanged.
    EXPECT_EQ(host.GetMenuTextID(), 112u);
    EXPECT_EQ(host.GetStatusMessageID(), 112u);
    EXPECT_EQ(host.GetBitmapID(), 101u);
}

// --- Text, caret and selection ---------------------------------------------------------------

class Text : public HostTest {};

TEST_F(Text, CaretAndSelectionAreUtf16ColumnsWithTheSelectionOrdered) {
    Start();
    // Columns count UTF-16 units. The base character and the selector take two units each, so the
    // letter a is at column 4 and the line ends at 5.
    host->SetText(main, L"\U00020B9F\U000E0100a\nsecond line");
    host->SetSelection(main, 1, 3, 0, 4); // anchor after, caret before: a backward selection
    // The positions start at -1, a value that no answer contains, so a message that left them
    // untouched would be noticed.
    EditorPosition caret{-1, -1};
    EditorPosition start{-1, -1};
    EditorPosition end{-1, -1};
    SendMessageW(main, kMsgGetCaretPos, kPosLogicalUtf16, reinterpret_cast<LPARAM>(&caret));
    // The caret lies before the anchor, so the start of the selection equals the caret and the end
    // equals the anchor. The messages order the two ends themselves.
    SendMessageW(main, kMsgGetSelStart, kPosLogicalUtf16, reinterpret_cast<LPARAM>(&start));
    SendMessageW(main, kMsgGetSelEnd, kPosView, reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(caret.line, 0);
    EXPECT_EQ(caret.column, 4);
    EXPECT_EQ(start.line, 0);
    EXPECT_EQ(start.column, 4);
    EXPECT_EQ(end.line, 1);
    EXPECT_EQ(end.column, 3);

    wchar_t text[32] = {};
    auto selText = Probe<TestPluginSelTextFn>("TestPlugin_SelText");
    // The line break inside the selection is one unit: a, the break and "sec" make 5, and the
    // terminator makes 6.
    EXPECT_EQ(selText(main, text, 32), 6); // "a\nsec" and the terminator
    EXPECT_STREQ(text, L"a\nsec");
}

TEST_F(Text, LineTextLengthCountsTheTerminatorAndMissingLinesAnswerZero) {
    Start();
    host->SetText(main, L"\u845B\U000E0100\nsecond\n");
    auto lineText = Probe<TestPluginLineTextFn>("TestPlugin_LineText");
    wchar_t text[32] = {};
    // One unit for the base, two for the selector and one for the terminator. An empty line
    // therefore answers 1 and a line that does not exist 0, which is how a caller tells them
    // apart.
    EXPECT_EQ(lineText(main, 0, text, 32), 4);
    EXPECT_STREQ(text, L"\u845B\U000E0100");
    EXPECT_EQ(lineText(main, 1, text, 32), 7);
    EXPECT_STREQ(text, L"second");
    EXPECT_EQ(lineText(main, 2, text, 32), 1); // the empty last line
    EXPECT_EQ(lineText(main, 3, text, 32), 0);

    // A short buffer receives what fits, terminated.
    LineTextRequest request{};
    // Three units have room for two characters and the terminator, and the answer is 3. The buffer
    // is filled with x beforehand, so that a missing terminator would show in the comparison.
    request.bufferLength = 3;
    request.flags = kLineTextFlags;
    request.line = 1;
    wchar_t small[8] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(SendMessageW(main, kMsgGetLineText, reinterpret_cast<WPARAM>(&request),
                           reinterpret_cast<LPARAM>(small)),
              3);
    EXPECT_STREQ(small, L"se");

    // Flags other than 1 are a layout mistake: refused and marked.
    host->ClearLog();
    request.flags = 0;
    EXPECT_EQ(SendMessageW(main, kMsgGetLineText, reinterpret_cast<WPARAM>(&request), 0), 0);
    EXPECT_SEQUENCE(CheckMessages(host->Messages(), {{kMsgGetLineText, {}, L"", false, false}}));
}

TEST_F(Text, ShortBuffersAndWrongFlagsAreHandledAsTheProtocolSays) {
    Start();
    host->SetText(main, L"abcdef");
    host->SetSelection(main, 0, 1, 0, 5);
    wchar_t text[8] = {L'x', L'x', L'x', L'x', L'x', L'x'};
    // The selection is "bcde", and a buffer of 3 gets "bc" with its terminator. The request is
    // shortened, not refused.
    EXPECT_EQ(SendMessageW(main, kMsgGetSelText, 3, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, L"bc");
    host->ClearLog();
    // The insert flag is missing here, and the caret message below has a position type the host
    // does not accept. Both are logged as rejected, and the text stays as it was.
    SendMessageW(main, kMsgInsertText, 0, reinterpret_cast<LPARAM>(L"X"));
    EditorPosition position{};
    SendMessageW(main, kMsgGetCaretPos, 1, reinterpret_cast<LPARAM>(&position));
    EXPECT_EQ(host->Text(main), L"abcdef");
    EXPECT_SEQUENCE(
        CheckMessages(host->Messages(), {{kMsgInsertText, 0, L"rejected", false, false},
                                         {kMsgGetCaretPos, 1, L"rejected", false, false}}));
}

TEST_F(Text, PausedPaintingIsLoggedInOrderWithTheEdits) {
    Start();
    host->ClearLog();
    // The message goes to the view, while the edit goes to the main window. Both end up in one
    // log, so the test can prove that the edit happened between switching painting off and on.
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    SendMessageW(main, kMsgInsertText, kInsertAtCaret, reinterpret_cast<LPARAM>(L"x"));
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    EXPECT_SEQUENCE(CheckMessages(
        host->Messages(),
        {{WM_SETREDRAW, FALSE}, {kMsgInsertText}, {WM_SETREDRAW, TRUE, L"redraw on"}}));
    EXPECT_EQ(host->Messages()[0].target, view);
}

TEST_F(Text, SetSelectionPutsTheCaretAtTheSecondPosition) {
    Start();
    host->SetText(main, L"abcdef");
    // The column comes first and the line second. The anchor at 5 lies after the caret at 1, and
    // the host must keep the two as given instead of sorting them.
    EditorPosition anchor{5, 0};
    EditorPosition caret{1, 0};
    SendMessageW(main, kMsgSetSelection, reinterpret_cast<WPARAM>(&anchor),
                 reinterpret_cast<LPARAM>(&caret));
    int64_t anchorLine = -1, anchorColumn = -1, caretLine = -1, caretColumn = -1;
    host->Selection(main, &anchorLine, &anchorColumn, &caretLine, &caretColumn);
    EXPECT_EQ(anchorColumn, 5);
    EXPECT_EQ(caretColumn, 1);
    EditorPosition moved{3, 0};
    // Setting the caret drops the selection: the anchor moves along, so both are 3 afterwards.
    SendMessageW(main, kMsgSetCaretPos, kPosLogicalUtf16, reinterpret_cast<LPARAM>(&moved));
    host->Selection(main, &anchorLine, &anchorColumn, &caretLine, &caretColumn);
    EXPECT_EQ(anchorColumn, 3);
    EXPECT_EQ(caretColumn, 3);
    // A column past the end of the line is clamped to it.
    EditorPosition beyond{99, 0};
    SendMessageW(main, kMsgSetCaretPos, kPosLogicalUtf16, reinterpret_cast<LPARAM>(&beyond));
    host->Caret(main, &caretLine, &caretColumn);
    // The line has six characters, so column 99 ends up at 6, the position after the last one.
    EXPECT_EQ(caretColumn, 6);
}

TEST_F(Text, InsertTextLeavesTheCaretAfterItAndNotifiesInsideTheMessage) {
    Start();
    host->SetText(main, L"ab");
    host->SetCaret(main, 0, 1);
    host->ClearLog();
    SendMessageW(main, kMsgInsertText, kInsertAtCaret,
                 reinterpret_cast<LPARAM>(L"\U00020B9F\U000E0100"));
    EXPECT_EQ(host->Text(main), L"a\U00020B9F\U000E0100b");
    int64_t line = -1, column = -1;
    host->Caret(main, &line, &column);
    // The caret was at 1, and the inserted text is two surrogate pairs, four units long, hence 5.
    EXPECT_EQ(column, 5);
    // There is no Pump() before this check. The events must have been raised before SendMessageW
    // returned, so a plug-in is called back while it is still inside its own insert.
    EXPECT_SEQUENCE(CheckEvents(host->Events(), {{kEventTextChanged}, {kEventCaretMoved}}));
    EXPECT_SEQUENCE(
        CheckMessages(host->Messages(), {{kMsgInsertText, kInsertAtCaret, L"units=4"}}));
}

TEST_F(Text, TypingReportsTheChangeTheCharacterAndTheCaretInThatOrder) {
    Start();
    host->SetText(main, L"ab");
    host->SetCaret(main, 0, 1);
    host->ClearLog();
    // Goes through the message loop like real typing. Unlike an insert by message, it also raises
    // the event for the typed character, between the other two.
    PostMessageW(view, WM_CHAR, L'x', 1);
    host->Pump();
    EXPECT_EQ(host->Text(main), L"axb");
    EXPECT_SEQUENCE(
        CheckEvents(host->Events(), {{kEventTextChanged}, {kEventCharTyped}, {kEventCaretMoved}}));
}

TEST_F(Text, DeleteAndBackspaceKeysRunTheDeletionCommands) {
    Start();
    host->SetText(main, L"a\u845B\U000E0100b\U00020B9F\U000E0101");
    host->SetCaret(main, 0, 1);
    // Delete arrives as a key press, Backspace as a character. At column 1 the ideograph and its
    // selector go together, three units. That leaves "ab" and a sequence of four units, so the
    // caret at 6 is at the end, and Backspace removes those four.
    PostMessageW(view, WM_KEYDOWN, VK_DELETE, 1);
    host->Pump();
    EXPECT_EQ(host->Text(main), L"ab\U00020B9F\U000E0101");
    host->SetCaret(main, 0, 6);
    PostMessageW(view, WM_CHAR, L'\b', 1);
    host->Pump();
    EXPECT_EQ(host->Text(main), L"ab");
}

// One run of a deletion command on a text. Columns count UTF-16 units, so a character outside the
// basic plane is two wide.
struct DeletionCase {
    const char* name;
    const wchar_t* before;
    int64_t anchor; // column on line 0; equal to caret: nothing selected
    int64_t caret;
    UINT command;
    const wchar_t* after;
    int64_t caretAfter;
};

void PrintTo(const DeletionCase& c, std::ostream* out) {
    *out << c.name;
}

// A selector from U+E0100 on goes together with its base from either side, while U+FE00 is left
// behind. For example, the second row has a at 0, the base at 1 and the selector at 2 and 3.
// Deleting backwards from 4 removes three units and leaves the caret at 1. A selection wins over
// both rules, whichever end the caret is on.
const DeletionCase kDeletions[] = {
    {"AfterTakesTheIvsSelector", L"\u845B\U000E0100x", 0, 0, kCmdDeleteAfter, L"x", 0},
    {"BeforeTakesTheBaseOfTheSelector", L"a\u845B\U000E0100", 4, 4, kCmdDeleteBefore, L"a", 1},
    {"AfterSupplementaryBaseWithSelector", L"\U00020B9F\U000E0100z", 0, 0, kCmdDeleteAfter, L"z",
     0},
    {"BeforeSupplementaryBaseWithSelector", L"\U00020B9F\U000E0100z", 4, 4, kCmdDeleteBefore, L"z",
     0},
    {"BeforeSurrogatePairWhole", L"\U00020B9Fz", 2, 2, kCmdDeleteBefore, L"z", 0},
    {"AfterSurrogatePairWhole", L"\U00020B9Fz", 0, 0, kCmdDeleteAfter, L"z", 0},
    {"AfterLeavesAStandardizedSelector", L"\u845B\uFE00x", 0, 0, kCmdDeleteAfter, L"\uFE00x", 0},
    {"AfterBetweenBaseAndSelectorTakesTheSelector", L"\u845B\U000E0100", 1, 1, kCmdDeleteAfter,
     L"\u845B", 1},
    {"AfterAtTheEndOfALineJoinsLines", L"ab\ncd", 2, 2, kCmdDeleteAfter, L"abcd", 2},
    {"AfterAtTheEndDoesNothing", L"ab", 2, 2, kCmdDeleteAfter, L"ab", 2},
    {"BeforeAtTheStartDoesNothing", L"ab", 0, 0, kCmdDeleteBefore, L"ab", 0},
    {"AfterDeletesTheSelection", L"abcdef", 4, 1, kCmdDeleteAfter, L"aef", 1},
    {"BeforeDeletesTheSelection", L"abcdef", 1, 4, kCmdDeleteBefore, L"aef", 1},
    {"AfterOnTwoSelectorsTakesOne", L"\U000E0100\U000E0101", 0, 0, kCmdDeleteAfter, L"\U000E0101",
     0},
};

class Deletion : public HostTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(Deletion, RemovesWhatTheCommandPromises) {
    Start();
    const DeletionCase& c = GetParam();
    host->SetText(main, c.before);
    host->SetSelection(main, 0, c.anchor, 0, c.caret);
    host->ClearLog();
    // The answer is 1 even where there is nothing to delete, as at the end of the text, so it does
    // not tell whether the text changed.
    EXPECT_EQ(SendMessageW(main, kMsgRunCommand, c.command, 0), 1);
    EXPECT_EQ(host->Text(main), c.after);
    int64_t line = -1, column = -1;
    host->Caret(main, &line, &column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, c.caretAfter);
    // The conversion makes this a comparison of the contents; two plain pointers would be compared
    // by address. A pair of units or a whole selection must go in one change, so a single event is
    // expected.
    if (std::wstring(c.before) != c.after) {
        EXPECT_EQ(CountEvents(kEventTextChanged), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, Deletion, ::testing::ValuesIn(kDeletions),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Text, AnswersVersionQueryStateAndMarksUnknownMessages) {
    HostOptions options = IsolatedOptions();
    options.version = 4999;
    options.queryState = 7;
    Start(options);
    EXPECT_EQ(SendMessageW(main, kMsgGetVersion, 0, 0), 4999);
    EXPECT_EQ(SendMessageW(main, kMsgQueryState, 0, 0), 7);
    // The version can be changed while the host is running, and the next question gets the new
    // answer.
    host->SetVersion(10999);
    EXPECT_EQ(SendMessageW(main, kMsgGetVersion, 0, 0), 10999);
    // A number the host does not know answers 0 and is marked in the log, so a mistyped message
    // shows up in a test that checks the whole log.
    EXPECT_EQ(SendMessageW(main, 0x0807, 0, 0), 0);
    EXPECT_SEQUENCE(CheckMessages(host->Messages(), {{kMsgGetVersion},
                                                     {kMsgQueryState},
                                                     {kMsgGetVersion},
                                                     {0x0807, {}, L"unknown", false, false}}));
}

// --- Settings store --------------------------------------------------------------------------

LRESULT Write(HWND main, const wchar_t* subkey, const wchar_t* name, DWORD type, const void* data,
              DWORD size, uint64_t recordSize = sizeof(ProfileWriteInfo)) {
    // Sends a write record as the plug-in does, under the plug-in settings key. The size of the
    // data is in bytes. The last parameter lets a test claim a wrong record size; a null name asks
    // for the deletion of the subkey.
    ProfileWriteInfo info{};
    info.size = recordSize;
    info.key = kPluginSettingsKey;
    info.subkey = subkey;
    info.valueName = name;
    info.type = type;
    info.data = data;
    info.dataSize = size;
    return SendMessageW(main, kMsgWriteProfile, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT Read(HWND main, DWORD key, const wchar_t* subkey, const wchar_t* name, DWORD type,
             void* buffer, uint32_t* size, uint64_t recordSize = sizeof(ProfileReadInfo)) {
    // Sends a read record. The size is used in both directions: the caller sets the capacity of
    // the buffer in bytes, and after a successful read it holds the size of the value. The result
    // is 0 on success.
    ProfileReadInfo info{};
    info.size = recordSize;
    info.key = key;
    info.subkey = subkey;
    info.valueName = name;
    info.type = type;
    info.buffer = buffer;
    info.byteCount = size;
    return SendMessageW(main, kMsgReadProfile, 0, reinterpret_cast<LPARAM>(&info));
}

class Store : public HostTest {};

TEST_F(Store, WritesAndReadsEachTypeThroughTheRecords) {
    Start();
    const DWORD mode = 2;
    Write(main, L"Glyphwell", L"TargetMode", kStoreTypeDword, &mode, 4);
    const wchar_t face[] = L"IPAmjMincho";
    // The size includes the terminator: 12 units of 2 bytes make the 24 seen in the log.
    Write(main, L"Glyphwell", L"ImageFontFaceName", kStoreTypeText, face, sizeof face);
    DWORD value = 0;
    uint32_t size = 4;
    EXPECT_EQ(
        Read(main, kPluginSettingsKey, L"Glyphwell", L"TargetMode", kStoreTypeDword, &value, &size),
        0);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(size, 4u);
    wchar_t text[32] = {};
    size = sizeof text;
    EXPECT_EQ(Read(main, kPluginSettingsKey, L"Glyphwell", L"ImageFontFaceName", kStoreTypeText,
                   text, &size),
              0);
    EXPECT_STREQ(text, face);
    EXPECT_EQ(size, sizeof face);
    std::wstring stored;
    // Read past the messages, straight from the store, and without the terminator in the string.
    // Such direct access is not logged, so the log below holds just the four messages.
    EXPECT_TRUE(
        host->StoreReadString(kPluginSettingsKey, L"Glyphwell", L"ImageFontFaceName", &stored));
    EXPECT_EQ(stored, face);
    EXPECT_SEQUENCE(CheckMessages(
        host->Messages(),
        {{kMsgWriteProfile, 0,
          L"write key=7fffff30 subkey=Glyphwell name=TargetMode type=4 size=4"},
         {kMsgWriteProfile, 0, L"type=1 size=24 value=\"IPAmjMincho\"", false, true},
         {kMsgReadProfile, 0, L"read key=7fffff30 subkey=Glyphwell name=TargetMode type=4 size=4"},
         {kMsgReadProfile, 0, L"name=ImageFontFaceName type=1"}}));
}

TEST_F(Store, MissingWrongTypeAndShortBufferReadsFail) {
    Start();
    host->StoreWriteString(kPluginSettingsKey, L"Glyphwell", L"Long", L"a long text value");
    DWORD value = 0;
    uint32_t size = 4;
    EXPECT_NE(
        Read(main, kPluginSettingsKey, L"Glyphwell", L"Absent", kStoreTypeDword, &value, &size), 0);
    EXPECT_NE(Read(main, kPluginSettingsKey, L"Glyphwell", L"Long", kStoreTypeDword, &value, &size),
              0);
    wchar_t small[4] = {};
    // Eight bytes are too few for the stored text, which has 17 characters and a terminator, 36
    // bytes. The size is not set again for the read after it: the log shows 8 once more, so a
    // failed read leaves it alone.
    size = sizeof small;
    EXPECT_NE(Read(main, kPluginSettingsKey, L"Glyphwell", L"Long", kStoreTypeText, small, &size),
              0);
    EXPECT_NE(Read(main, kPluginSettingsKey, L"Nowhere", L"Long", kStoreTypeText, small, &size), 0);
    // The log says what each is: on a first run every value is simply not stored yet.
    EXPECT_SEQUENCE(CheckMessages(
        host->Messages(),
        {{kMsgReadProfile, 0, L"name=Absent type=4 size=4 nothing stored yet, the default is used"},
         {kMsgReadProfile, 0, L"name=Long type=4 size=4 stored with another type"},
         {kMsgReadProfile, 0, L"name=Long type=1 size=8 stored value too long (36 bytes)"},
         {kMsgReadProfile, 0, L"subkey=Nowhere name=Long type=1 size=8 nothing stored yet"}}));
}

TEST_F(Store, RecordsOfTheWrongSizeAreRefusedAndMarked) {
    Start();
    const DWORD one = 1;
    // The record claims 48 bytes. The host must refuse it without storing anything, which the
    // direct read below confirms.
    Write(main, L"Glyphwell", L"OpenStartup", kStoreTypeDword, &one, 4, 48);
    DWORD value = 0;
    EXPECT_FALSE(host->StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"OpenStartup", &value));
    uint32_t size = 4;
    // Stored directly so that the value exists. The read that follows can then fail only because
    // of its record size of 56.
    host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"OpenStartup", 1);
    EXPECT_NE(Read(main, kPluginSettingsKey, L"Glyphwell", L"OpenStartup", kStoreTypeDword, &value,
                   &size, 56),
              0);
    EXPECT_SEQUENCE(
        CheckMessages(host->Messages(), {{kMsgWriteProfile, 0, L"size=48 rejected", false, false},
                                         {kMsgReadProfile, 0, L"size=56 rejected", false, false}}));
}

TEST_F(Store, NullValueNameDeletesTheWholeSubkeyOnly) {
    Start();
    host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", 1);
    host->StoreWriteString(kPluginSettingsKey, L"Glyphwell", L"SequencesFilePath", L"C:\\x.txt");
    // A neighbour under the same key, to show that the deletion stops at the named subkey.
    host->StoreWriteDword(kPluginSettingsKey, L"Other", L"Kept", 1);
    Write(main, L"Glyphwell", nullptr, kStoreTypeText, nullptr, 0);
    EXPECT_FALSE(host->StoreSubkeyExists(kPluginSettingsKey, L"Glyphwell"));
    EXPECT_TRUE(host->StoreSubkeyExists(kPluginSettingsKey, L"Other"));
    EXPECT_SEQUENCE(CheckMessages(
        host->Messages(), {{kMsgWriteProfile, 0, L"delete key=7fffff30 subkey=Glyphwell"}}));
}

TEST(StorePersistence, ValuesOutliveTheHost) {
    // Both hosts have to share one store, so the root is chosen here and kept in the options.
    // Deleting it on exit is switched on for the second host only; the first would otherwise take
    // the value with it.
    HostOptions options;
    options.storeRoot = Host::FreshStoreRoot();
    {
        Host first(options);
        first.StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"Position", 3);
    }
    options.deleteStoreOnExit = true;
    Host second(options);
    DWORD value = 0;
    EXPECT_TRUE(second.StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"Position", &value));
    EXPECT_EQ(value, 3u);
}

// The view font option rewrites the face of every display entry of the stored block, which the
// plug-in reads too, and the view shows the document in it; sizes and print entries stay.
TEST(ViewFontOption, PutsTheFaceIntoEveryDisplayEntryAndTheView) {
    HostOptions options;
    options.storeRoot = Host::FreshStoreRoot();
    std::vector<uint8_t> stored = DefaultFontBlock();
    for (UINT slot = 0; slot < kFontEntries; ++slot) {
        // Display and print entries get different faces and heights, so a change to the wrong half
        // of the block or to a size would be seen.
        SetDisplayFont(&stored, slot, MakeLogFont(L"IPAmjMincho", SHIFTJIS_CHARSET, -30));
        SetPrintFont(&stored, slot, MakeLogFont(L"Noto Serif CJK JP", SHIFTJIS_CHARSET, -12));
    }
    {
        // The first host only puts the block into the store. It is gone again before the second
        // one starts with the view font option and finds the block there.
        Host first(options);
        first.StoreWriteBinary(kConfigSettingsKey, L"Text", L"Cust", stored);
    }
    options.viewFont = L"HanaMinA";
    options.deleteStoreOnExit = true;
    Host host(options);
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);

    std::vector<uint8_t> block(kFontBlockSize);
    DWORD size = kFontBlockSize;
    // Reads the registry itself, so that the stored block is tested and not just what the host
    // would answer. The subkey 7fffff20 is the configuration key written in hex.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (options.storeRoot + L"\\7fffff20\\Text").c_str(),
                           L"Cust", RRF_RT_REG_BINARY, nullptr, block.data(), &size),
              ERROR_SUCCESS);
    ASSERT_EQ(size, kFontBlockSize);
    for (UINT slot = 0; slot < kFontEntries; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_STREQ(DisplayFontOf(block, slot).lfFaceName, L"HanaMinA");
        EXPECT_EQ(DisplayFontOf(block, slot).lfHeight, -30);
        EXPECT_STREQ(PrintFontOf(block, slot).lfFaceName, L"Noto Serif CJK JP");
    }

    const auto font = reinterpret_cast<HFONT>(SendMessageW(host.ViewOf(main), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW shown{};
    // For a font, GetObjectW returns the number of bytes it filled in, so a full LOGFONTW is
    // required before its fields are read.
    ASSERT_EQ(GetObjectW(font, sizeof shown, &shown), static_cast<int>(sizeof shown));
    EXPECT_STREQ(shown.lfFaceName, L"HanaMinA");
    EXPECT_EQ(shown.lfHeight, -30);
}

TEST_F(Store, FontBlockConfigNameAndSlotAnswerAsTheFontResolutionAsks) {
    HostOptions options = IsolatedOptions();
    options.fontSlot = 3;
    Start(options);
    wchar_t config[MAX_PATH] = {};
    SendMessageW(main, kMsgGetConfigName, 0, reinterpret_cast<LPARAM>(config));
    EXPECT_STREQ(config, L"Text");
    // Sixteen extra bytes with a known pattern follow the block. If the host wrote more than the
    // stated size, the first of them would change.
    std::vector<uint8_t> block(kFontBlockSize + 16, 0xCC);
    uint32_t size = kFontBlockSize;
    ASSERT_EQ(
        Read(main, kConfigSettingsKey, config, L"Cust", kStoreTypeBinary, block.data(), &size), 0);
    EXPECT_EQ(size, kFontBlockSize);
    EXPECT_EQ(block[kFontBlockSize], 0xCC); // nothing written past the block
    // The face name lies 28 bytes into an entry. An entry is a LOGFONTW of 92 bytes, 28 and a name
    // of 32 units of 2 bytes, so slot 3 begins 276 bytes after the first entry.
    const auto faceAt = [&block](size_t offset) {
        return std::wstring(reinterpret_cast<const wchar_t*>(block.data() + offset + 28));
    };
    EXPECT_EQ(faceAt(kDisplayFontsOffset + 3 * 92), L"IPAmjMincho");
    EXPECT_EQ(faceAt(kPrintFontsOffset + 3 * 92), L"HanaMinA");
    // Byte 23 of an entry is lfCharSet: after the five numbers, 20 bytes, come italic, underline
    // and strikeout.
    EXPECT_EQ(block[kDisplayFontsOffset + 3 * 92 + 23], SHIFTJIS_CHARSET);
    EXPECT_EQ(block[kPrintUsesDisplayOffset], 0);
    // Only the low 8 bits are the slot: the bits above are set, as a reader must mask them.
    const LRESULT slotAnswer = SendMessageW(main, kMsgGetFontSlot, kFontSlotQuery, 0);
    EXPECT_EQ(slotAnswer & 0xFF, 3);
    EXPECT_NE(slotAnswer >> 8, 0);
    // Without the query value the message answers 0, so a caller can't confuse it with a slot that
    // was asked for properly, which has higher bits set.
    EXPECT_EQ(SendMessageW(main, kMsgGetFontSlot, 0, 0), 0);

    // Commands 8704.. pick the slot, 4736.. the configuration (with a block of its own).
    host->RunHostCommand(main, kCmdFontSlotFirst + 5);
    EXPECT_EQ(SendMessageW(main, kMsgGetFontSlot, kFontSlotQuery, 0) & 0xFF, 5);
    host->RunHostCommand(main, kCmdConfigFirst + 1);
    SendMessageW(main, kMsgGetConfigName, 0, reinterpret_cast<LPARAM>(config));
    EXPECT_STREQ(config, L"Japanese");
    // The earlier read used this variable for its result, so the capacity is set again before the
    // next one.
    size = kFontBlockSize;
    EXPECT_EQ(
        Read(main, kConfigSettingsKey, config, L"Cust", kStoreTypeBinary, block.data(), &size), 0);
}

// --- The log helper --------------------------------------------------------------------------

TEST(LogSequence, OptionalEntriesMayBeAbsentAndMismatchesReportBothSides) {
    // The log is built by hand, so the helper is tested without a host or a plug-in.
    std::vector<LoggedMessage> actual(3);
    actual[0].message = kMsgGetVersion;
    actual[1].message = kMsgGetCaretPos;
    actual[1].wParam = 2;
    actual[2].message = kMsgGetLineText;
    actual[2].detail = L"line=0 flags=1 size query length=3";
    // The second expectation is optional and has no counterpart, so it is skipped. Empty braces
    // accept any wParam, and the text needs to be only a part of the logged detail.
    EXPECT_TRUE(CheckMessages(actual, {{kMsgGetVersion},
                                       {kMsgQueryState, {}, L"", true},
                                       {kMsgGetCaretPos, 2},
                                       {kMsgGetLineText, {}, L"length=3"}})
                    .ok);
    // Entry 1, counted from 0, has wParam 2 where 0 is expected. The report also names the third
    // message, which lies behind the mismatch: it prints the rest of the log too.
    const SequenceCheck wrong = CheckMessages(actual, {{kMsgGetVersion}, {kMsgGetCaretPos, 0}});
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.report.find("expected entry 1"), std::string::npos) << wrong.report;
    EXPECT_NE(wrong.report.find("GET_LINE_TEXT"), std::string::npos) << wrong.report;
    EXPECT_FALSE(CheckMessages(actual, {{kMsgGetVersion}, {kMsgGetCaretPos}}).ok); // one left
    EXPECT_TRUE(CheckMessages(actual, {{kMsgGetLineText}}, SequenceMode::Contained).ok);
    // Contained mode allows other messages in between but still demands the order. The line text
    // message is the last one in the log, so nothing can follow it.
    EXPECT_FALSE(
        CheckMessages(actual, {{kMsgGetLineText}, {kMsgGetVersion}}, SequenceMode::Contained).ok);
}

} // namespace
} // namespace devhost::test
