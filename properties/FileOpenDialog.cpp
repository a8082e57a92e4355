/*
 * Wraps the shell's file-open dialog from creation to the chosen path. Create must succeed before
 * the other steps can; SetStartFolder belongs before Show, and ResultPath after Show has
 * succeeded. Without a dialog each of them reports failure instead of calling through null.
 */
#include "properties/FileOpenDialog.h"

namespace glyphwell {

bool CFileOpenDialog::Create() {
    m_dialog.Reset();
    return SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL,
                                      IID_IFileOpenDialog,
                                      reinterpret_cast<void**>(m_dialog.Put()))) &&
           m_dialog;
}

bool CFileOpenDialog::SetStartFolder(const wchar_t* folder) {
    if (!m_dialog ||
        FAILED(SHCreateItemFromParsingName(folder, nullptr, IID_IShellItem,
                                           reinterpret_cast<void**>(m_startFolder.Put()))) ||
        !m_startFolder) {
        return false;
    }
    return SUCCEEDED(m_dialog->SetFolder(m_startFolder.Get()));
}

HRESULT CFileOpenDialog::Show(HWND owner) {
    return m_dialog ? m_dialog->Show(owner) : E_POINTER;
}

bool CFileOpenDialog::ResultPath(std::wstring& path) {
    path.clear();
    platform::ComPtr<IShellItem> item;
    if (!m_dialog || FAILED(m_dialog->GetResult(item.Put())) || !item) {
        return false;
    }
    platform::ScopedCoTaskMemString name;
    // Fails for an item that has no file-system path, such as a virtual folder; path has been
    // cleared by then, so no earlier result remains.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, name.Put())) || name.Get() == nullptr) {
        return false;
    }
    path = name.Get();
    return true;
}

} // namespace glyphwell
