// The shell's common file-open dialog through COM, owned by one object: created, configured,
// shown, and released on every way out. The calling thread must have COM initialised (the host's
// window threads do); without it creation fails and the object stays empty.
#pragma once

#include "platform/ScopeGuards.h"

#include <windows.h>
#include <shobjidl.h>

#include <string>

namespace glyphwell {

class CFileOpenDialog {
public:
    CFileOpenDialog() = default;
    CFileOpenDialog(const CFileOpenDialog&) = delete;
    CFileOpenDialog& operator=(const CFileOpenDialog&) = delete;

    [[nodiscard]] bool Create();
    [[nodiscard]] bool IsCreated() const noexcept { return static_cast<bool>(m_dialog); }
    IFileOpenDialog* operator->() const noexcept { return m_dialog.Get(); }

    // Opens the dialog in folder, whatever folder the shell remembers; false when the folder
    // cannot be turned into a shell item (the dialog then picks its own).
    bool SetStartFolder(const wchar_t* folder);
    // Modal over owner: S_OK when the user chose an item, HRESULT_FROM_WIN32(ERROR_CANCELLED)
    // when the user cancelled, another failure when the dialog could not be shown.
    [[nodiscard]] HRESULT Show(HWND owner);
    // The chosen item's file-system path; false when there is none.
    [[nodiscard]] bool ResultPath(std::wstring& path);

private:
    platform::ComPtr<IFileOpenDialog> m_dialog;
    platform::ComPtr<IShellItem> m_startFolder;
};

} // namespace glyphwell
