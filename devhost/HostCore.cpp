/*
 * Runs windows with a text view and calls a plug-in DLL for them as an editor would, logging the
 * events it sends. Window states sit in members guarded by m_mutex, while work on a window is
 * moved to its own thread by RunOn or PostTo. Each call into the plug-in made here holds a shared
 * pointer to the module and a PluginCallScope, which lets an unload wait for calls, the watchdog
 * time them, and edited documents be checked afterwards. Shutdown has a fixed order: windows
 * close, the plug-in unloads, window threads end, and the store may be deleted.
 */
#include "devhost/HostCore.h"

#include "devhost/DpiLookup.h"
#include "devhost/EditCheck.h"
#include "devhost/FontBlock.h"
#include "devhost/TextView.h"
#include "devhost/ThreadStacks.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <future>

namespace devhost {
namespace {

constexpr wchar_t kDefaultStoreRoot[] = L"Software\\GlyphwellDevHost";
// Every wait of the host on another thread is bounded; past this the process ends with a line
// on stderr instead of hanging a test.
constexpr DWORD kThreadWaitMs = 30000;

// Wine (8.0) gives the slot of a window's handle to the next user object that any thread of the
// process creates before it clears that slot for the window it destroys: a menu made on this
// thread while another thread destroys a window (a dialog closing) can come out as no menu at
// all, and a window created with it fails with ERROR_INVALID_MENU_HANDLE. So the menu comes
// after the window, and a lost one is made again.
constexpr int kMenuAttempts = 5;

// After five failures the window stays without a menu bar and nothing is reported. A menu that is
// set belongs to the window and is destroyed with it.
void AttachMainMenu(HWND main) {
    for (int attempt = 0; attempt < kMenuAttempts; ++attempt) {
        if (SetMenu(main, CreateMainMenu()) != FALSE) {
            return;
        }
    }
}

[[noreturn]] void FailHard(const char* what) {
    std::fprintf(stderr, "devhost: %s did not finish within %lu ms\n", what,
                 static_cast<unsigned long>(kThreadWaitMs));
    // Where each thread waits: what the one that did not finish is stuck on.
    std::fwprintf(stderr, L"devhost: the threads:\n%ls", DescribeAllThreadStacks().c_str());
    // TerminateProcess does not flush C streams, so buffered text would be lost without this.
    std::fflush(stderr);
    // Skips destructors and DLL detach code, which could wait for the very thread that is stuck.
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) {
    }
}

HACCEL CreateHostAccelerators() {
    ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(kMenuNewWindow)},
        {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kMenuOpenFile)},
        {FVIRTKEY | FCONTROL, VK_TAB, static_cast<WORD>(kCmdNextWindow)},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_TAB, static_cast<WORD>(kCmdPreviousWindow)},
        {FVIRTKEY, VK_F6, static_cast<WORD>(kCmdNextWindow)},
        {FVIRTKEY | FSHIFT, VK_F6, static_cast<WORD>(kCmdPreviousWindow)},
        {FVIRTKEY | FCONTROL, VK_F12, static_cast<WORD>(kMenuChooseFont)},
    };
    return CreateAcceleratorTableW(table, static_cast<int>(std::size(table)));
}

// Calls into the plug-in that this thread is inside: an unload from within one of them (a modal
// loop of the plug-in's) waits only for the other threads' calls.
thread_local long t_pluginCallDepth = 0;
// Main windows whose documents a call of this thread's edited, checked when the outermost call
// returns.
thread_local std::vector<HWND> t_editedWindows;

class PluginCallScope {
public:
    PluginCallScope(HostCore& core, const wchar_t* what) : m_core(core) {
        ++t_pluginCallDepth;
        m_core.EnterPluginCall(what);
    }
    ~PluginCallScope() {
        // Leaves before the count drops, because the edit check needs the depth of the call that
        // is ending. With an edit begun at depth 1 and a nested call at depth 2 returning, 1 < 2
        // keeps the edit open; a count already lowered to 1 would check it too soon.
        m_core.LeavePluginCall();
        --t_pluginCallDepth;
    }
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;

private:
    HostCore& m_core;
};

std::atomic<bool> g_processExiting{false};

// Lives on the stack of the thread that waits in CreateMainWindow, so the new thread may use it
// only until it has set the promise.
struct WindowThreadStart {
    HostCore* core;
    std::promise<HWND> created;
};

} // namespace

void AnswerSentMessages(DWORD milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_SENDMESSAGE);
    MSG message;
    // Peeking is what delivers the waiting sent messages to their window procedures. The filter
    // and PM_NOREMOVE leave posted messages and input in the queue for the real loop.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

bool ProcessIsExiting() {
    return g_processExiting.load();
}

HostCore::HostCore(const HostOptions& options)
    : m_options(options), m_instance(GetModuleHandleW(nullptr)),
      m_hostThreadId(GetCurrentThreadId()),
      m_store(options.storeRoot.empty() ? std::wstring(kDefaultStoreRoot) : options.storeRoot),
      m_version(options.version), m_queryState(options.queryState), m_fontSlot(options.fontSlot),
      m_configName(options.configName) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterHostWindowClasses(m_instance);
    m_accelerators = CreateHostAccelerators();
    EnsureFontBlock(m_configName);
    if (!options.viewFont.empty()) {
        std::vector<uint8_t> block;
        // A block that is missing, of another type or of the wrong size is replaced by the default
        // one.
        if (!ReadFontBlock(&block)) {
            block = DefaultFontBlock();
        }
        for (UINT slot = 0; slot < kFontEntries; ++slot) {
            LOGFONTW font = DisplayFontOf(block, slot);
            // copy returns how many characters it wrote, at most 31 of the 32 that fit, so the
            // null lands right after them: a 7-letter name ends at index 7, a 40-letter one is cut
            // at 31.
            font.lfFaceName[options.viewFont.copy(font.lfFaceName, LF_FACESIZE - 1)] = L'\0';
            SetDisplayFont(&block, slot, font);
        }
        WriteFontBlock(block);
    }
    if (options.hangTimeoutMs != 0) {
        m_watchdog = std::make_unique<CallWatchdog>(options.hangTimeoutMs, options.onHang);
    }
}

HostCore::~HostCore() {
    // Walks a copy of the list, since closing a window takes it out of m_windows. The plug-in is
    // still loaded here and hears of each closing.
    for (HWND main : MainWindows()) {
        DestroyMainWindow(main);
    }
    UnloadPlugin();
    {
        std::vector<ThreadHandle> threads;
        {
            std::lock_guard lock(m_mutex);
            // Taken out under the lock but waited for without it, because a window thread on its
            // way out needs m_mutex in OnMainWindowDestroyed.
            threads.swap(m_threads);
        }
        for (ThreadHandle& thread : threads) {
            if (WaitForSingleObject(thread.Get(), kThreadWaitMs) != WAIT_OBJECT_0) {
                FailHard("a main window's thread");
            }
        }
    }
    if (m_accelerators != nullptr) {
        DestroyAcceleratorTable(m_accelerators);
    }
    // Comes last, since windows and the plug-in may still use the store while they close.
    if (m_options.deleteStoreOnExit) {
        m_store.DeleteRoot();
    }
}

// The copy handed out keeps the module loaded for its holder and raises the count that
// UnloadPlugin watches, so hold it no longer than the call needs.
std::shared_ptr<PluginModule> HostCore::Plugin() const {
    std::lock_guard lock(m_mutex);
    return m_plugin;
}

bool HostCore::LoadPlugin(const std::wstring& path, std::wstring* error) {
    if (const std::shared_ptr<PluginModule> loaded = Plugin()) {
        if (error != nullptr) {
            *error = L"a plug-in is loaded already: " + loaded->Path();
        }
        return false;
    }
    std::shared_ptr<PluginModule> plugin = PluginModule::Load(path, error);
    if (plugin == nullptr) {
        return false;
    }
    // The plug-in's DPI lookup answers as the tests say (Host::SetDpiLookupAnswer).
    InterceptDpiLookup(plugin->Module());
    // The loader window gives the plug-in a view for its load and unload events even when no main
    // window is open. UnloadPlugin destroys it, so the next load makes another.
    if (m_loader == nullptr) {
        CreateMainWindowOnThisThread(true, false);
    }
    {
        std::lock_guard lock(m_mutex);
        m_plugin = std::move(plugin);
    }
    SendEvent(m_loader->view, kEventPluginLoaded);
    return true;
}

bool HostCore::LoadPluginIntoOpenWindows(const std::wstring& path, std::wstring* error) {
    // LoadPlugin makes the loader window on the calling thread, and that has to be the host's.
    // Unlike LoadPlugin, this method needs a non-null error.
    if (GetCurrentThreadId() != m_hostThreadId) {
        *error = L"with a thread per window, give the plug-in on the command line (--plugin)";
        return false;
    }
    if (!LoadPlugin(path, error)) {
        return false;
    }
    for (HWND main : MainWindows()) {
        RunOn(main, [this, main] {
            if (MainWindowState* state = StateOf(main)) {
                SendEvent(state->view, kEventMainCreated);
                UpdateToolbar(*state);
            }
        });
    }
    return true;
}

void HostCore::UnloadPlugin() {
    std::shared_ptr<PluginModule> plugin;
    {
        std::lock_guard lock(m_mutex);
        // From here Plugin() gives null, so no new call starts; the local pointer is what still
        // reaches the module.
        plugin.swap(m_plugin);
    }
    if (plugin == nullptr) {
        return;
    }
    // No thread calls the plug-in any more. Calls that window threads are still making finish
    // before event 0x800, answering what they send here meanwhile: the plug-in may hold its lock
    // there while it sends to those threads. Past the bound the unload goes on, and the last of
    // them frees the module when it returns.
    const ULONGLONG deadline = GetTickCount64() + kThreadWaitMs;
    // One reference is the local one, and each call this thread is inside holds another that
    // cannot go away while it waits here. Inside one such call, with one more call on another
    // thread, the count is 3 against 1 + 1, and the loop waits until it is 2.
    while (plugin.use_count() > 1 + t_pluginCallDepth && GetTickCount64() < deadline) {
        AnswerSentMessages(10);
    }
    if (m_loader != nullptr) {
        // Goes through SendEventTo because m_plugin is empty already and SendEvent would send
        // nothing.
        SendEventTo(*plugin, m_loader->view, kEventPluginUnloading, 0);
    }
    const std::wstring path = plugin->Path();
    plugin.reset();
    // A hook, thread or extra LoadLibrary of the plug-in's own keeps its code mapped.
    m_unloadLeftModule = GetModuleHandleW(path.c_str()) != nullptr;
    if (m_loader != nullptr) {
        // OnMainWindowDestroyed frees the loader's state as the window goes down, so the handle is
        // copied first. DestroyWindow works only on the thread that made the window.
        HWND loader = m_loader->main;
        DestroyWindow(loader);
    }
}

HWND HostCore::CreateMainWindowOnThisThread(bool loader, bool ownThread) {
    auto state = std::make_unique<MainWindowState>();
    state->core = this;
    state->loader = loader;
    state->ownThread = ownThread;
    state->threadId = GetCurrentThreadId();
    MainWindowState* raw = state.get();
    {
        // Registered before the window exists, as messages already arrive while CreateWindowExW
        // runs. Until main is set, MainWindows and StateOf pass over the entry.
        std::lock_guard lock(m_mutex);
        if (loader) {
            m_loader = std::move(state);
        } else {
            m_windows.push_back(std::move(state));
        }
    }
    const std::wstring title =
        loader ? L"Glyphwell development host (loader)" : L"Glyphwell development host";
    HWND main =
        CreateWindowExW(0, kMainWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 900, 640, nullptr, nullptr, m_instance, raw);
    if (main == nullptr) {
        std::lock_guard lock(m_mutex);
        if (loader) {
            m_loader.reset();
        } else {
            std::erase_if(m_windows, [raw](const auto& s) { return s.get() == raw; });
        }
        return nullptr;
    }
    // The loader window is not shown and gets no menu. For the others the event comes last, when
    // font, status line, toolbar and focus have been dealt with.
    if (!loader) {
        AttachMainMenu(main);
        ApplyViewFont(*raw);
        UpdateStatus(*raw);
        UpdateToolbar(*raw);
        ShowWindow(main, SW_SHOW);
        UpdateWindow(main);
        SetFocus(raw->view);
        SendEvent(raw->view, kEventMainCreated);
    }
    return main;
}

void HostCore::RunWindowThreadLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            CheckEditsOutsidePluginCalls();
        }
    }
}

void HostCore::CreateMainWindowOnNewThread() {
    auto threadMain = [](void* parameter) -> DWORD {
        auto* core = static_cast<HostCore*>(parameter);
        if (core->CreateMainWindowOnThisThread(false, true) == nullptr) {
            return 1;
        }
        core->RunWindowThreadLoop();
        return 0;
    };
    ThreadHandle thread(CreateThread(nullptr, 0, threadMain, this, 0, nullptr));
    if (thread.Get() != nullptr) {
        std::lock_guard lock(m_mutex);
        m_threads.push_back(std::move(thread));
    }
}

void HostCore::ExitWithoutUnload(UINT exitCode) {
    for (HWND main : MainWindows()) {
        if (GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId()) {
            // Posted, not sent: this thread goes straight on to ExitProcess, so the message is
            // handled only if something that runs during the exit pumps messages.
            PostMessageW(main, kMsgExitProbe, 0, 0);
        }
    }
    if (m_loader != nullptr && m_loader->main != nullptr) {
        PostMessageW(m_loader->main, kMsgExitProbe, 0, 0);
    }
    g_processExiting = true;
    ExitProcess(exitCode);
}

HWND HostCore::CreateMainWindow() {
    if (!m_options.threadPerWindow) {
        return CreateMainWindowOnThisThread(false, false);
    }
    WindowThreadStart start{this, {}};
    std::future<HWND> created = start.created.get_future();
    auto threadMain = [](void* parameter) -> DWORD {
        auto* startInfo = static_cast<WindowThreadStart*>(parameter);
        HostCore* core = startInfo->core;
        HWND main = core->CreateMainWindowOnThisThread(false, true);
        startInfo->created.set_value(main); // startInfo is gone after this
        if (main == nullptr) {
            return 1;
        }
        core->RunWindowThreadLoop();
        return 0;
    };
    ThreadHandle thread(CreateThread(nullptr, 0, threadMain, &start, 0, nullptr));
    if (thread.Get() == nullptr) {
        return nullptr;
    }
    // The new thread may send to this one (the plug-in's calls), so wait while answering.
    const ULONGLONG deadline = GetTickCount64() + kThreadWaitMs;
    // This only looks; the pause between looks is in AnswerSentMessages. On a timeout the process
    // ends instead of returning, because the new thread still holds a pointer to start on this
    // stack.
    while (created.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (GetTickCount64() > deadline) {
            FailHard("creating a main window on its own thread");
        }
        AnswerSentMessages(10);
    }
    HWND main = created.get();
    std::lock_guard lock(m_mutex);
    // The threads of windows that have gone are waited for no more: a host that opens windows
    // all day keeps only the handles of the threads that still run.
    std::erase_if(m_threads, [](const ThreadHandle& ended) {
        return WaitForSingleObject(ended.Get(), 0) == WAIT_OBJECT_0;
    });
    m_threads.push_back(std::move(thread));
    return main;
}

void HostCore::DestroyMainWindow(HWND main) {
    MainWindowState* state = StateOf(main);
    if (state == nullptr || state->loader) {
        return;
    }
    RunOn(main, [this, state] { CloseMainWindow(*state); });
}

void HostCore::CloseMainWindow(MainWindowState& state) {
    // The closing event runs plug-in code that may lead back here; the flag turns a second call
    // into a no-op and also silences OnViewChanged.
    if (state.closing) {
        return;
    }
    state.closing = true;
    // Bars still open go first, each with the open-at-startup flag: the window's end is not the
    // user's wish to close them.
    while (!state.bars.empty()) {
        RemoveBar(state, state.bars.front().id, true, kNoticeOpenAtStartup);
    }
    // Sent while the view still exists. After DestroyWindow the state may no longer be used.
    SendEvent(state.view, kEventMainClosing);
    DestroyWindow(state.main);
}

void HostCore::OnMainWindowDestroyed(MainWindowState& state) {
    // Copied because erasing the entry below frees state; nothing after the locked block may touch
    // it.
    const bool threadOfItsOwn = state.ownThread;
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        if (state.loader) {
            m_loader.reset();
        } else {
            std::erase_if(m_windows, [&state](const auto& s) { return s.get() == &state; });
            last = m_windows.empty();
        }
    }
    if (threadOfItsOwn) {
        PostQuitMessage(0);
    }
    if (last && m_options.interactive) {
        // The window may have run on another thread, so the quit goes to the host's thread by id,
        // where it ends RunMessageLoop with code 0.
        PostThreadMessageW(m_hostThreadId, WM_QUIT, 0, 0);
    }
}

std::vector<HWND> HostCore::MainWindows() const {
    std::lock_guard lock(m_mutex);
    std::vector<HWND> windows;
    for (const auto& state : m_windows) {
        if (state->main != nullptr) {
            windows.push_back(state->main);
        }
    }
    return windows;
}

// The lock covers the search, not the use: the pointer is good only while the window lives, so
// work with it on the window's thread.
MainWindowState* HostCore::StateOf(HWND main) const {
    std::lock_guard lock(m_mutex);
    for (const auto& state : m_windows) {
        // A state whose window is still being made has a null main, and without the second test a
        // null handle would match it.
        if (state->main == main && main != nullptr) {
            return state.get();
        }
    }
    if (m_loader != nullptr && m_loader->main == main && main != nullptr) {
        return m_loader.get();
    }
    return nullptr;
}

HWND HostCore::ViewOf(HWND main) const {
    MainWindowState* state = StateOf(main);
    return state != nullptr ? state->view : nullptr;
}

void HostCore::RunOn(HWND main, const std::function<void()>& f) const {
    const DWORD thread = GetWindowThreadProcessId(main, nullptr);
    // 0 means the handle is no window any more; f is then not run and the caller is not told.
    if (thread == 0) {
        return;
    }
    if (thread == GetCurrentThreadId()) {
        f();
        return;
    }
    auto copy = f;
    DWORD_PTR result = 0;
    // While it waits, this thread still answers messages sent to it, so two window threads can
    // call each other. A timeout ends the process because the other thread could still use copy
    // after this frame is gone.
    if (SendMessageTimeoutW(main, kMsgRunOnThread, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                            kThreadWaitMs, &result) == 0 &&
        GetLastError() == ERROR_TIMEOUT) {
        FailHard("a call on a main window's thread");
    }
}

std::shared_future<LRESULT> HostCore::PostTo(HWND main, std::function<LRESULT()> run) {
    auto call = std::make_unique<PostedCall>();
    call->run = std::move(run);
    // Taken before posting, since the window's thread may run and finish the call at once.
    std::shared_future<LRESULT> answer = call->done.get_future().share();
    if (StateOf(main) != nullptr &&
        PostMessageW(main, kMsgRunPosted, 0, reinterpret_cast<LPARAM>(call.get())) != FALSE) {
        call.release(); // the message owns it now
    } else {
        call->done.set_value(0);
    }
    return answer;
}

void HostCore::UpdateStatus(MainWindowState& state) {
    if (state.status == nullptr || state.view == nullptr) {
        return;
    }
    const std::wstring document = ViewDocument(state.view);
    const TextPosition caret = ViewCaret(state.view);
    size_t begin = 0;
    size_t end = 0;
    ViewSelectionRange(state.view, &begin, &end);
    std::wstring text = L"Line " + std::to_wstring(caret.line + 1) + L", column " +
                        std::to_wstring(caret.column) + L" (UTF-16)";
    if (end > begin) {
        text += L", " + std::to_wstring(end - begin) + L" selected";
    }
    // The code point at the caret and the selectors after it: what a plug-in would look at.
    size_t offset = OffsetOf(document, caret);
    std::wstring points;
    // Takes at most three code points: the first may be anything but a line feed, the next ones
    // must be selectors. U+845B, U+E0100 and then a letter give " U+845B U+E0100".
    for (int i = 0; i < 3 && offset < document.size(); ++i) {
        size_t units = 0;
        const char32_t point = CodePointAt(document, offset, &units);
        if (point == U'\n' || (i > 0 && !IsIvsSelector(point))) {
            break;
        }
        wchar_t number[16];
        swprintf(number, 16, L" U+%04X", static_cast<unsigned>(point));
        points += number;
        offset += units;
    }
    if (!points.empty()) {
        text += L"   at the caret:" + points;
    }
    text += L"   configuration " + ConfigName() + L", font entry " + std::to_wstring(FontSlot());
    SetWindowTextW(state.status, text.c_str());
}

void HostCore::SendEvent(HWND view, UINT event, LPARAM lParam) {
    // Without a plug-in the event is dropped and not logged either.
    if (const std::shared_ptr<PluginModule> plugin = Plugin()) {
        SendEventTo(*plugin, view, event, lParam);
    }
}

void HostCore::SendEventTo(const PluginModule& plugin, HWND view, UINT event, LPARAM lParam) {
    if (view == nullptr) {
        return;
    }
    LoggedEvent entry;
    entry.view = view;
    entry.event = event;
    entry.lParam = lParam;
    entry.threadId = GetCurrentThreadId();
    // For bar events lParam points to a notice that may live only during the call, so its fields
    // are copied into the log. Whoever sends these events must pass such a pointer or 0.
    if ((event & (kEventBarClosed | kEventBarNotice)) != 0 && lParam != 0) {
        const auto* notice = reinterpret_cast<const CustomBarNotice*>(lParam);
        entry.barId = notice->barId;
        entry.noticeFlags = notice->flags;
    }
    // Logged before the call, so events that the plug-in causes from inside it come later in the
    // log.
    Log(entry);
    const PluginCallScope call(*this, L"OnEvents");
    plugin.Exports().onEvents(view, event, lParam);
}

void HostCore::SendBarEvent(HWND view, UINT event, UINT barId, uint8_t flags) {
    CustomBarNotice notice{};
    notice.barId = barId;
    notice.flags = flags;
    SendEvent(view, event, reinterpret_cast<LPARAM>(&notice));
}

BOOL HostCore::QueryStatus(HWND view, BOOL* checked) {
    const std::shared_ptr<PluginModule> plugin = Plugin();
    if (plugin == nullptr) {
        return FALSE;
    }
    // Declared after plugin and so destroyed first: the call is closed while the module is still
    // held.
    const PluginCallScope call(*this, L"QueryStatus");
    return plugin->Exports().queryStatus(view, checked);
}

void HostCore::OnCommand(HWND view) {
    if (const std::shared_ptr<PluginModule> plugin = Plugin()) {
        const PluginCallScope call(*this, L"OnCommand");
        plugin->Exports().onCommand(view);
    }
}

LRESULT HostCore::PlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<PluginModule> plugin = Plugin();
    if (plugin == nullptr) {
        return 0;
    }
    const PluginCallScope call(*this, L"PlugInProc");
    return plugin->Exports().plugInProc(view, code, wParam, lParam);
}

bool HostCore::UninstallFromMenu(MainWindowState& state) {
    // Only 1 counts as consent; another answer, including the 0 given without a plug-in, leaves
    // things as they are.
    if (PlugInProc(state.view, kProcUninstall, 0, 0) != 1) {
        return false;
    }
    // Unloading from inside the plug-in's own call chain would pull the code from under it; the
    // loader window's thread, the host's, does it next.
    (void)state;
    PostMessageW(LoaderWindow(), kMsgUnloadPlugin, 0, 0);
    return true;
}

void HostCore::OnViewChanged(HWND view, UINT events) {
    HWND main = GetParent(view);
    MainWindowState* state = StateOf(main);
    if (state == nullptr || state->closing) {
        return;
    }
    UpdateStatus(*state);
    UpdateToolbar(*state);
    // One event per bit, in this order: a change that sets all three gives three calls, text first
    // and caret last.
    for (const UINT bit : {kEventTextChanged, kEventCharTyped, kEventCaretMoved}) {
        if ((events & bit) != 0) {
            SendEvent(view, bit);
        }
    }
}

bool HostCore::PreTranslate(MSG& message) {
    if (message.hwnd == nullptr) {
        return false;
    }
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    MainWindowState* state = StateOf(root);
    if (state == nullptr || state->loader) {
        return false;
    }
    if (PluginLoaded()) {
        ++m_preTranslateCalls;
        // Nonzero means the plug-in took the message, and the loop then neither translates nor
        // dispatches it. The plug-in is asked before the accelerators, so its shortcuts win over
        // the host's.
        if (PlugInProc(state->view, kProcPreTranslate, 0, reinterpret_cast<LPARAM>(&message)) !=
            0) {
            return true;
        }
    }
    return TranslateAcceleratorW(root, m_accelerators, &message) != 0;
}

void HostCore::PumpCurrentThread() {
    // Bounded: a window that keeps posting to itself cannot hold a test here.
    const ULONGLONG deadline = GetTickCount64() + 2000;
    MSG message;
    for (int i = 0; i < 100000 && GetTickCount64() < deadline; ++i) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            break;
        }
        if (message.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from an outer loop, so it is posted again
            // with its code.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            CheckEditsOutsidePluginCalls();
        }
    }
}

void HostCore::Pump() {
    PumpCurrentThread();
    if (m_options.threadPerWindow) {
        for (HWND main : MainWindows()) {
            RunOn(main, [this] { PumpCurrentThread(); });
        }
        // Runs once more for what the window threads posted to this one meanwhile.
        PumpCurrentThread();
    }
}

int HostCore::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            CheckEditsOutsidePluginCalls();
        }
    }
    return static_cast<int>(message.wParam);
}

void HostCore::SetFontSlot(UINT slot) {
    m_fontSlot = slot;
    for (HWND main : MainWindows()) {
        RunOn(main, [this, main] {
            if (MainWindowState* state = StateOf(main)) {
                ApplyViewFont(*state);
                UpdateStatus(*state);
            }
        });
    }
}

std::wstring HostCore::ConfigName() const {
    std::lock_guard lock(m_mutex);
    return m_configName;
}

void HostCore::SetConfigName(const std::wstring& name) {
    {
        // Held only for the assignment: ConfigName takes the same lock, also on the window threads
        // that the loop below waits for.
        std::lock_guard lock(m_mutex);
        m_configName = name;
    }
    EnsureFontBlock(name);
    for (HWND main : MainWindows()) {
        RunOn(main, [this, main] {
            if (MainWindowState* state = StateOf(main)) {
                ApplyViewFont(*state);
                UpdateStatus(*state);
            }
        });
    }
}

void HostCore::EnsureFontBlock(const std::wstring& config) {
    DWORD type = 0;
    std::vector<uint8_t> existing;
    // A value that exists is kept whatever its type or size; ReadFontBlock does that checking.
    if (m_store.ReadAll(kConfigSettingsKey, config, L"Cust", &type, &existing)) {
        return;
    }
    const std::vector<uint8_t> block = DefaultFontBlock();
    (void)m_store.Write(kConfigSettingsKey, config, L"Cust", REG_BINARY, block.data(),
                        static_cast<DWORD>(block.size()));
}

bool HostCore::ReadFontBlock(std::vector<uint8_t>* block) const {
    DWORD type = 0;
    return m_store.ReadAll(kConfigSettingsKey, ConfigName(), L"Cust", &type, block) &&
           type == REG_BINARY && block->size() == kFontBlockSize;
}

void HostCore::WriteFontBlock(const std::vector<uint8_t>& block) {
    (void)m_store.Write(kConfigSettingsKey, ConfigName(), L"Cust", REG_BINARY, block.data(),
                        static_cast<DWORD>(block.size()));
}

void HostCore::ApplyViewFont(MainWindowState& state) {
    std::vector<uint8_t> block;
    if (state.view == nullptr || !ReadFontBlock(&block)) {
        return;
    }
    LOGFONTW font = DisplayFontOf(block, FontSlot());
    HFONT created = CreateFontIndirectW(&font);
    if (created == nullptr) {
        return;
    }
    auto old = reinterpret_cast<HFONT>(SendMessageW(state.view, WM_GETFONT, 0, 0));
    SendMessageW(state.view, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    // Deleted after the view has switched, as a font must not go while in use. The view's font
    // thus belongs to the host: a shared one set from elsewhere would be deleted here.
    if (old != nullptr) {
        DeleteObject(old);
    }
}

void HostCore::EnterPluginCall(const wchar_t* what) {
    if (m_watchdog != nullptr) {
        m_watchdog->Enter(what);
    }
}

void HostCore::LeavePluginCall() {
    if (m_watchdog != nullptr) {
        m_watchdog->Leave();
    }
    // Runs with or without a watchdog, and after its Leave, so the comparison is not timed as part
    // of this call.
    CheckEditsOfThisThread(t_pluginCallDepth);
}

void HostCore::NoteProgress() {
    if (m_watchdog != nullptr) {
        m_watchdog->Touch();
    }
}

// Has to be called before the text changes, as it takes the copy to compare with. Further edits
// join the one still open and are checked against the same copy.
void HostCore::NoteEditStart(MainWindowState& state) {
    if (state.editPending) {
        return;
    }
    state.editPending = true;
    state.editDepth = t_pluginCallDepth;
    state.textBeforeEdit = ViewDocument(state.view);
    t_editedWindows.push_back(state.main);
}

void HostCore::CheckEditsOutsidePluginCalls() {
    if (t_pluginCallDepth == 0 && !t_editedWindows.empty()) {
        CheckEditsOfThisThread(0);
    }
}

// Checks the edits that began at depth or deeper: the calls (or, at 0, the message) they began
// in have returned. An edit can outlast a call nested in it: the host's change events call the
// plug-in between its deletion and its insertion.
void HostCore::CheckEditsOfThisThread(long depth) {
    std::vector<HWND> windows;
    for (HWND main : t_editedWindows) {
        MainWindowState* state = StateOf(main);
        // A window that has closed meanwhile is dropped without a check.
        if (state == nullptr || !state->editPending) {
            continue;
        }
        if (state->editDepth < depth) {
            windows.push_back(main);
            continue;
        }
        state->editPending = false;
        std::wstring why;
        const bool sound =
            IsSelectorChangeOnly(state->textBeforeEdit, ViewDocument(state->view), &why);
        // Taken after StateOf and ViewDocument and given up at the end of this turn, because
        // StateOf takes m_mutex itself. The count goes up once per window checked, not per edit.
        std::lock_guard lock(m_mutex);
        ++m_editedCalls;
        if (!sound) {
            wchar_t window[32];
            swprintf(window, 32, L"window %p: ", static_cast<void*>(main));
            m_violations.push_back(window + why);
        }
    }
    t_editedWindows.swap(windows);
}

std::vector<std::wstring> HostCore::DocumentViolations() const {
    std::lock_guard lock(m_mutex);
    return m_violations;
}

size_t HostCore::EditedCalls() const {
    std::lock_guard lock(m_mutex);
    return m_editedCalls;
}

void HostCore::Log(const LoggedMessage& message) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(message);
}

void HostCore::Log(const LoggedEvent& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
}

std::vector<LoggedMessage> HostCore::Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<LoggedEvent> HostCore::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

// Violations and the count of edited calls stay; they are kept apart from the log.
void HostCore::ClearLog() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_events.clear();
}

} // namespace devhost
