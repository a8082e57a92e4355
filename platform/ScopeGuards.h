// One owner per handle kind, each releasing its handle the one right way on every way out of a
// scope. Copies are deleted: a copy would release twice. Reader/writer locks use the guards of
// portable/ReaderWriterLock.h.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <dwrite.h>
#include <unknwn.h>
#include <objbase.h>

#include <atomic>
#include <memory>
#include <utility>

namespace glyphwell::platform {

// How many GDI handles and image lists the guards below have taken and not yet freed: a leak check
// for hosts whose GetGuiResources gives no count. A handle given away with Release stays counted
// until a guard adopts it back and frees it.
class LiveHandleCount {
public:
    static long Get() noexcept { return Counter().load(); }
    static void Taken() noexcept { ++Counter(); }
    static void Freed() noexcept { --Counter(); }

private:
    static std::atomic<long>& Counter() noexcept {
        static std::atomic<long> count{0};
        return count;
    }
};

// A critical section that lives as long as the object: initialised at construction, deleted at
// destruction. Its holder may enter it again.
class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&m_section); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() noexcept { EnterCriticalSection(&m_section); }
    void Leave() noexcept { LeaveCriticalSection(&m_section); }
    // Enters when no other thread holds the section; never waits.
    [[nodiscard]] bool TryEnter() noexcept { return TryEnterCriticalSection(&m_section) != FALSE; }

private:
    CRITICAL_SECTION m_section;
};

// Holds a critical section for its scope.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& section) noexcept : m_section(section) {
        m_section.Enter();
    }
    ~CriticalSectionGuard() { m_section.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& m_section;
};

// A window's device context from GetDC, given back with ReleaseDC.
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {
        if (m_dc != nullptr) {
            LiveHandleCount::Taken();
        }
    }
    ~ScopedGetDC() {
        if (m_dc != nullptr) {
            ReleaseDC(m_hwnd, m_dc);
            LiveHandleCount::Freed();
        }
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;

    HDC Get() const noexcept { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
};

// A memory device context from CreateCompatibleDC, freed with DeleteDC (never DeleteObject).
class ScopedMemoryDC {
public:
    explicit ScopedMemoryDC(HDC compatibleWith) noexcept
        : m_dc(CreateCompatibleDC(compatibleWith)) {
        if (m_dc != nullptr) {
            LiveHandleCount::Taken();
        }
    }
    ~ScopedMemoryDC() {
        if (m_dc != nullptr) {
            DeleteDC(m_dc);
            LiveHandleCount::Freed();
        }
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;

    HDC Get() const noexcept { return m_dc; }

private:
    HDC m_dc;
};

// A GDI object (font, bitmap, brush, pen, region) freed with DeleteObject.
template <class Handle>
class ScopedGdiObject {
public:
    ScopedGdiObject() noexcept = default;
    explicit ScopedGdiObject(Handle handle) noexcept { Reset(handle); }
    ~ScopedGdiObject() { Reset(); }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    ScopedGdiObject(ScopedGdiObject&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ScopedGdiObject& operator=(ScopedGdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }

    Handle Get() const noexcept { return m_handle; }
    // Gives the handle away; the caller frees it.
    Handle Release() noexcept { return std::exchange(m_handle, nullptr); }
    void Reset(Handle handle = nullptr) noexcept {
        if (m_handle != nullptr) {
            DeleteObject(m_handle);
            LiveHandleCount::Freed();
        }
        m_handle = handle;
        if (m_handle != nullptr) {
            LiveHandleCount::Taken();
        }
    }

private:
    Handle m_handle = nullptr;
};

using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;

// A common-controls image list freed with ImageList_Destroy. One handed to a control with Release
// is taken back with Adopt when the control gives it up, so it is counted once.
class ScopedImageList {
public:
    ScopedImageList() noexcept = default;
    // Takes a list that ImageList_Create just made.
    explicit ScopedImageList(HIMAGELIST created) noexcept : m_list(created) {
        if (m_list != nullptr) {
            LiveHandleCount::Taken();
        }
    }
    // Takes back a list that Release gave to a control.
    static ScopedImageList Adopt(HIMAGELIST released) noexcept {
        ScopedImageList owner;
        owner.m_list = released;
        return owner;
    }
    ~ScopedImageList() { Reset(); }
    ScopedImageList(const ScopedImageList&) = delete;
    ScopedImageList& operator=(const ScopedImageList&) = delete;
    ScopedImageList(ScopedImageList&& other) noexcept
        : m_list(std::exchange(other.m_list, nullptr)) {}
    ScopedImageList& operator=(ScopedImageList&& other) noexcept {
        if (this != &other) {
            Reset();
            m_list = std::exchange(other.m_list, nullptr);
        }
        return *this;
    }

    HIMAGELIST Get() const noexcept { return m_list; }
    // Gives the list to a control that destroys nothing; it stays counted as live.
    HIMAGELIST Release() noexcept { return std::exchange(m_list, nullptr); }
    void Reset() noexcept {
        if (m_list != nullptr) {
            ImageList_Destroy(std::exchange(m_list, nullptr));
            LiveHandleCount::Freed();
        }
    }

private:
    HIMAGELIST m_list = nullptr;
};

// Selects an object into a device context and puts the previous one back at scope exit, so that
// the object can be deleted afterwards.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
        : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~ScopedSelectObject() {
        if (m_previous != nullptr && m_previous != GdiError()) {
            SelectObject(m_dc, m_previous);
        }
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

    bool Succeeded() const noexcept { return m_previous != nullptr && m_previous != GdiError(); }

private:
    // HGDI_ERROR, without the macro's sign-changing cast.
    static HGDIOBJ GdiError() noexcept {
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(-1));
    }

    HDC m_dc;
    HGDIOBJ m_previous;
};

// A menu freed with DestroyMenu.
class ScopedMenu {
public:
    explicit ScopedMenu(HMENU menu) noexcept : m_menu(menu) {}
    ~ScopedMenu() {
        if (m_menu != nullptr) {
            DestroyMenu(m_menu);
        }
    }
    ScopedMenu(const ScopedMenu&) = delete;
    ScopedMenu& operator=(const ScopedMenu&) = delete;

    HMENU Get() const noexcept { return m_menu; }

private:
    HMENU m_menu;
};

// One reference to a COM object, released at scope exit. Moves, never copies.
template <class Interface>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Takes over a reference that the caller already owns.
    explicit ComPtr(Interface* owned) noexcept : m_object(owned) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    Interface* Get() const noexcept { return m_object; }
    Interface* operator->() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    Interface** Put() noexcept {
        Reset();
        return &m_object;
    }
    // Hands the reference to the caller, who releases it.
    [[nodiscard]] Interface* Detach() noexcept { return std::exchange(m_object, nullptr); }
    void Reset() noexcept {
        if (m_object != nullptr) {
            std::exchange(m_object, nullptr)->Release();
        }
    }

private:
    Interface* m_object = nullptr;
};

// A device context's state saved with SaveDC for a scope and restored with RestoreDC on every
// way out; nothing is restored when the save failed.
class ScopedSaveDC {
public:
    explicit ScopedSaveDC(HDC dc) noexcept : m_dc(dc), m_state(dc != nullptr ? SaveDC(dc) : 0) {}
    ~ScopedSaveDC() {
        if (m_state != 0) {
            RestoreDC(m_dc, m_state);
        }
    }
    ScopedSaveDC(const ScopedSaveDC&) = delete;
    ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;

    bool Saved() const noexcept { return m_state != 0; }

private:
    HDC m_dc;
    int m_state;
};

// A string that a COM call allocated with CoTaskMemAlloc, freed with CoTaskMemFree.
class ScopedCoTaskMemString {
public:
    ScopedCoTaskMemString() noexcept = default;
    ~ScopedCoTaskMemString() { CoTaskMemFree(m_text); }
    ScopedCoTaskMemString(const ScopedCoTaskMemString&) = delete;
    ScopedCoTaskMemString& operator=(const ScopedCoTaskMemString&) = delete;

    const wchar_t* Get() const noexcept { return m_text; }
    // For out-parameters: frees what is held and hands out the slot.
    wchar_t** Put() noexcept {
        CoTaskMemFree(std::exchange(m_text, nullptr));
        return &m_text;
    }

private:
    wchar_t* m_text = nullptr;
};

// Pauses the painting of one window for a scope: WM_SETREDRAW FALSE now, TRUE at scope exit.
class ScopedWindowRedraw {
public:
    explicit ScopedWindowRedraw(HWND window) noexcept : m_window(window) {
        SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~ScopedWindowRedraw() { SendMessageW(m_window, WM_SETREDRAW, TRUE, 0); }
    ScopedWindowRedraw(const ScopedWindowRedraw&) = delete;
    ScopedWindowRedraw& operator=(const ScopedWindowRedraw&) = delete;

private:
    HWND m_window;
};

// Sets a flag for a scope and gives it back its earlier value at scope exit (the bar's busy flag).
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) noexcept : m_flag(flag), m_earlier(std::exchange(flag, true)) {}
    ~ScopedFlag() { m_flag = m_earlier; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
    bool m_earlier;
};

// A font table that IDWriteFontFace::TryGetFontTable handed out, given back with ReleaseFontTable
// at scope exit whether or not the table exists. Construct it only after the call succeeded.
class ScopedFontTable {
public:
    ScopedFontTable(IDWriteFontFace* face, void* context) noexcept
        : m_face(face), m_context(context) {}
    ~ScopedFontTable() { m_face->ReleaseFontTable(m_context); }
    ScopedFontTable(const ScopedFontTable&) = delete;
    ScopedFontTable& operator=(const ScopedFontTable&) = delete;

private:
    IDWriteFontFace* m_face;
    void* m_context;
};

// Pauses the painting of the host's text view for a scope: the given function is called with
// FALSE now and with TRUE at scope exit (SetViewRedraw, with any window of the main window).
class ScopedViewRedraw {
public:
    using SetRedraw = void (*)(HWND anyWindow, BOOL enable);

    ScopedViewRedraw(HWND anyWindow, SetRedraw setRedraw) noexcept
        : m_window(anyWindow), m_setRedraw(setRedraw) {
        m_setRedraw(m_window, FALSE);
    }
    ~ScopedViewRedraw() { m_setRedraw(m_window, TRUE); }
    ScopedViewRedraw(const ScopedViewRedraw&) = delete;
    ScopedViewRedraw& operator=(const ScopedViewRedraw&) = delete;

private:
    HWND m_window;
    SetRedraw m_setRedraw;
};

// The cell of a per-thread window hook: empty, or set with the handle that installing gave, which
// is null when installing failed (a set cell is not installed again until it is released).
// Releasing unhooks, wakes every window with WM_NULL so that threads drop the hook procedure's
// module, and empties the calling thread's queue before the cell is freed. A WM_QUIT met there is
// posted again, so that the thread's message loop still ends.
class WindowsHookCell {
public:
    WindowsHookCell() noexcept = default;
    ~WindowsHookCell() { Release(); }
    WindowsHookCell(const WindowsHookCell&) = delete;
    WindowsHookCell& operator=(const WindowsHookCell&) = delete;

    [[nodiscard]] bool IsSet() const noexcept { return m_cell != nullptr; }
    [[nodiscard]] HHOOK Handle() const noexcept { return m_cell ? *m_cell : nullptr; }

    // A new cell holding hook, installed for thread; an older cell is released first.
    void Set(HHOOK hook, DWORD thread = GetCurrentThreadId()) {
        auto cell = std::make_unique<HHOOK>(hook);
        Release();
        m_cell = std::move(cell);
        m_thread = thread;
    }

    // Unhooks, wakes every window and, on the hooked thread itself, empties its queue. Another
    // thread's queue cannot be pumped from here, so there it only unhooks.
    void Release() noexcept {
        const bool ownThread = m_thread == GetCurrentThreadId();
        std::unique_ptr<HHOOK> cell = std::move(m_cell);
        if (!cell || *cell == nullptr) {
            return;
        }
        UnhookWindowsHookEx(std::exchange(*cell, nullptr));
        PostMessageW(HWND_BROADCAST, WM_NULL, 0, 0);
        if (!ownThread) {
            return;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Unhooks and nothing else: no message is posted or pumped. For the DLL's detach, where
    // nothing may pump.
    void ReleaseWithoutPumping() noexcept {
        std::unique_ptr<HHOOK> cell = std::move(m_cell);
        if (cell && *cell != nullptr) {
            UnhookWindowsHookEx(std::exchange(*cell, nullptr));
        }
    }

private:
    std::unique_ptr<HHOOK> m_cell;
    DWORD m_thread = 0;
};

} // namespace glyphwell::platform
