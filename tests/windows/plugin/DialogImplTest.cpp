// The dialog stand-in with dialogs built from templates in memory.
#include "platform/DialogImpl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace glyphwell::platform {
namespace {

// Tests CDialogImpl with real windows made from an in-memory template. RecordingDialog answers the
// private messages below and stores what it saw, which the tests then compare. The first tests
// cover creation, message routing, destruction and modal results; the RunOnWindowThread tests hand
// tasks to dialogs on the same and on another thread. A second thread publishes its id after it
// has created its dialog, which tells the test that the window can be used, and WM_QUIT ends its
// loop before the join.
constexpr UINT MsgHandled = WM_APP + 1;  // answered 42 by the map
constexpr UINT MsgPassedOn = WM_APP + 2; // the handler clears the handled flag
constexpr UINT MsgThrows = WM_APP + 3;   // the handler throws
constexpr UINT MsgEndModal = WM_APP + 4; // ends a modal dialog with 7
constexpr UINT_PTR GiveUpTimer = 1;      // ends a modal dialog that never got MsgEndModal

// An empty popup dialog template with no controls, DWORD-aligned as the system wants it.
struct EmptyTemplate {
    // The header takes 9 words and the three empty entries one each, so 12 of the 16 are used.
    alignas(4) WORD words[16] = {};
    EmptyTemplate() {
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words);
        // No DS_SETFONT, so no font data has to follow the title.
        dialog->style = WS_POPUP | WS_CAPTION;
        dialog->cx = 100;
        dialog->cy = 50;
        // menu, class and title follow the header: all empty (zero words).
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words); }
};

// Returning TRUE makes result the answer to the message; FALSE leaves the message to the default
// handling.
class RecordingDialog : public CDialogImpl {
public:
    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT& result,
                              DWORD) override {
        switch (message) {
        case WM_INITDIALOG:
            initParam = lParam;
            // WM_INITDIALOG arrives while the window is still being created, so this shows that
            // m_hWnd is set before the create call returns.
            hwndAtInit = m_hWnd;
            sameWindowAtInit = (hwnd == m_hWnd);
            if (endModalFromInit) {
                // Posted and not ended on the spot, so the test also shows that the modal loop
                // delivers later messages to the map.
                PostMessageW(hwnd, MsgEndModal, 0, 0);
                // Without this timer a lost message would hang the test; after 5 seconds the
                // dialog ends with -2 instead of 7.
                SetTimer(hwnd, GiveUpTimer, 5000, nullptr);
            }
            result = TRUE;
            return TRUE;
        case MsgHandled:
            SetMsgHandled(TRUE);
            result = 42;
            return IsMsgHandled();
        case MsgPassedOn:
            SetMsgHandled(TRUE);
            // Set on purpose although the message is then declined: the sender must get the
            // default 0, not this 42.
            result = 42;
            SetMsgHandled(FALSE); // the handler decides to let the default handling answer
            return IsMsgHandled();
        case MsgThrows:
            throw std::runtime_error("handler failed");
        case MsgEndModal:
            EndDialog(7);
            return TRUE;
        case WM_TIMER:
            EndDialog(-2);
            return TRUE;
        default:
            return FALSE;
        }
    }
    // By now m_hWnd should be cleared, so the old handle is available just as the argument.
    void OnFinalMessage(HWND hwnd) override {
        finalWindow = hwnd;
        handleClearedAtFinal = (m_hWnd == nullptr);
    }

    LPARAM initParam = 0;
    HWND hwndAtInit = nullptr;
    bool sameWindowAtInit = false;
    bool endModalFromInit = false;
    HWND finalWindow = nullptr;
    bool handleClearedAtFinal = false;
};

TEST(DialogImplTest, ModelessDialogReachesItsMessageMap) {
    EmptyTemplate dialogTemplate;
    RecordingDialog dialog;
    HWND hwnd =
        dialog.CreateIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr, 1234);
    ASSERT_NE(hwnd, nullptr) << "the dialog did not appear";
    EXPECT_EQ(dialog.m_hWnd, hwnd);
    EXPECT_EQ(dialog.hwndAtInit, hwnd);
    EXPECT_TRUE(dialog.sameWindowAtInit);
    EXPECT_EQ(dialog.initParam, 1234) << "WM_INITDIALOG carries the caller's parameter";

    EXPECT_EQ(SendMessageW(hwnd, MsgHandled, 0, 0), 42);
    EXPECT_EQ(SendMessageW(hwnd, MsgPassedOn, 0, 0), 0) << "unhandled: the default answer";
    // The dialog has to stay usable after the exception, as the steps below still destroy it in
    // the normal way.
    EXPECT_EQ(SendMessageW(hwnd, MsgThrows, 0, 0), 0) << "an exception stays inside";

    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.finalWindow, hwnd);
    EXPECT_TRUE(dialog.handleClearedAtFinal);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(dialog.DestroyWindow()) << "no window left to destroy";
}

// Keeps both dialogs open together, so a mix-up of window and object would show in the parameters
// 1 and 2, or in the second dialog reacting when the first is destroyed.
TEST(DialogImplTest, TwoDialogsKeepTheirOwnObjects) {
    EmptyTemplate dialogTemplate;
    RecordingDialog first;
    RecordingDialog second;
    ASSERT_NE(first.CreateIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr, 1),
              nullptr);
    ASSERT_NE(second.CreateIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr, 2),
              nullptr);
    EXPECT_EQ(first.initParam, 1);
    EXPECT_EQ(second.initParam, 2);
    HWND firstWindow = first.m_hWnd;
    first.DestroyWindow();
    EXPECT_EQ(first.finalWindow, firstWindow);
    EXPECT_EQ(second.finalWindow, nullptr);
    EXPECT_NE(second.m_hWnd, nullptr);
    second.DestroyWindow();
}

TEST(DialogImplTest, WindowOutlivingItsObjectGetsTheDefaultHandling) {
    EmptyTemplate dialogTemplate;
    HWND hwnd = nullptr;
    {
        RecordingDialog dialog;
        hwnd = dialog.CreateIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    // The object went out of scope above, but its window is still there. A message that still
    // reached the object would use freed stack memory.
    EXPECT_EQ(SendMessageW(hwnd, MsgHandled, 0, 0), 0) << "no map answers any more";
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(DialogImplTest, ModalDialogReturnsTheEndDialogResult) {
    EmptyTemplate dialogTemplate;
    RecordingDialog dialog;
    dialog.endModalFromInit = true;
    const INT_PTR result =
        dialog.DoModalIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr, 99);
    // DoModalIndirect returns after the dialog has ended, so the final message and the cleared
    // handle can be checked straight away.
    EXPECT_EQ(result, 7) << "-2: the dialog never received its end message";
    EXPECT_EQ(dialog.initParam, 99);
    EXPECT_NE(dialog.finalWindow, nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// Relies on the test program having no dialog resource 4321. Create reports the failure as null,
// DoModal as -1.
TEST(DialogImplTest, MissingTemplateCreatesNothing) {
    RecordingDialog dialog;
    EXPECT_EQ(dialog.Create(GetModuleHandleW(nullptr), 4321, nullptr), nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), 4321, nullptr), -1);
}

// RunOnWindowThread: the task runs on the dialog's own thread, and only a task handed over by
// the process itself runs.
using TaskRun = CDialogImpl::TaskRun;
// Long enough for a slow machine; it applies where the task is expected to run or where there is
// no window at all.
constexpr DWORD TaskTimeoutMs = 10000;

TEST(RunOnWindowThreadTest, RunsOnTheWindowsThreadOrNotAtAll) {
    EmptyTemplate dialogTemplate;
    RecordingDialog closed;
    bool ran = false;
    EXPECT_EQ(closed.RunOnWindowThread([&] { ran = true; }, TaskTimeoutMs), TaskRun::NoWindow)
        << "no window to run it through";
    EXPECT_FALSE(ran);

    RecordingDialog here;
    ASSERT_NE(here.CreateIndirect(GetModuleHandleW(nullptr), dialogTemplate.Get(), nullptr),
              nullptr);
    DWORD ranOn = 0;
    // No message loop runs on this thread here, so the task has to run without one.
    EXPECT_EQ(here.RunOnWindowThread([&] { ranOn = GetCurrentThreadId(); }, TaskTimeoutMs),
              TaskRun::Ran);
    EXPECT_EQ(ranOn, GetCurrentThreadId());
    // The message alone, as another sender might send it, runs nothing and changes nothing.
    const UINT message = RegisterWindowMessageW(L"Glyphwell.RunOnWindowThread");
    // 0x1234 is not the address of a task; a dialog that took it for one would crash here.
    SendMessageW(here.m_hWnd, message, 0, 0x1234);
    EXPECT_TRUE(IsWindow(here.m_hWnd));
    here.DestroyWindow();

    // A dialog of another thread, freed by the task itself.
    auto* other = new RecordingDialog;
    // Zero means not ready. The thread stores its id after CreateIndirect, so whoever reads a
    // nonzero value can also read m_hWnd.
    std::atomic<DWORD> otherThread{0};
    std::thread thread([&] {
        EmptyTemplate local;
        other->CreateIndirect(GetModuleHandleW(nullptr), local.Get(), nullptr);
        otherThread = GetCurrentThreadId();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
    });
    while (otherThread.load() == 0) {
        Sleep(1);
    }
    ASSERT_NE(other->m_hWnd, nullptr);
    bool destroyed = false;
    ranOn = 0;
    EXPECT_EQ(other->RunOnWindowThread(
                  [&] {
                      ranOn = GetCurrentThreadId();
                      destroyed = other->DestroyWindow() != FALSE;
                      // Frees the dialog while RunOnWindowThread is still working for it, so that
                      // call must not touch the object once the task has run. The captured locals
                      // stay valid because the caller waits.
                      delete other;
                  },
                  TaskTimeoutMs),
              TaskRun::Ran);
    EXPECT_EQ(ranOn, otherThread.load());
    EXPECT_TRUE(destroyed) << "only the window's own thread can destroy it";
    // Nothing in the dialog posts a quit message; this one makes GetMessageW return 0, without
    // which the join would wait for ever.
    PostThreadMessageW(otherThread.load(), WM_QUIT, 0, 0);
    thread.join();
}

// A window whose thread does not pump: the call gives up after its time-out instead of waiting
// for ever, and the task never runs, not even once that thread pumps again.
TEST(RunOnWindowThreadTest, GivesUpOnAThreadThatDoesNotPump) {
    // Lives on this thread's stack while the other thread uses it, so the join has to come before
    // the end of the test.
    RecordingDialog dialog;
    std::atomic<DWORD> otherThread{0};
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread thread([&] {
        EmptyTemplate local;
        dialog.CreateIndirect(GetModuleHandleW(nullptr), local.Get(), nullptr);
        otherThread = GetCurrentThreadId();
        // Holds the thread without pumping, which is the state under test. The limit of 60 seconds
        // keeps it from being stuck if the event is never set.
        WaitForSingleObject(release, 60000);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
        // Runs on the thread that created the window, since Windows lets no other thread destroy
        // it.
        dialog.DestroyWindow();
    });
    while (otherThread.load() == 0) {
        Sleep(1);
    }
    std::atomic<bool> ran{false};
    // 200 ms is enough, as the thread cannot answer before the event is set below.
    EXPECT_EQ(dialog.RunOnWindowThread([&] { ran = true; }, 200), TaskRun::TimedOut);
    SetEvent(release);
    // A task that the thread does take is run and waited for.
    EXPECT_EQ(dialog.RunOnWindowThread([] {}, TaskTimeoutMs), TaskRun::Ran);
    // The second task has run by now, so the thread is pumping again and an abandoned first task
    // would have had its chance.
    EXPECT_FALSE(ran.load()) << "a task given up on ran later";
    PostThreadMessageW(otherThread.load(), WM_QUIT, 0, 0);
    thread.join();
    CloseHandle(release);
}

} // namespace
} // namespace glyphwell::platform
