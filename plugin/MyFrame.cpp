/*
 * Carries out one main window's share of the plug-in: its command toggles the bar, its events
 * reach the bar, and its settings travel through the host by way of the main window's handle. That
 * handle must therefore be set before anything but destruction is asked of the frame. The command
 * and the properties dialog first pass the same version check, and a failed check ends in an error
 * box instead. Events skip that check and need only a live window and a bar.
 */
#include "plugin/MyFrame.h"

#include "host/HostEvents.h"
#include "host/HostMessages.h"
#include "host/PluginModule.h"
#include "host/ResourceString.h"
#include "host/SettingsStore.h"
#include "properties/PropDialog.h"
#include "resources/ResourceIds.h"

#include <string>

namespace glyphwell {

namespace {

constexpr UINT MinimumHostVersion = 11000;

// Windows 7 (6.1, any service pack) or later.
bool WindowsIsRecentEnough() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 1;
    info.wServicePackMajor = 0;
    DWORDLONG mask = 0;
    // The three fields are compared in order of weight, and a higher major version settles it:
    // 10.0 passes against 6.1 although its minor 0 is below 1.
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              mask) != FALSE;
}

} // namespace

// The size written into the structure tells Windows its layout: five DWORDs (20), 128 wide
// characters (256) and 8 bytes of trailing fields make 284.
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

// The explicit reset is needed because members are destroyed only after this body, which would
// release the hook while the bar still existed.
CMyFrame::~CMyFrame() {
    m_bar.reset();
    ReleaseMainWindowHook(m_hook);
}

DWORD CMyFrame::ReadSettingDword(const wchar_t* name, DWORD defaultValue) const {
    // The qualifier reaches the free function; unqualified, the name would find this member, which
    // takes no window.
    return glyphwell::ReadSettingDword(m_hwndMain, name, defaultValue);
}

void CMyFrame::ReadSettingString(const wchar_t* name, wchar_t* buffer, size_t capacity) const {
    glyphwell::ReadSettingString(m_hwndMain, name, buffer, capacity);
}

void CMyFrame::WriteSettingDword(const wchar_t* name, DWORD value) const {
    glyphwell::WriteSettingDword(m_hwndMain, name, value);
}

void CMyFrame::WriteSettingString(const wchar_t* name, const wchar_t* text) const {
    glyphwell::WriteSettingString(m_hwndMain, name, text);
}

void CMyFrame::DeleteAllSettings() const {
    glyphwell::DeleteAllSettings(m_hwndMain);
}

void CMyFrame::OnCommand(HWND view) {
    static_cast<void>(view);
    if (!CheckRequirements()) {
        ShowRequirementsError();
        return;
    }
    if (!m_bar) {
        return;
    }
    if (m_bar->IsOpen()) {
        m_bar->Close();
    } else {
        m_bar->Open();
    }
}

void CMyFrame::OnFrameEvent(UINT event, LPARAM lParam) {
    if (IsWindow(m_hwndMain) == FALSE || !m_bar) {
        return;
    }
    if ((event & HOST_EVENT_LOADED) != 0) {
        // Read through host messages with no lock held, then stored at once.
        PluginSettingsRecord loaded = CopyPluginSettings();
        // Loading comes before the bar sees the event, so the bar handles it with the stored
        // settings in place.
        LoadPluginSettings(loaded, m_hwndMain);
        StorePluginSettings(loaded);
    }
    m_bar->OnEvent(event, lParam);
}

bool CMyFrame::CheckRequirements() const {
    const auto version = static_cast<UINT>(SendMessageW(m_hwndMain, HOSTMSG_GET_VERSION, 0, 0));
    const bool hostOk = version >= MinimumHostVersion;
    const bool windowsOk = WindowsIsRecentEnough();
    return hostOk && windowsOk;
}

void CMyFrame::ShowRequirementsError() const {
    std::wstring text;
    std::wstring caption;
    static_cast<void>(LoadResourceString(GetPluginModule(), IDS_REQUIREMENTS, text));
    static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, caption));
    MessageBoxW(m_hwndMain, text.c_str(), caption.c_str(), MB_ICONERROR);
}

BOOL CMyFrame::ConfirmUninstall(HWND owner) {
    std::wstring text;
    std::wstring caption;
    static_cast<void>(LoadResourceString(GetPluginModule(), IDS_UNINSTALL_CONFIRM, text));
    static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, caption));
    // Any result but Yes, a box that could not be shown included, deletes nothing.
    if (MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) {
        return FALSE;
    }
    // From now on no bar setting is read or written in this process.
    BarSettingsEnabled.store(false);
    DeleteAllSettings();
    return TRUE;
}

LRESULT CMyFrame::ShowProperties() {
    if (!CheckRequirements()) {
        ShowRequirementsError();
        return 1;
    }
    // The dialog keeps a plain pointer to this frame through its modal loop, so the caller must
    // hold the frame until this returns, as AnswerWithFrame does.
    CPropDialog<CMyFrame> dialog(this, IDD_PROPERTIES);
    // The dialog's result is not used: OK has applied everything by the time it returns.
    static_cast<void>(dialog.DoModal(GetPluginModule(), IDD_PROPERTIES, GetActiveWindow()));
    return 1;
}

} // namespace glyphwell
