// A loaded plug-in DLL and its seven exports.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace devhost {

struct PluginExports {
    void(WINAPI* onEvents)(HWND view, UINT event, LPARAM lParam) = nullptr;
    void(WINAPI* onCommand)(HWND view) = nullptr;
    BOOL(WINAPI* queryStatus)(HWND view, BOOL* checked) = nullptr;
    UINT(WINAPI* getMenuTextId)() = nullptr;
    UINT(WINAPI* getStatusMessageId)() = nullptr;
    UINT(WINAPI* getBitmapId)() = nullptr;
    LRESULT(WINAPI* plugInProc)(HWND view, UINT code, WPARAM wParam, LPARAM lParam) = nullptr;
};

class PluginModule {
public:
    // Checks the file (present, a 64-bit PE DLL), loads it and resolves every export. On failure
    // returns null and sets error to one line that says what is wrong.
    static std::unique_ptr<PluginModule> Load(const std::wstring& path, std::wstring* error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const PluginExports& Exports() const { return m_exports; }
    HMODULE Module() const { return m_module; }
    const std::wstring& Path() const { return m_path; }
    // A string resource of the plug-in (menu text, status text); empty when missing.
    std::wstring LoadText(UINT id) const;

private:
    PluginModule(HMODULE module, std::wstring path, const PluginExports& exports);
    HMODULE m_module;
    std::wstring m_path;
    PluginExports m_exports;
};

// What the PE header says about a file, without loading it. Empty when it is a 64-bit DLL.
std::wstring DescribeNon64BitDll(const std::wstring& path);

} // namespace devhost
