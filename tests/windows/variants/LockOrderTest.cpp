// A slim reader/writer lock taken shared twice by one thread deadlocks as soon as a writer waits
// between the two: the refresh must read the image font's settings under the hold it already has.
#include "tests/windows/variants/VariantFixture.h"

#include "host/HostMessages.h"
#include "host/SettingsStore.h"

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace glyphwell::test {
namespace {

std::atomic<bool> g_writerStarted{false};
std::atomic<bool> g_writerDone{false};
std::thread g_writer;

// At the refresh's first host message, while it holds SettingsLock shared, a writer starts
// waiting for the lock.
LRESULT CALLBACK StartWriterAtCaretQuestion(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR) {
    if (message == HOSTMSG_GET_CARET_POS && !g_writerStarted.exchange(true)) {
        g_writer = std::thread([] {
            const ExclusiveLockGuard hold(SettingsLock);
            g_writerDone = true;
        });
        Sleep(200); // long enough for the writer to be waiting
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(VariantTest, RefreshDoesNotTakeSettingsLockTwiceWhileAWriterWaits) {
    UseSettings(0, 0, L""); // the host's display font: resolved inside the refresh
    SetDocument(L"\u845B", 0, 0);
    variants::PrepareFontCoverage(Bar());
    g_writerStarted = false;
    g_writerDone = false;
    ASSERT_TRUE(SetWindowSubclass(m_main, StartWriterAtCaretQuestion, 1, 0));
    // A deadlock would never return: a watchdog ends the program with the reason instead.
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        for (int i = 0; i < 200 && !finished; ++i) {
            Sleep(50);
        }
        if (!finished) {
            std::fprintf(stderr, "the refresh deadlocked on SettingsLock\n");
            std::fflush(stderr);
            ExitProcess(3);
        }
    });
    variants::RefreshVariantList(Bar(), true);
    finished = true;
    watchdog.join();
    RemoveWindowSubclass(m_main, StartWriterAtCaretQuestion, 1);
    ASSERT_TRUE(g_writerStarted);
    g_writer.join();
    EXPECT_TRUE(g_writerDone);
    EXPECT_FALSE(Items().empty());
}

} // namespace
} // namespace glyphwell::test
