// The command opens the bar and loads the sequence file, which is too large for memory: the user
// sees the error of a file that cannot be opened, no exception leaves the command, the bar stays
// closed, and the next open with memory to spare loads the file. The plug-in's code is linked in,
// so that the program's operator new, which fails the file's large allocations, is its own too.
#include "LargeAllocationFailure.h"

#include "database/IvdSequenceTable.h"
#include "devhost/HostTestApi.h"
#include "plugin/FrameMap.h"
#include "plugin/PluginAnswers.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace glyphwell {
namespace {

using test::FailAllocationsOfAtLeast;
using test::StopFailingLargeAllocations;

constexpr std::size_t kLargeAllocation = 1 << 20;

std::wstring WriteSequenceFile() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path =
        std::wstring(temp) + L"glyphwell-large-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    std::string lines;
    for (int i = 0; i < 100000; ++i) {
        lines += "3402 E0100; Collection; Identifier_" + std::to_string(i) + "\n";
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_GT(lines.size(), 2 * kLargeAllocation);
    return path;
}

bool BarIsOpen(HWND view) {
    BOOL checked = FALSE;
    return AnswerQueryStatus(view, &checked) != FALSE && checked != FALSE;
}

bool TableLoaded() {
    const SharedLockGuard guard(ProcessSequenceTable().Lock());
    return ProcessSequenceTable().IsLoaded();
}

TEST(BarLoadOutOfMemoryTest, FileTooLargeForMemoryIsTheOpenErrorAndTheNextOpenLoads) {
    SetPluginModule(GetModuleHandleW(nullptr));
    const std::wstring storeRoot =
        L"Software\\GlyphwellTests\\large-" + std::to_wstring(GetCurrentProcessId());
    devhost::HostOptions options;
    options.storeRoot = storeRoot;
    devhost::Host host(options);
    HWND main = host.CreateMainWindow();
    ASSERT_NE(main, nullptr);
    HWND view = host.ViewOf(main);
    DispatchHostEvent(view, 0x400, 0);
    DispatchHostEvent(view, 0x10000, 0);
    const std::wstring path = WriteSequenceFile();
    {
        ExclusiveLockGuard guard(SettingsLock);
        PluginSettings.SequencesFilePath = path;
    }
    ASSERT_FALSE(TableLoaded());

    {
        devhost::ModalAnswerer answerer;
        bool escaped = false;
        FailAllocationsOfAtLeast(kLargeAllocation);
        try {
            RunCommand(view);
        } catch (...) {
            escaped = true;
        }
        const bool failed = StopFailingLargeAllocations();
        EXPECT_TRUE(failed) << "the load never asked for a large block";
        EXPECT_FALSE(escaped) << "an exception left the command";
        ASSERT_TRUE(answerer.WaitForSeen(1, 5000)) << "the user was told nothing";
        const devhost::SeenModal seen = answerer.Seen().at(0);
        EXPECT_EQ(seen.caption, L"Glyphwell");
        EXPECT_EQ(seen.text, L"ファイルのオープンに失敗しました。\n" + path);
        EXPECT_EQ(seen.icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_FALSE(BarIsOpen(view));
        EXPECT_FALSE(TableLoaded());
        EXPECT_TRUE(host.Bars(main).empty());
    }
    {
        devhost::ModalAnswerer answerer;
        RunCommand(view);
        EXPECT_TRUE(BarIsOpen(view)) << "the retry with memory to spare did not open the bar";
        EXPECT_TRUE(TableLoaded());
        EXPECT_TRUE(answerer.Seen().empty());
    }

    DispatchHostEvent(view, 0x800, 0);
    DeleteFileW(path.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, storeRoot.c_str());
}

} // namespace
} // namespace glyphwell
