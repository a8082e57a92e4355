#include "platform/DialogImpl.h"

#include "platform/EntryScope.h"

namespace glyphwell::platform {

namespace {

// Messages whose answer a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

CDialogImpl* ObjectOf(HWND hwnd) {
    return reinterpret_cast<CDialogImpl*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

// The message that runs RunOnWindowThread's task on the window's thread; registered, so that no
// dialog's own message can mean it.
UINT WindowThreadTaskMessage() {
    return RegisterWindowMessageW(L"Glyphwell.RunOnWindowThread");
}

} // namespace

CDialogImpl::~CDialogImpl() {
    if (m_hWnd != nullptr && IsWindow(m_hWnd) && ObjectOf(m_hWnd) == this) {
        SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
    }
}

HWND CDialogImpl::Create(HINSTANCE module, WORD dialogId, HWND parent, LPARAM initParam) {
    m_initParam = initParam;
    // The object travels as the creation parameter; the dialog sees initParam instead.
    return CreateDialogParamW(module, MAKEINTRESOURCEW(dialogId), parent, GetDialogProc(),
                              reinterpret_cast<LPARAM>(this));
}

HWND CDialogImpl::CreateIndirect(HINSTANCE module, const DLGTEMPLATE* dialogTemplate, HWND parent,
                                 LPARAM initParam) {
    m_initParam = initParam;
    return CreateDialogIndirectParamW(module, dialogTemplate, parent, GetDialogProc(),
                                      reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialogImpl::DoModal(HINSTANCE module, WORD dialogId, HWND parent, LPARAM initParam) {
    m_initParam = initParam;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(dialogId), parent, GetDialogProc(),
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialogImpl::DoModalIndirect(HINSTANCE module, const DLGTEMPLATE* dialogTemplate,
                                     HWND parent, LPARAM initParam) {
    m_initParam = initParam;
    return DialogBoxIndirectParamW(module, dialogTemplate, parent, GetDialogProc(),
                                   reinterpret_cast<LPARAM>(this));
}

BOOL CDialogImpl::DestroyWindow() {
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

BOOL CDialogImpl::EndDialog(int result) {
    return m_hWnd != nullptr && ::EndDialog(m_hWnd, result);
}

CDialogImpl::TaskRun CDialogImpl::RunOnWindowThread(const std::function<void()>& task,
                                                    DWORD timeoutMs) {
    HWND window = m_hWnd;
    if (window == nullptr || IsWindow(window) == FALSE) {
        return TaskRun::NoWindow;
    }
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        task();
        return TaskRun::Ran;
    }
    const UINT message = WindowThreadTaskMessage();
    if (message == 0) {
        return TaskRun::NoWindow;
    }
    std::atomic<bool> done{false};
    const std::function<void()> marked = [&done, &task] {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = true; }
        } ended{done};
        task();
    };
    // The task may free this object: only the slot, held here, is touched after the send.
    const std::shared_ptr<TaskSlot> slot = m_windowThreadTask;
    slot->store(&marked);
    DWORD_PTR answer = 0;
    const bool answered =
        SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, timeoutMs, &answer) != 0;
    if (slot->exchange(nullptr) == &marked) {
        // Taken back before the window's thread took it: it never runs.
        return answered ? TaskRun::NoWindow : TaskRun::TimedOut;
    }
    // The window's thread has it: it refers to this frame, so the wait lasts until it ends.
    while (!done.load()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG pending;
        PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return TaskRun::Ran;
}

INT_PTR CALLBACK CDialogImpl::StartDialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    CDialogImpl* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogImpl*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
        lParam = self->m_initParam;
    } else {
        self = ObjectOf(hwnd);
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) get the default handling.
    if (self == nullptr) {
        return FALSE;
    }
    // Every message is an entry into the plug-in, and its owner is held until the handler is
    // done: a handler may make the host destroy the owner (a host message, a modal loop).
    const EntryScope entry;
    bool dying = false;
    const std::shared_ptr<void> hold = self->HoldForMessage(dying);
    if (dying) {
        return FALSE;
    }
    if (message >= 0xC000 && message == WindowThreadTaskMessage()) {
        const std::shared_ptr<TaskSlot> slot = self->m_windowThreadTask;
        const std::function<void()>* task = slot->exchange(nullptr);
        if (task != nullptr) {
            // The task may free the object: it is not touched again.
            try {
                (*task)();
            } catch (...) {
            }
        }
        return TRUE;
    }
    return self->Dispatch(hwnd, message, wParam, lParam);
}

INT_PTR CDialogImpl::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    // No exception may leave a window procedure; a failing handler counts as unhandled.
    try {
        handled = ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
    } catch (...) {
        handled = FALSE;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        m_hWnd = nullptr;
        OnFinalMessage(hwnd); // may delete this object: nothing of it is used afterwards
        return handled;
    }
    if (!handled) {
        return FALSE;
    }
    if (AnswersDirectly(message)) {
        return static_cast<INT_PTR>(result);
    }
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

} // namespace glyphwell::platform
