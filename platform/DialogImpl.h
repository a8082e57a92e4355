// Dialog implementation for modeless and modal dialogs from a template: one static dialog
// procedure finds the object (stored at WM_INITDIALOG) and forwards every message to the object's
// message map, ProcessWindowMessage.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

namespace glyphwell::platform {

class CDialogImpl {
public:
    CDialogImpl() = default;
    CDialogImpl(const CDialogImpl&) = delete;
    CDialogImpl& operator=(const CDialogImpl&) = delete;

    // The message map. Returns TRUE when the message was handled; result is then the message's
    // answer. Unhandled messages go to the default dialog handling.
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result, DWORD mapId) = 0;
    // Does not destroy the window: whoever owns a modeless dialog destroys it first. A window
    // left behind is cut loose, so that its later messages get the default handling instead of
    // reaching a dead object.
    virtual ~CDialogImpl();
    virtual DLGPROC GetDialogProc() { return StartDialogProc; }
    // Called after WM_NCDESTROY, when m_hWnd has been cleared.
    virtual void OnFinalMessage(HWND) {}
    // What keeps this object alive while one message is dispatched to it; the dialog procedure
    // takes it before the message map runs and lets go of it after, so that a handler that makes
    // the host destroy the owner (a host message, a modal loop) never runs on freed memory.
    // Null: the caller's own hold covers it. dying set: the owner is being destroyed, and the
    // message gets the default handling.
    virtual std::shared_ptr<void> HoldForMessage(bool& dying) {
        dying = false;
        return nullptr;
    }

    // Modeless: the window, or null when creation failed. initParam reaches WM_INITDIALOG.
    HWND Create(HINSTANCE module, WORD dialogId, HWND parent, LPARAM initParam = 0);
    HWND CreateIndirect(HINSTANCE module, const DLGTEMPLATE* dialogTemplate, HWND parent,
                        LPARAM initParam = 0);
    // Modal: the result given to EndDialog, or -1 when the dialog could not be created.
    INT_PTR DoModal(HINSTANCE module, WORD dialogId, HWND parent, LPARAM initParam = 0);
    INT_PTR DoModalIndirect(HINSTANCE module, const DLGTEMPLATE* dialogTemplate, HWND parent,
                            LPARAM initParam = 0);

    BOOL DestroyWindow();
    BOOL EndDialog(int result);

    // Runs task on the thread that owns the dialog window and returns once it has run: at once
    // when that is this thread, else through a message that the window's own procedure handles
    // (a window can be destroyed only by its own thread). The task may free this object; nothing
    // of it is used after the task has run. A thread that has not taken the task within
    // timeoutMs (it does not pump) never runs it. Once that thread has taken it, the call waits
    // for it to end, answering what is sent to this thread meanwhile.
    enum class TaskRun { Ran, NoWindow, TimedOut };
    TaskRun RunOnWindowThread(const std::function<void()>& task, DWORD timeoutMs);

    // The message crackers' flag: a handler clears it to pass its message on to the default
    // handling.
    BOOL IsMsgHandled() const { return m_handled; }
    void SetMsgHandled(BOOL handled) { m_handled = handled; }

    HWND m_hWnd = nullptr;

protected:
    static INT_PTR CALLBACK StartDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    INT_PTR Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_handled = TRUE;
    LPARAM m_initParam = 0;
    // The task that RunOnWindowThread hands to the window's thread while it waits; the message
    // carries nothing, so a message from elsewhere finds no task to run. Whoever takes it out
    // first (the window's thread to run it, the waiting one at its time-out) owns it. The slot
    // is shared, so that the waiting thread can take the task back even when the window's thread
    // has run it and freed this object meanwhile.
    using TaskSlot = std::atomic<const std::function<void()>*>;
    std::shared_ptr<TaskSlot> m_windowThreadTask = std::make_shared<TaskSlot>(nullptr);
};

} // namespace glyphwell::platform
