// The bar's parts against a host window of the test's own, which answers only what the bar sends
// and records it: opening and closing twice, a refused open, the move to another side, the menu's
// point, the info tip's copy and the view's painting. This program carries the DLL's resource
// script, so its own module serves dialog 124.
#include "custombar/BarDialogParts.h"
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"
#include "variants/ViewRedraw.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell {
namespace {

struct Sent {
    UINT message;
    WPARAM wParam;
    int side; // the open record's side
};

// Global because the window procedure has no test object to reach; SetUp clears the log before
// each test.
std::vector<Sent> Log;
// Starts above 0, which is the answer for a refused bar, and is not reset between tests, so a
// later bar does not get an earlier id.
UINT NextBarId = 7;
bool RefuseBars = false;

// Plays the host for the bar: an open request is logged, given a container and answered with a new
// id, or with 0 when refused. The version request is answered without an entry, so it does not
// disturb tests that count the log.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case HOSTMSG_GET_VERSION:
        return 11000;
    case HOSTMSG_OPEN_CUSTOM_BAR: {
        auto* info = reinterpret_cast<CustomBarOpenInfo*>(lParam);
        Log.push_back({message, wParam, info->side});
        // Checked after the entry is logged, so a refused request still appears in the log.
        if (RefuseBars) {
            return 0;
        }
        // A container a little wider than the last, so that a move shows in the dialog's size.
        const int width = 200 + 10 * static_cast<int>(NextBarId);
        HWND container = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, 300,
                                         window, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The dialog is moved into the container and sized to it before the call returns, so the
        // bar finds it filling the container: 270 wide for id 7, 280 for id 8.
        SetParent(info->dialog, container);
        MoveWindow(info->dialog, 0, 0, width, 300, FALSE);
        info->container = container;
        return NextBarId++;
    }
    case HOSTMSG_CLOSE_CUSTOM_BAR:
    case HOSTMSG_RUN_COMMAND:
        Log.push_back({message, wParam, -1});
        return 1;
    default:
        if (message >= 0x0800 && message <= 0x08FF) {
            Log.push_back({message, wParam, -1});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::vector<UINT> Messages(UINT first, UINT second) {
    std::vector<UINT> picked;
    for (const Sent& sent : Log) {
        if (sent.message == first || sent.message == second) {
            picked.push_back(sent.message);
        }
    }
    return picked;
}

class BarPartsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW host{};
        host.lpfnWndProc = HostProcedure;
        host.hInstance = GetModuleHandleW(nullptr);
        host.lpszClassName = L"GlyphwellBarPartsHost";
        RegisterClassW(&host);
        SetPluginModule(GetModuleHandleW(nullptr));
        // No file is needed: a loaded table is not loaded again.
        ExclusiveLockGuard guard(ProcessSequenceTable().Lock());
        // The table is shared by the whole process and is written under the exclusive lock taken
        // above, which is held to the end of this function.
        ProcessSequenceTable().LoadFromBytes("845B E0100; Adobe-Japan1; CID+1481\n", L"test");
    }
    void SetUp() override {
        Log.clear();
        RefuseBars = false;
        m_main = CreateWindowExW(0, L"GlyphwellBarPartsHost", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                 600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        m_frame = CreateFrame();
        m_frame->m_hwndMain = m_main;
    }
    // Close comes first, while the frame and the main window still exist. It sends nothing for a
    // bar that a test has already closed, so it needs no condition.
    void TearDown() override {
        m_frame->m_bar->Close();
        m_frame.reset();
        DestroyWindow(m_main);
    }

    CMyEditorCustomBar<CMyFrame>& Bar() { return *m_frame->m_bar; }

    HWND m_main = nullptr;
    std::unique_ptr<CMyFrame> m_frame;
};

TEST_F(BarPartsTest, OpenOnAnOpenBarAndCloseOnAClosedOneSendNothing) {
    Bar().Open();
    ASSERT_TRUE(Bar().IsOpen());
    HWND dialog = Bar().m_hWnd;
    Bar().Open();
    EXPECT_EQ(Bar().m_hWnd, dialog) << "the same dialog";
    Bar().Close();
    Bar().Close();
    EXPECT_FALSE(Bar().IsOpen());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Messages(HOSTMSG_OPEN_CUSTOM_BAR, HOSTMSG_CLOSE_CUSTOM_BAR),
              (std::vector<UINT>{HOSTMSG_OPEN_CUSTOM_BAR, HOSTMSG_CLOSE_CUSTOM_BAR}));
    EXPECT_TRUE(m_frame->m_hook.IsSet()) << "the hook stays while the command closes the bar";
}

TEST_F(BarPartsTest, RefusedOpenLeavesNoDialog) {
    RefuseBars = true;
    Bar().Open();
    EXPECT_FALSE(Bar().IsOpen());
    EXPECT_EQ(Bar().m_hWnd, nullptr);
    EXPECT_EQ(Bar().m_barId, 0u);
    EXPECT_EQ(Bar().m_container, nullptr);
    EXPECT_FALSE(m_frame->m_hook.IsSet()) << "no hook for a bar that never opened";
}

TEST_F(BarPartsTest, MoveDocksAtTheNewSideBeforeClosingTheOldBar) {
    Bar().Open();
    const UINT oldId = Bar().m_barId;
    HWND oldContainer = Bar().m_container;
    Log.clear();
    Bar().SetPosition(2); // the side it has: nothing
    EXPECT_TRUE(Log.empty());
    Bar().SetPosition(0);
    // Exactly two entries in this order: with the new bar opened first, a refusal can leave the
    // old one standing, as the next test expects.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].message, HOSTMSG_OPEN_CUSTOM_BAR);
    EXPECT_EQ(Log[0].side, 0);
    EXPECT_EQ(Log[1].message, HOSTMSG_CLOSE_CUSTOM_BAR);
    EXPECT_EQ(Log[1].wParam, oldId);
    EXPECT_NE(Bar().m_barId, oldId);
    EXPECT_NE(Bar().m_container, oldContainer);
    EXPECT_EQ(Bar().m_position, 0);
    RECT container{};
    RECT dialog{};
    GetClientRect(Bar().m_container, &container);
    GetClientRect(Bar().m_hWnd, &dialog);
    // Containers grow by 10 with each id, so a dialog left at its old size would be 10 narrower
    // than the new container.
    EXPECT_EQ(dialog.right, container.right)
        << "a dialog that filled its container fills the new one";
    EXPECT_TRUE(Bar().IsOpen());
}

TEST_F(BarPartsTest, RefusedMoveKeepsTheSide) {
    Bar().Open();
    const UINT id = Bar().m_barId;
    RefuseBars = true;
    Log.clear();
    Bar().SetPosition(3);
    EXPECT_EQ(Bar().m_barId, id);
    EXPECT_EQ(Bar().m_position, 2);
    EXPECT_EQ(Messages(HOSTMSG_OPEN_CUSTOM_BAR, HOSTMSG_CLOSE_CUSTOM_BAR),
              std::vector<UINT>{HOSTMSG_OPEN_CUSTOM_BAR});
    Bar().m_barId = 0; // a closed bar moves nowhere
    Log.clear();
    Bar().SetPosition(1);
    EXPECT_TRUE(Log.empty());
    // Put back so that Close in TearDown works on the bar that is still open.
    Bar().m_barId = id;
}

// x is brought to the edge of the work area and y is left alone, even above or below the monitor.
// With a monitor and work area from 0 to 1920, an x of 6920 becomes 1920. A taskbar at the side
// makes rcWork narrower than rcMonitor, so the expected x comes from rcWork.
TEST(PullOntoMonitorTest, PointsOffEveryMonitorComeInHorizontally) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    const RECT whole = monitor.rcMonitor;
    const struct {
        POINT in;
        POINT out;
    } cases[] = {
        {{work.left + 5, work.top + 5}, {work.left + 5, work.top + 5}},
        {{whole.left - 1, whole.top - 1}, {work.left, whole.top - 1}}, // Shift+F10's (-1, -1)
        {{whole.left - 5000, work.top + 20}, {work.left, work.top + 20}},
        {{whole.right + 5000, work.top + 20}, {work.right, work.top + 20}},
        {{whole.right + 5000, whole.bottom + 900}, {work.right, whole.bottom + 900}},
    };
    for (const auto& c : cases) {
        const POINT out = PullOntoMonitor(c.in);
        EXPECT_EQ(out.x, c.out.x) << "from (" << c.in.x << ", " << c.in.y << ")";
        EXPECT_EQ(out.y, c.out.y) << "from (" << c.in.x << ", " << c.in.y << ")";
    }
}

// The capacity counts the terminator. "Unicode" has 7 letters, so 8 holds all of it and 7 cuts it
// to "Unicod". A capacity of 0 or less has no room even for the terminator, and the buffer is not
// written.
TEST(CopyTruncatedTest, CutsToTheCapacityWithATerminator) {
    const struct {
        int capacity;
        const wchar_t* expected; // null: the buffer is untouched
    } cases[] = {
        {10, L"Unicode"}, {8, L"Unicode"}, {7, L"Unicod"}, {1, L""}, {0, nullptr}, {-3, nullptr},
    };
    for (const auto& c : cases) {
        wchar_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        CopyTruncated(L"Unicode", buffer, c.capacity);
        if (c.expected == nullptr) {
            EXPECT_EQ(buffer[0], L'#') << "capacity " << c.capacity;
            // Skips the check at buffer[c.capacity], which a capacity of -3 would place before the
            // array.
            continue;
        }
        EXPECT_EQ(std::wstring(buffer), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], L'#') << "capacity " << c.capacity;
    }
    CopyTruncated(L"Unicode", nullptr, 5); // no buffer: nothing happens
}

// A root window with an "EmEditorView" child that records what reaches it.
struct ViewWindows {
    // Static because the window procedure has no object; the constructor empties it, so one test
    // does not see the entries of another.
    static inline std::vector<UINT> seen;

    static LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SETREDRAW) {
            seen.push_back(wParam != 0 ? 1u : 0u);
        } else if (message == WM_PAINT) {
            seen.push_back(WM_PAINT);
        }
        // After the recording DefWindowProcW does the real work: it stops and resumes painting,
        // and on WM_PAINT it validates the area, without which the message would keep coming back.
        return DefWindowProcW(window, message, wParam, lParam);
    }

    explicit ViewWindows(bool withView) {
        WNDCLASSW view{};
        view.lpfnWndProc = ViewProcedure;
        view.hInstance = GetModuleHandleW(nullptr);
        view.lpszClassName = L"EmEditorView";
        // A repeated call fails because the class exists already, and the first registration goes
        // on serving.
        RegisterClassW(&view);
        root = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, root,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        if (withView) {
            CreateWindowExW(0, L"EmEditorView", L"", WS_CHILD | WS_VISIBLE, 50, 0, 200, 150, root,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
        }
        MSG message;
        // Uses up the paint messages of creation, which would otherwise show up in the sequences;
        // the log is emptied after them.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        seen.clear();
    }
    ~ViewWindows() { DestroyWindow(root); }
    ViewWindows(const ViewWindows&) = delete;
    ViewWindows& operator=(const ViewWindows&) = delete;

    HWND root = nullptr;
    HWND other = nullptr;
};

TEST(SetViewRedrawTest, PausesThenRepaintsTheViewAtOnce) {
    ViewWindows windows(true);
    SetViewRedraw(windows.other, FALSE);
    EXPECT_EQ(ViewWindows::seen, std::vector<UINT>{0}) << "only painting stops";
    SetViewRedraw(windows.other, TRUE);
    // No message loop runs between the calls and this check, so WM_PAINT can be in the list only
    // if it was sent straight to the view.
    EXPECT_EQ(ViewWindows::seen, (std::vector<UINT>{0, 1, WM_PAINT}))
        << "resumed and painted before the call returns";
}

TEST(SetViewRedrawTest, RootWithoutAViewIsLeftAlone) {
    ViewWindows windows(false);
    SetViewRedraw(windows.other, FALSE);
    SetViewRedraw(windows.other, TRUE);
    EXPECT_TRUE(ViewWindows::seen.empty());
    // DefWindowProcW takes WS_VISIBLE off a window whose painting is paused, so the style shows
    // that no pause was left on the child passed in.
    EXPECT_NE(GetWindowLongPtrW(windows.other, GWL_STYLE) & WS_VISIBLE, 0);
}

} // namespace
} // namespace glyphwell
