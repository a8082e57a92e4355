// Host, the face of the development host that tests and the program use; each call runs on the
// thread of the window it concerns.
#include "devhost/HostTestApi.h"

#include "devhost/DpiLookup.h"
#include "devhost/FileText.h"
#include "devhost/HostCore.h"
#include "devhost/Screenshot.h"
#include "devhost/TextView.h"

#include <atomic>
#include <utility>

namespace devhost {

struct Host::Impl {
    explicit Impl(const HostOptions& options) : core(options) {}
    HostCore core;
};

Host::Host(const HostOptions& options) : m_impl(std::make_unique<Impl>(options)) {}

Host::~Host() {
    // The core goes first because its destructor still closes windows and unloads the plug-in, and
    // DPI lookups made then still get the answer the test chose. That answer belongs to no Host
    // object, so it is put back afterwards.
    m_impl.reset();
    SetDpiLookupAnswer(DpiLookupAnswer::System, 96);
}

bool Host::LoadPlugin(const std::wstring& dllPath, std::wstring* error) {
    return m_impl->core.LoadPlugin(dllPath, error);
}

void Host::UnloadPlugin() {
    m_impl->core.UnloadPlugin();
}

bool Host::PluginLoaded() const {
    return m_impl->core.PluginLoaded();
}

bool Host::LastUnloadLeftModule() const {
    return m_impl->core.UnloadLeftModule();
}

HWND Host::CreateMainWindow() {
    return m_impl->core.CreateMainWindow();
}

void Host::DestroyMainWindow(HWND main) {
    m_impl->core.DestroyMainWindow(main);
}

std::vector<HWND> Host::MainWindows() const {
    return m_impl->core.MainWindows();
}

HWND Host::ViewOf(HWND main) const {
    return m_impl->core.ViewOf(main);
}

// The view holds the new text before the plug-in hears that a document was opened, so a handler
// that reads the view finds it. For an unknown window the call does nothing.
void Host::SetText(HWND main, const std::wstring& text) {
    HostCore& core = m_impl->core;
    core.RunOn(main, [&core, main, &text] {
        if (MainWindowState* state = core.StateOf(main)) {
            ViewSetDocument(state->view, text);
            core.UpdateStatus(*state);
            core.SendEvent(state->view, kEventDocumentOpened);
        }
    });
}

std::wstring Host::Text(HWND main) const {
    std::wstring text;
    const HostCore& core = m_impl->core;
    // The lambda may fill a local by reference because RunOn waits for it, and ends the process
    // rather than return while the lambda might still run. Without a view the text stays empty.
    core.RunOn(main, [&core, main, &text] {
        if (HWND view = core.ViewOf(main)) {
            text = ViewDocument(view);
        }
    });
    return text;
}

void Host::SetCaret(HWND main, int64_t line, int64_t column) {
    SetSelection(main, line, column, line, column);
}

void Host::SetSelection(HWND main, int64_t anchorLine, int64_t anchorColumn, int64_t caretLine,
                        int64_t caretColumn) {
    const HostCore& core = m_impl->core;
    core.RunOn(main, [&] {
        if (HWND view = core.ViewOf(main)) {
            ViewSetSelection(view, {anchorLine, anchorColumn}, {caretLine, caretColumn});
        }
    });
}

void Host::Caret(HWND main, int64_t* line, int64_t* column) const {
    int64_t anchorLine = 0;
    int64_t anchorColumn = 0;
    Selection(main, &anchorLine, &anchorColumn, line, column);
}

// None of the four pointers may be null, since they are written even when the window is unknown;
// they then get the values of a freshly made TextPosition. Caret passes two locals for the anchor
// for this reason.
void Host::Selection(HWND main, int64_t* anchorLine, int64_t* anchorColumn, int64_t* caretLine,
                     int64_t* caretColumn) const {
    TextPosition anchor;
    TextPosition caret;
    const HostCore& core = m_impl->core;
    core.RunOn(main, [&] {
        if (HWND view = core.ViewOf(main)) {
            anchor = ViewAnchor(view);
            caret = ViewCaret(view);
        }
    });
    *anchorLine = anchor.line;
    *anchorColumn = anchor.column;
    *caretLine = caret.line;
    *caretColumn = caret.column;
}

void Host::SendEvent(HWND main, UINT event, LPARAM lParam) {
    HostCore& core = m_impl->core;
    core.RunOn(main, [&] { core.SendEvent(core.ViewOf(main), event, lParam); });
}

void Host::OnCommand(HWND main) {
    HostCore& core = m_impl->core;
    core.RunOn(main, [&] { core.OnCommand(core.ViewOf(main)); });
}

// FALSE also stands for no plug-in or a window that has gone. In both cases checked is left as the
// caller set it, so give it a value first.
BOOL Host::QueryStatus(HWND main, BOOL* checked) {
    HostCore& core = m_impl->core;
    BOOL result = FALSE;
    core.RunOn(main, [&] { result = core.QueryStatus(core.ViewOf(main), checked); });
    return result;
}

LRESULT Host::PlugInProc(HWND main, UINT code, WPARAM wParam, LPARAM lParam) {
    HostCore& core = m_impl->core;
    LRESULT result = 0;
    core.RunOn(main, [&] { result = core.PlugInProc(core.ViewOf(main), code, wParam, lParam); });
    return result;
}

// Returns at once; the plug-in runs when the window's thread takes the message. The values are
// therefore captured by copy, the view is looked up at that time, and whatever lParam points to
// must live until the future is ready. If the message cannot be posted, the future holds 0.
std::shared_future<LRESULT> Host::PostPlugInProc(HWND main, UINT code, WPARAM wParam,
                                                 LPARAM lParam) {
    HostCore& core = m_impl->core;
    return core.PostTo(main, [&core, main, code, wParam, lParam] {
        return core.PlugInProc(core.ViewOf(main), code, wParam, lParam);
    });
}

std::wstring Host::PluginText(UINT id) const {
    // This copy of the pointer keeps the module mapped while its text is read, even if another
    // thread starts an unload meanwhile.
    const std::shared_ptr<PluginModule> plugin = m_impl->core.Plugin();
    return plugin != nullptr ? plugin->LoadText(id) : std::wstring();
}

UINT Host::GetMenuTextID() {
    const std::shared_ptr<PluginModule> plugin = m_impl->core.Plugin();
    return plugin != nullptr ? plugin->Exports().getMenuTextId() : 0;
}

UINT Host::GetStatusMessageID() {
    const std::shared_ptr<PluginModule> plugin = m_impl->core.Plugin();
    return plugin != nullptr ? plugin->Exports().getStatusMessageId() : 0;
}

UINT Host::GetBitmapID() {
    const std::shared_ptr<PluginModule> plugin = m_impl->core.Plugin();
    return plugin != nullptr ? plugin->Exports().getBitmapId() : 0;
}

void Host::RunHostCommand(HWND main, UINT commandId) {
    // A zero high word in wParam and a zero lParam are what a menu choice sends, so commandId has
    // to fit in 16 bits. The window has handled the command when this returns.
    m_impl->core.RunOn(main, [main, commandId] { SendMessageW(main, WM_COMMAND, commandId, 0); });
}

void Host::PostHostCommand(HWND main, UINT commandId) {
    // Stays in the queue until the window's thread runs a loop or Pump, where PreTranslate shows
    // it to a loaded plug-in first.
    PostMessageW(main, WM_COMMAND, commandId, 0);
}

void Host::SetDpiLookupAnswer(DpiLookupAnswer answer, UINT dpi) {
    devhost::SetDpiLookupAnswer(answer, dpi);
}

void Host::SendDpiChanged(HWND main) {
    m_impl->core.RunOn(main, [main] {
        // EnumChildWindows also visits children of children, so controls inside a bar's dialog get
        // the message too. Returning TRUE keeps the walk going; FALSE would end it after the first
        // child.
        EnumChildWindows(
            main,
            [](HWND child, LPARAM) -> BOOL {
                SendMessageW(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
                return TRUE;
            },
            0);
    });
}

std::vector<BarInfo> Host::Bars(HWND main) const {
    std::vector<BarInfo> bars;
    const HostCore& core = m_impl->core;
    // The bar list is read on the window's own thread, and the caller gets a copy that later
    // changes do not touch.
    core.RunOn(main, [&] {
        if (MainWindowState* state = core.StateOf(main)) {
            for (const BarState& bar : state->bars) {
                bars.push_back(BarInfo{bar.id, bar.container, bar.dialog, bar.title, bar.side});
            }
        }
    });
    return bars;
}

void Host::CloseBarByUser(HWND main, UINT barId, bool openAtStartup) {
    HostCore& core = m_impl->core;
    core.RunOn(main, [&] {
        if (MainWindowState* state = core.StateOf(main)) {
            core.CloseBarByUser(*state, barId, openAtStartup);
        }
    });
}

// The three StoreWrite methods drop the store's answer, so a failed write shows only when the
// value is read back.
void Host::StoreWriteDword(DWORD key, const std::wstring& subkey, const std::wstring& name,
                           DWORD value) {
    (void)m_impl->core.Store().Write(key, subkey, name, REG_DWORD, &value, sizeof value);
}

// The size is in bytes and counts the closing null: "abc" is stored as (3 + 1) * 2 = 8 bytes.
void Host::StoreWriteString(DWORD key, const std::wstring& subkey, const std::wstring& name,
                            const std::wstring& value) {
    (void)m_impl->core.Store().Write(key, subkey, name, REG_SZ, value.c_str(),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void Host::StoreWriteBinary(DWORD key, const std::wstring& subkey, const std::wstring& name,
                            const std::vector<uint8_t>& value) {
    (void)m_impl->core.Store().Write(key, subkey, name, REG_BINARY, value.data(),
                                     static_cast<DWORD>(value.size()));
}

bool Host::StoreReadDword(DWORD key, const std::wstring& subkey, const std::wstring& name,
                          DWORD* value) const {
    // Goes in as the room available and comes back as the size read; the comparison below turns
    // down a value that does not fill a DWORD.
    DWORD size = sizeof *value;
    return m_impl->core.Store().Read(key, subkey, name, REG_DWORD, value, &size) == ERROR_SUCCESS &&
           size == sizeof *value;
}

bool Host::StoreReadString(DWORD key, const std::wstring& subkey, const std::wstring& name,
                           std::wstring* value) const {
    DWORD type = 0;
    std::vector<uint8_t> data;
    if (!m_impl->core.Store().ReadAll(key, subkey, name, &type, &data) || type != REG_SZ) {
        return false;
    }
    // Bytes become UTF-16 units, and an odd last byte is dropped: 8 bytes give 4 units. The loop
    // then strips the closing null, which leaves "abc"; a value stored without a null comes out
    // the same.
    value->assign(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!value->empty() && value->back() == L'\0') {
        value->pop_back();
    }
    return true;
}

bool Host::StoreSubkeyExists(DWORD key, const std::wstring& subkey) const {
    return m_impl->core.Store().SubkeyExists(key, subkey);
}

void Host::StoreDeleteSubkey(DWORD key, const std::wstring& subkey) {
    (void)m_impl->core.Store().DeleteSubkey(key, subkey);
}

std::vector<LoggedMessage> Host::Messages() const {
    return m_impl->core.Messages();
}

std::vector<LoggedEvent> Host::Events() const {
    return m_impl->core.Events();
}

void Host::ClearLog() {
    m_impl->core.ClearLog();
}

void Host::Pump() {
    m_impl->core.Pump();
}

std::wstring Host::FreshStoreRoot() {
    static std::atomic<unsigned> counter{0};
    // The process id keeps apart runs side by side, the tick count a later process with the same
    // id, and the counter two calls in the same tick. Process 1234 at tick 5000 gets 1234-5000-1
    // on its first call.
    return L"Software\\GlyphwellDevHostTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
}

HWND Host::LoaderWindow() const {
    return m_impl->core.LoaderWindow();
}

void Host::SetVersion(UINT version) {
    m_impl->core.SetVersion(version);
}

void Host::SetQueryState(LRESULT state) {
    m_impl->core.SetQueryState(state);
}

void Host::SetDocumentRefusesEdits(bool refuses) {
    m_impl->core.SetDocumentRefusesEdits(refuses);
}

void Host::SetInsertTextAnswer(LRESULT answer) {
    m_impl->core.SetInsertTextAnswer(answer);
}

UINT Host::FontSlot() const {
    return m_impl->core.FontSlot();
}

std::wstring Host::ConfigName() const {
    return m_impl->core.ConfigName();
}

bool Host::UninstallPlugin(HWND main) {
    HostCore& core = m_impl->core;
    bool confirmed = false;
    core.RunOn(main, [&] {
        if (MainWindowState* state = core.StateOf(main)) {
            confirmed = core.UninstallFromMenu(*state);
        }
    });
    // The core has only posted the unload to the loader window. Pumping handles it, so call this
    // on the host's thread if the plug-in has to be gone on return.
    core.Pump();
    return confirmed;
}

size_t Host::PreTranslateCalls() const {
    return m_impl->core.PreTranslateCalls();
}

bool Host::Screenshot(HWND main, const std::wstring& pngPath, std::wstring* error) {
    bool saved = false;
    m_impl->core.RunOn(main, [&] { saved = SaveWindowPng(main, pngPath, error); });
    return saved;
}

bool Host::OpenFile(HWND main, const std::wstring& path, std::wstring* error) {
    HostCore& core = m_impl->core;
    bool opened = false;
    std::wstring ignored;
    core.RunOn(main, [&] {
        if (MainWindowState* state = core.StateOf(main)) {
            // OpenFileInto gets a string in either case, so a caller that passes null just loses
            // the reason. An unknown window returns false with no text.
            opened = OpenFileInto(core, *state, path, error != nullptr ? error : &ignored);
        }
    });
    return opened;
}

int Host::RunMessageLoop() {
    return m_impl->core.RunMessageLoop();
}

void Host::InjectFault(HostFault fault, int count, int skip) {
    m_impl->core.Faults().Arm(fault, count, skip);
}

void Host::ClearFaults() {
    m_impl->core.Faults().Clear();
}

size_t Host::FaultsInjected(HostFault fault) const {
    return m_impl->core.Faults().Injected(fault);
}

void Host::SetStoreRefusesWrites(bool refuses) {
    m_impl->core.Store().SetRefusesWrites(refuses);
}

std::vector<std::wstring> Host::DocumentViolations() const {
    return m_impl->core.DocumentViolations();
}

size_t Host::EditedCalls() const {
    return m_impl->core.EditedCalls();
}

size_t Host::Hangs() const {
    return m_impl->core.Hangs();
}

// f has run when this returns, unless the window had gone, which is not reported. Called from
// another thread, f has to finish within RunOn's time limit or the process ends.
void Host::RunOnWindowThread(HWND main, const std::function<void()>& f) {
    m_impl->core.RunOn(main, f);
}

// Does not wait for the window or report a failure; a caller can watch MainWindows for it to
// appear.
void Host::CreateMainWindowOnNewThread() {
    m_impl->core.CreateMainWindowOnNewThread();
}

void Host::RunInsideHostMessage(HWND main, UINT message, std::function<void()> action, int skip) {
    m_impl->core.Actions().Arm(main, message, skip, std::move(action));
}

void Host::ClearHostActions() {
    m_impl->core.Actions().Clear();
}

// Does not return: the process ends with the plug-in still loaded and the windows still open.
void Host::ExitWithoutUnload(UINT exitCode) {
    m_impl->core.ExitWithoutUnload(exitCode);
}

} // namespace devhost
