// One frame per host main window: it owns the window's custom bar and the cell of its main-window
// hook, and talks to the host through m_hwndMain.
#pragma once

#include "custombar/MyEditorCustomBar.h"
#include "platform/ScopeGuards.h"

#include <windows.h>

#include <memory>

namespace glyphwell {

template <class T>
class CETLFrame {
public:
    CETLFrame() = default;
    CETLFrame(const CETLFrame&) = delete;
    CETLFrame& operator=(const CETLFrame&) = delete;
    virtual ~CETLFrame() = default;

    // The plug-in's command for the given view window.
    virtual void OnCommand(HWND view) = 0;

    HWND m_hwndMain = nullptr; // set once, right after creation
};

// Shared: FrameMap holds its frames, and every entry that uses one (a route, an export, a message
// to the bar's dialog, the hook) holds it too, so that it is freed only when the last of them
// has returned, whatever the host destroyed meanwhile.
class CMyFrame : public CETLFrame<CMyFrame>, public std::enable_shared_from_this<CMyFrame> {
public:
    CMyFrame() = default;
    // Deletes the bar first, then releases the hook.
    ~CMyFrame() override;

    // Toggles the custom bar after the requirements check.
    void OnCommand(HWND view) override;

    // An event that RouteFrameEvent passes on: the first-frame notice loads the settings, and the
    // bar sees every event.
    void OnFrameEvent(UINT event, LPARAM lParam);
    // Host version 11000 or later and Windows 7 or later.
    [[nodiscard]] bool CheckRequirements() const;
    // Asks before deleting the plug-in's settings; TRUE when the user said yes.
    BOOL ConfirmUninstall(HWND owner);
    // The properties command; always 1.
    LRESULT ShowProperties();

    // Settings store accessors (values under the plug-in's subkey).
    DWORD ReadSettingDword(const wchar_t* name, DWORD defaultValue) const;
    // Leaves buffer as it was when the value cannot be read.
    void ReadSettingString(const wchar_t* name, wchar_t* buffer, size_t capacity) const;
    void WriteSettingDword(const wchar_t* name, DWORD value) const;
    void WriteSettingString(const wchar_t* name, const wchar_t* text) const;
    // Asks the host to delete everything stored under the plug-in's subkey.
    void DeleteAllSettings() const;

    // The main-window hooks: empty until a bar first opens; releasing them unhooks and pumps.
    MainWindowHooks m_hook;
    std::unique_ptr<CMyEditorCustomBar<CMyFrame>> m_bar;

private:
    void ShowRequirementsError() const;
};

} // namespace glyphwell
