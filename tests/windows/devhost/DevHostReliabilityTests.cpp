// The host's tools for runs under faults and load: failing host messages, a store that refuses
// writes, files that vanish or are locked, the watchdog's hang report, the document model's
// check of the plug-in's edits, and the resource counts.
#include "devhost/EditCheck.h"
#include "tests/windows/devhost/TestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace devhost::test {
namespace {

// Keeps the low byte of each UTF-16 unit, so only ASCII comes through unchanged: U+845B turns into
// 0x5B, "[". That is enough for traces and failure messages; nothing is compared through it.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// --- Failing host messages -----------------------------------------------------------------

LRESULT SendLineText(HWND main) {
    // Passes lParam 0, so the caller gets a number and no text. For a line holding just 葛 that
    // answer is 2, which leaves 0 free to mean failure.
    LineTextRequest request{};
    request.line = 0;
    request.flags = kLineTextFlags;
    return SendMessageW(main, kMsgGetLineText, reinterpret_cast<WPARAM>(&request), 0);
}

LRESULT SendInsert(HWND main) {
    return SendMessageW(main, kMsgInsertText, kInsertAtCaret, reinterpret_cast<LPARAM>(L"x"));
}

LRESULT SendCaret(HWND main) {
    EditorPosition position{};
    return SendMessageW(main, kMsgGetCaretPos, kPosLogicalUtf16,
                        reinterpret_cast<LPARAM>(&position));
}

LRESULT SendRead(HWND main) {
    DWORD value = 0;
    // Goes in as the room in the buffer, 4 bytes. The pointers to these locals stay good because
    // SendMessageW returns only after the message has been handled.
    uint32_t size = sizeof value;
    ProfileReadInfo info{};
    info.size = sizeof info;
    info.key = kPluginSettingsKey;
    info.subkey = L"Glyphwell";
    info.valueName = L"TargetMode";
    info.type = kStoreTypeDword;
    info.buffer = &value;
    info.byteCount = &size;
    return SendMessageW(main, kMsgReadProfile, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT SendWrite(HWND main) {
    // Differs from the 1 that the refusing-store test puts there beforehand, so a later read of
    // the value tells whether this write took effect.
    const DWORD value = 2;
    ProfileWriteInfo info{};
    info.size = sizeof info;
    info.key = kPluginSettingsKey;
    info.subkey = L"Glyphwell";
    info.valueName = L"TargetMode";
    info.type = kStoreTypeDword;
    info.data = &value;
    info.dataSize = sizeof value;
    return SendMessageW(main, kMsgWriteProfile, 0, reinterpret_cast<LPARAM>(&info));
}

// One kind of fault with the message that shows it. The failing answer is stored per row because
// the meanings are opposite: the editor messages answer 0 on failure, while the settings messages
// answer 0 on success and an error code otherwise.
struct FaultRow {
    const char* name;
    HostFault fault;
    UINT message;
    std::function<LRESULT(HWND)> send;
    LRESULT failed; // the answer of a failing message
};

class Faults : public HostTest {};

TEST_F(Faults, EachKindFailsItsMessageAsOftenAsArmedThenAnswersAgain) {
    Start();
    // The line text and the stored DWORD must exist before the loop, so that the line and settings
    // probes have something to answer with while no fault is armed.
    host->SetText(main, L"葛飾");
    host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", 1);
    const FaultRow rows[] = {
        {"line text", HostFault::LineText, kMsgGetLineText, SendLineText, 0},
        {"insertion", HostFault::InsertText, kMsgInsertText, SendInsert, 0},
        {"caret", HostFault::Caret, kMsgGetCaretPos, SendCaret, 0},
        {"settings read", HostFault::SettingsRead, kMsgReadProfile, SendRead, ERROR_READ_FAULT},
        {"settings write", HostFault::SettingsWrite, kMsgWriteProfile, SendWrite,
         ERROR_WRITE_FAULT},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The good answer is measured before the fault is armed and serves as the yardstick for
        // the calls after it. For the insertion row this call already puts the first x into the
        // text.
        const LRESULT sound = row.send(main);
        EXPECT_NE(sound, row.failed);
        // Skip one, fail two, then answer again.
        host->InjectFault(row.fault, 2, 1);
        // Drops the measuring call from the log, so that exactly the four calls below are left and
        // their indexes can be checked.
        host->ClearLog();
        EXPECT_EQ(row.send(main), sound);
        EXPECT_EQ(row.send(main), row.failed);
        EXPECT_EQ(row.send(main), row.failed);
        EXPECT_EQ(row.send(main), sound);
        // Counts the messages that were failed, not the one skipped: four calls were sent and two
        // of them failed.
        EXPECT_EQ(host->FaultsInjected(row.fault), 2u);
        const std::vector<LoggedMessage> log = host->Messages();
        ASSERT_EQ(log.size(), 4u);
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].message, row.message);
            // Failed messages are logged too, with a mark in their detail. With one skipped and
            // two failed, the marks belong on entries 1 and 2 and must be absent from 0 and 3.
            EXPECT_EQ(log[i].detail.find(L"[injected fault]") != std::wstring::npos,
                      i == 1 || i == 2)
                << Narrow(log[i].detail);
        }
    }
    // The three insertions that went through are there; the two failed ones inserted nothing.
    EXPECT_EQ(host->Text(main), L"xxx葛飾");
}

TEST_F(Faults, EveryMessageFailsUntilCleared) {
    Start();
    host->SetText(main, L"葛");
    // A count of -1 has no end: the fault lasts until ClearFaults, however many messages arrive.
    host->InjectFault(HostFault::LineText, -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SendLineText(main), 0);
    }
    host->ClearFaults();
    EXPECT_EQ(SendLineText(main), 2);
    // The tally outlives ClearFaults and still holds the five failures; the good call after
    // clearing does not add to it.
    EXPECT_EQ(host->FaultsInjected(HostFault::LineText), 5u);
}

TEST_F(Faults, FailedCaretMoveLeavesTheCaret) {
    Start();
    host->SetText(main, L"葛飾区");
    // Column 1 is neither the start of the line nor the column 2 asked for below, so a caret that
    // was moved or reset would show.
    host->SetCaret(main, 0, 1);
    // The same kind that fails reading the caret in the table above also fails setting it.
    host->InjectFault(HostFault::Caret);
    EditorPosition place{2, 0};
    EXPECT_EQ(
        SendMessageW(main, kMsgSetCaretPos, kPosLogicalUtf16, reinterpret_cast<LPARAM>(&place)), 0);
    // Starting at -1 makes the check below fail if Caret fills in nothing.
    int64_t line = -1;
    int64_t column = -1;
    host->Caret(main, &line, &column);
    EXPECT_EQ(column, 1);
}

TEST_F(Faults, FailedBarOpenDocksNothing) {
    Start();
    // Without a count the fault is used up by one message: the second command below opens its bar
    // with no ClearFaults in between.
    host->InjectFault(HostFault::OpenCustomBar);
    host->OnCommand(main); // the test plug-in opens its bar
    host->Pump();
    EXPECT_TRUE(host->Bars(main).empty());
    EXPECT_EQ(host->FaultsInjected(HostFault::OpenCustomBar), 1u);
    host->OnCommand(main); // its toggle: the failed bar counts as closed, so this opens
    host->Pump();
    EXPECT_EQ(host->Bars(main).size(), 1u);
}

// Here the store itself refuses, which differs from the SettingsWrite fault: the message answers
// ERROR_ACCESS_DENIED instead of ERROR_WRITE_FAULT, and the refusal lasts until it is switched
// off.
TEST_F(Faults, RefusingStoreKeepsWhatItHadAndSaysSo) {
    Start();
    host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", 1);
    host->SetStoreRefusesWrites(true);
    host->ClearLog();
    EXPECT_EQ(SendWrite(main), ERROR_ACCESS_DENIED);
    // The host's direct writes are refused as well as those sent by message, so Position must not
    // exist afterwards.
    host->StoreWriteDword(kPluginSettingsKey, L"Glyphwell", L"Position", 3);
    DWORD value = 0;
    EXPECT_TRUE(host->StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", &value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(host->StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"Position", &value));
    EXPECT_EQ(SendRead(main), 0) << "reads still work";
    // The refused write is logged with the value it tried to store, and the read with its size,
    // the 4 bytes of a DWORD.
    EXPECT_SEQUENCE(
        CheckMessages(host->Messages(), {{kMsgWriteProfile, 0, L"value=2 refused by the store"},
                                         {kMsgReadProfile, 0, L"read=4"}}));
    host->SetStoreRefusesWrites(false);
    EXPECT_EQ(SendWrite(main), 0);
    EXPECT_TRUE(host->StoreReadDword(kPluginSettingsKey, L"Glyphwell", L"TargetMode", &value));
    EXPECT_EQ(value, 2u);
}

TEST(FileFaults, VanishedAndLockedFilesComeBack) {
    const std::wstring path = TempFile(L"filefault.txt");
    {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "abc", 3, &written, nullptr);
        CloseHandle(file);
    }
    // Tries to open the file for reading and returns the error, or ERROR_SUCCESS. It shares
    // reading, so a sharing violation means that another handle stands in the way.
    const auto openError = [&path] {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // GetLastError has to be read straight after the failed open, before another call can
        // overwrite it.
        const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        return error;
    };
    struct Row {
        FileFault::Kind kind;
        DWORD error;
    };
    for (const Row& row : {Row{FileFault::Kind::Vanish, ERROR_FILE_NOT_FOUND},
                           Row{FileFault::Kind::Lock, ERROR_SHARING_VIOLATION}}) {
        {
            // The fault lasts as long as this object. The inner block ends it, and the check after
            // the block then finds the file back in place and readable.
            const FileFault fault(path, row.kind);
            ASSERT_TRUE(fault.Active());
            EXPECT_EQ(openError(), row.error);
        }
        EXPECT_EQ(openError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    DeleteFileW(path.c_str());
}

// --- The watchdog ----------------------------------------------------------------------------

TEST(Watchdog, CallWithoutProgressIsReportedWithTheStacksOfEveryThread) {
    // Declared before the host, and so destroyed after it, because the onHang callback holds a
    // reference to this vector.
    std::vector<std::wstring> reports;
    HostOptions options = IsolatedOptions();
    options.hangTimeoutMs = 300;
    options.onHang = [&reports](const std::wstring& report) { reports.push_back(report); };
    Host host(options);
    ASSERT_TRUE(host.LoadPlugin(TestPluginPath()));
    HWND main = host.CreateMainWindow();
    // Must follow LoadPlugin, since the function belongs to the test plug-in.
    const auto setDelay = Probe<TestPluginSetQueryStatusDelayFn>("TestPlugin_SetQueryStatusDelay");
    ASSERT_NE(setDelay, nullptr);
    BOOL checked = FALSE;
    host.QueryStatus(main, &checked); // quick: no report
    EXPECT_EQ(host.Hangs(), 0u);
    // Five times the hang timeout of 300 ms, which leaves a wide margin on a slow machine. The
    // call is still to be reported once, not once per 300 ms.
    setDelay(1500);
    host.QueryStatus(main, &checked);
    // Reset before the ASSERT lines, which can leave the test early, so that no later status query
    // is slowed down.
    setDelay(0);
    ASSERT_EQ(host.Hangs(), 1u);
    ASSERT_EQ(reports.size(), 1u);
    const std::wstring& report = reports[0];
    // QueryStatus was called from this thread, so the report has to name the current thread's id
    // as the one that hangs.
    EXPECT_NE(report.find(L"hung: QueryStatus on thread " + std::to_wstring(GetCurrentThreadId())),
              std::wstring::npos)
        << Narrow(report);
    EXPECT_NE(report.find(L"thread " + std::to_wstring(GetCurrentThreadId()) + L":"),
              std::wstring::npos);
    // The hung thread's stack reaches the plug-in's frame, named by module and offset.
    EXPECT_NE(report.find(L"DevHostTestPlugin.dll+0x"), std::wstring::npos) << Narrow(report);
}

// --- The document model ----------------------------------------------------------------------

struct EditRow {
    const char* name;
    const wchar_t* before;
    int64_t caret;
    UINT command;
    const wchar_t* inserted;
    bool failInsertion;
    const wchar_t* after;
    const wchar_t* violation; // part of the line; null: none
};

class DocumentModel : public HostTest {};

// The delete command takes a base together with its selector. In the first row 葛 U+E0100 goes as a
// whole and 葛 U+E0101 comes in, so compared before and after, only the selector differs.
TEST_F(DocumentModel, EditsOfThePluginMayChangeOnlyASelector) {
    Start();
    // The violation names just the part that differs. In the last row 葛 U+E0100 becomes 葛 U+E0101
    // U+E0100: the base matches at the front and U+E0100 at the end, which leaves "(nothing)
    // became U+E0101".
    const EditRow rows[] = {
        {"another selector", L"葛\U000E0100飾", 0, kCmdDeleteAfter, L"葛\U000E0101", false,
         L"葛\U000E0101飾", nullptr},
        {"selector removed", L"葛\U000E0100飾", 0, kCmdDeleteAfter, L"葛", false, L"葛飾", nullptr},
        {"selector added before the caret", L"x葛", 2, kCmdDeleteBefore, L"葛\U000E0102", false,
         L"x葛\U000E0102", nullptr},
        {"supplementary base", L"\U00020B9F\U000E0100", 0, kCmdDeleteAfter, L"\U00020B9F\U000E0101",
         false, L"\U00020B9F\U000E0101", nullptr},
        {"insertion failed: the target is lost", L"葛\U000E0100飾", 0, kCmdDeleteAfter,
         L"葛\U000E0101", true, L"飾", L"U+845B U+E0100 became (nothing) after 0 code points"},
        {"another base", L"葛飾", 0, kCmdDeleteAfter, L"辻\U000E0100", false, L"辻\U000E0100飾",
         L"U+845B became U+8FBB U+E0100"},
        {"a second selector", L"葛\U000E0100", 0, kCmdDeleteAfter, L"葛\U000E0101\U000E0100", false,
         L"葛\U000E0101\U000E0100", L"(nothing) became U+E0101"},
    };
    // Running totals, because one host serves all rows and keeps its violations and edit count
    // from row to row.
    size_t violations = 0;
    size_t edits = 0;
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        host->SetText(main, row.before);
        host->SetCaret(main, 0, row.caret);
        if (row.failInsertion) {
            // Used up by this row's insertion; were it to last, the next row would lose its
            // inserted text too.
            host->InjectFault(HostFault::InsertText);
        }
        // The answer is 1 even in the row whose insertion fails, so the loss can be seen only in
        // the text and the violations.
        EXPECT_EQ(host->PlugInProc(main, kProcTestEdit, row.command,
                                   reinterpret_cast<LPARAM>(row.inserted)),
                  1);
        EXPECT_EQ(host->Text(main), row.after);
        // Deleting and inserting count together as one edit, because the whole plug-in call is
        // what is checked.
        EXPECT_EQ(host->EditedCalls(), ++edits);
        const std::vector<std::wstring> found = host->DocumentViolations();
        if (row.violation == nullptr) {
            EXPECT_EQ(found.size(), violations);
            continue;
        }
        // Must stop here on a mismatch, since back() on an empty vector is undefined. The newest
        // violation is the last one.
        ASSERT_EQ(found.size(), ++violations);
        EXPECT_NE(found.back().find(row.violation), std::wstring::npos) << Narrow(found.back());
    }
    // Edits of the host's own (typing, SetText) are no calls of the plug-in's.
    host->SetText(main, L"abc");
    EXPECT_EQ(host->EditedCalls(), edits);
}

// Calls the comparison directly, without a host. Bases and ordinary characters must stay as they
// are; the selectors after a base may be replaced or reduced, but an edit may not raise their
// number above one.
TEST(EditCheck, WhatCountsAsASelectorChange) {
    struct Row {
        const wchar_t* before;
        const wchar_t* after;
        bool sound;
    };
    // Two selectors after one base are sound if they were already two: U+E0100 U+E0101 may become
    // U+E0102 U+E0101. Going from one to two is not, whichever side of the old selector the new
    // one lands on.
    const Row rows[] = {
        {L"", L"", true},
        {L"葛\n", L"葛\n", true},
        {L"葛", L"葛\U000E0100", true},
        {L"a\n葛\U000E0100\nb", L"a\n葛\U000E01EF\nb", true},
        {L"\U000E0100", L"", false},       // a selector without its base
        {L"a\n", L"a\n\U000E0100", false}, // after a line break there is no base
        {L"葛", L"\U000E0100", false},     // the base went
        {L"葛飾", L"葛\uFE00飾", false},   // a standardized selector is an ordinary character
        {L"葛飾", L"葛", false},
        // Before a second selector: replacing or removing the first one is sound.
        {L"葛\U000E0100\U000E0101", L"葛\U000E0102\U000E0101", true},
        {L"葛\U000E0100\U000E0101", L"葛\U000E0101", true},
        // Several selectors after one base may give way to one, or to none.
        {L"葛\U000E0100\U000E0101a", L"葛\U000E0102a", true},
        {L"葛\U000E0100\U000E0101", L"葛", true},
        {L"葛\U000E0100\U000E0101", L"葛\U000E0100", true},
        {L"葛\U000E0100", L"葛\U000E0100\U000E0101", false}, // a second selector added
        {L"葛\U000E0100a\U000E0101", L"葛", false},          // an ordinary character went too
        {L"葛\U000E0100", L"葛\U000E0101\U000E0100", false}, // two selectors after one base
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.after));
        std::wstring why;
        EXPECT_EQ(IsSelectorChangeOnly(row.before, row.after, &why), row.sound) << Narrow(why);
    }
}

// --- Resource counts -------------------------------------------------------------------------

TEST(Resources, CountsFollowWhatTheProcessCreates) {
    const ResourceSample start = SampleResources();
    std::vector<HBRUSH> brushes;
    std::vector<HANDLE> events;
    std::vector<HWND> windows;
    // Each round adds one object to each of three separate counts: a brush to the GDI objects, an
    // event to the handles, a window to the USER objects.
    for (int i = 0; i < 20; ++i) {
        brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        events.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        windows.push_back(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          nullptr, nullptr));
    }
    // Committing is enough to raise the private bytes by 8 MiB; the pages need not be touched.
    void* block = VirtualAlloc(nullptr, 8 << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const ResourceSample more = SampleResources();
    // Lower bounds, because the process may create objects of its own between the two samples.
    EXPECT_GE(more.gdiObjects, start.gdiObjects + 20);
    EXPECT_GE(more.handles, start.handles + 20);
    EXPECT_GE(more.userObjects, start.userObjects + 20);
    EXPECT_GE(more.privateBytes, start.privateBytes + (8u << 20));
    VirtualFree(block, 0, MEM_RELEASE);
    for (int i = 0; i < 20; ++i) {
        DeleteObject(brushes[static_cast<size_t>(i)]);
        CloseHandle(events[static_cast<size_t>(i)]);
        // A window can be destroyed only by the thread that created it, so this has to stay on the
        // test's thread.
        DestroyWindow(windows[static_cast<size_t>(i)]);
    }
    const ResourceSample after = SampleResources();
    // The object counts must return exactly to the start. Private bytes are left out, since the
    // heap may keep memory that the vectors and samples used.
    EXPECT_EQ(after.gdiObjects, start.gdiObjects);
    EXPECT_EQ(after.handles, start.handles);
    EXPECT_EQ(after.userObjects, start.userObjects);

    // A sample counts the long way under Wine and may take longer than the interval on a busy
    // machine, so the test waits for three samples (bounded) instead of sleeping a fixed time.
    const ResourceMonitor monitor(50);
    std::vector<ResourceSample> samples = monitor.Samples();
    // At most 400 waits of 50 ms, about 20 seconds; the loop ends as soon as three samples are
    // there.
    for (int waited = 0; samples.size() < 3 && waited < 20000; waited += 50) {
        Sleep(50);
        samples = monitor.Samples();
    }
    ASSERT_GE(samples.size(), 3u);
    // Compares the first with the last sample, so two neighbours that share a tick do no harm.
    EXPECT_LT(samples.front().tick, samples.back().tick);
}

// The census tells live blocks from the space a heap keeps: blocks freed leave the live bytes
// where they were, the committed bytes at least that high.
TEST(Resources, HeapCensusCountsLiveBlocksApartFromCommittedSpace) {
    HANDLE heap = GetProcessHeap();
    const HeapCensus start = TakeHeapCensus();
    std::vector<void*> blocks;
    // 256 blocks of 4096 bytes make 1 MiB, large beside what the vector and the census allocate
    // meanwhile.
    for (int i = 0; i < 256; ++i) {
        blocks.push_back(HeapAlloc(heap, 0, 4096));
    }
    const HeapCensus full = TakeHeapCensus();
    EXPECT_GE(full.liveBytes, start.liveBytes + 256 * 4096);
    EXPECT_GE(full.committedBytes, full.liveBytes);
    for (void* block : blocks) {
        HeapFree(heap, 0, block);
    }
    const HeapCensus freed = TakeHeapCensus();
    // Asks for 200 of the 256 blocks to be gone, which leaves 224 KiB of room for other
    // allocations made in between.
    EXPECT_LT(freed.liveBytes, full.liveBytes - 200 * 4096);
    EXPECT_GE(freed.committedBytes, freed.liveBytes);
}

// The memory census sorts committed memory by where it lies and finds the holes of a heap: big
// blocks freed between small ones that stay are free space in the heap's regions, not live
// blocks; pages taken from the system are neither; the thread's stack is counted as one.
TEST(Resources, MemoryCensusTellsHeapHolesFromPagesAndStacks) {
    constexpr SIZE_T kBig = 96 * 1024;
    constexpr int kHoles = 24;
    // A growable heap of its own, so the layout of the blocks is the test's alone. The census has
    // to find it among the process's heaps for the counts below to rise.
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    const MemoryCensus start = TakeMemoryCensus();
    std::vector<void*> big;
    std::vector<void*> small;
    // The small block after each big one keeps freed neighbours from merging, so freeing the big
    // ones leaves separate holes. Together they hold 24 * 96 KiB, or 2.25 MiB.
    for (int i = 0; i < kHoles; ++i) {
        big.push_back(HeapAlloc(heap, 0, kBig));
        small.push_back(HeapAlloc(heap, 0, 64));
    }
    const MemoryCensus full = TakeMemoryCensus();
    EXPECT_GE(full.heapLiveBytes, start.heapLiveBytes + kHoles * kBig);
    for (void* block : big) {
        HeapFree(heap, 0, block);
    }
    const MemoryCensus holed = TakeMemoryCensus();
    // Two holes of slack: at least 22 * 96 KiB must leave the live bytes and, below, turn up as
    // free space.
    EXPECT_LT(holed.heapLiveBytes, full.heapLiveBytes - (kHoles - 2) * kBig);
    EXPECT_GE(holed.heapFreeBytes, start.heapFreeBytes + (kHoles - 2) * kBig);
    EXPECT_GE(holed.heapLargestFree, kBig - 64); // a free block of one hole, less its header

    constexpr SIZE_T kPages = 1024 * 1024;
    void* pages = VirtualAlloc(nullptr, kPages, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(pages, nullptr);
    const MemoryCensus withPages = TakeMemoryCensus();
    const auto other = static_cast<size_t>(MemoryCensus::Kind::Other);
    EXPECT_GE(withPages.committed[other], holed.committed[other] + kPages);
    // VirtualAlloc returned the base of a new reservation, so the census entry can be found by
    // that address.
    const auto found = std::find_if(
        withPages.allocations.begin(), withPages.allocations.end(),
        [pages](const MemoryCensus::Allocation& allocation) { return allocation.base == pages; });
    ASSERT_NE(found, withPages.allocations.end());
    // Exact, since the whole reservation was committed at once and 1 MiB is a whole number of
    // pages.
    EXPECT_EQ(found->committedBytes, kPages);
    EXPECT_EQ(found->kind, MemoryCensus::Kind::Other);
    EXPECT_GT(withPages.committed[static_cast<size_t>(MemoryCensus::Kind::Stack)], 0u);
    EXPECT_GT(withPages.committed[static_cast<size_t>(MemoryCensus::Kind::HeapRegion)], 0u);

    VirtualFree(pages, 0, MEM_RELEASE);
    for (void* block : small) {
        HeapFree(heap, 0, block);
    }
    HeapDestroy(heap);
}

} // namespace
} // namespace devhost::test
