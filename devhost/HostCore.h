// The inside of the development host: the plug-in, the main windows with their views and bars,
// the answers to host messages, the settings store and the log. Host (HostTestApi.h) is its
// public face; the window procedures of MainWindow.cpp and CustomBars.cpp call into it.
#pragma once

#include "devhost/CallWatchdog.h"
#include "devhost/FaultInjector.h"
#include "devhost/Handles.h"
#include "devhost/HostMessageActions.h"
#include "devhost/HostProtocol.h"
#include "devhost/HostTestApi.h"
#include "devhost/PluginModule.h"
#include "devhost/SettingsStore.h"
#include "devhost/TextModel.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devhost {

class HostCore;

// A call posted to a main window's thread (kMsgRunPosted) and the promise of its answer.
struct PostedCall {
    std::function<LRESULT()> run;
    std::promise<LRESULT> done;
};

// Private messages of the host's own windows.
inline constexpr UINT kMsgRunOnThread = WM_APP + 1;     // lParam: std::function<void()>*
inline constexpr UINT kMsgBarDocked = WM_APP + 2;       // wParam: bar id; sends event 0x800000
inline constexpr UINT kMsgUnloadPlugin = WM_APP + 3;    // after a confirmed uninstall
inline constexpr UINT kMsgBarClosedNotice = WM_APP + 4; // wParam: bar id; event 0x400000
// Posted before an exit without the unload event: dispatched only if something pumps during the
// exit, which the handler reports and ends with kExitCodeDispatchedDuringExit.
inline constexpr UINT kMsgExitProbe = WM_APP + 5;
inline constexpr UINT kExitCodeDispatchedDuringExit = 5;
// Whether ExitWithoutUnload has begun the process's exit.
bool ProcessIsExiting();
// lParam: a PostedCall, owned by the message from here on; run from the window's loop.
inline constexpr UINT kMsgRunPosted = WM_APP + 16;

struct BarState {
    UINT id = 0;
    HWND container = nullptr;
    HWND dialog = nullptr;
    std::wstring title;
    int side = 2;
    int size = 0; // width (left, right) or height (top, bottom); 0: the default
};

// Where the layout puts a bar and the splitter strip between it and the view.
struct BarPlace {
    size_t index;
    RECT place;
    RECT splitter;
};

struct MainWindowState {
    HostCore* core = nullptr;
    HWND main = nullptr;
    HWND view = nullptr;
    HWND status = nullptr;  // caret, the code points there, configuration and font entry
    HWND toolbar = nullptr; // the plug-in's command button
    std::wstring toolbarText;
    DWORD threadId = 0;
    bool loader = false;
    bool ownThread = false; // the window's thread ends with it
    bool closing = false;
    std::vector<BarState> bars; // in docking order; touched on the window's thread only
    std::wstring filePath;
    // The document before the first edit of the plug-in's call now running on this thread.
    bool editPending = false;
    long editDepth = 0; // calls into the plug-in that the thread was inside when it began
    std::wstring textBeforeEdit;
    // A splitter drag in progress: the bar's index and its size and the pointer at the start.
    int dragBar = -1;
    int dragStartSize = 0;
    POINT dragStart{};
};

class HostCore {
public:
    explicit HostCore(const HostOptions& options);
    ~HostCore();
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // Plug-in.
    bool LoadPlugin(const std::wstring& path, std::wstring* error);
    void UnloadPlugin();
    // The program's Plug-in > Load: loads on the host's thread, then gives every open main
    // window its creation event, as if it had been created with the plug-in there.
    bool LoadPluginIntoOpenWindows(const std::wstring& path, std::wstring* error);
    bool PluginLoaded() const { return Plugin() != nullptr; }
    bool UnloadLeftModule() const { return m_unloadLeftModule; }
    // Every call into the plug-in holds a reference for its duration: with a thread per window,
    // an unload on one thread must not free the module under a call running on another.
    std::shared_ptr<PluginModule> Plugin() const;

    // Main windows.
    HWND CreateMainWindow();
    // Starts a thread of its own for a new main window and returns at once.
    void CreateMainWindowOnNewThread();
    void DestroyMainWindow(HWND main);
    std::vector<HWND> MainWindows() const;
    MainWindowState* StateOf(HWND main) const; // null for windows that are not ours
    HWND ViewOf(HWND main) const;
    HWND LoaderWindow() const { return m_loader != nullptr ? m_loader->main : nullptr; }
    // Runs f on the thread of the window (directly when that is the calling thread).
    void RunOn(HWND main, const std::function<void()>& f) const;
    // Posts run to the window's thread; the future gets its answer, or 0 when the window goes
    // first.
    std::shared_future<LRESULT> PostTo(HWND main, std::function<LRESULT()> run);

    // Events and exports, on the calling thread.
    void SendEvent(HWND view, UINT event, LPARAM lParam = 0);
    void SendBarEvent(HWND view, UINT event, UINT barId, uint8_t flags);
    BOOL QueryStatus(HWND view, BOOL* checked);
    void OnCommand(HWND view);
    LRESULT PlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam);
    bool UninstallFromMenu(MainWindowState& state);

    // Called by the window procedures.
    // target: the window the message was sent to (the main window or its view).
    LRESULT HandleHostMessage(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam,
                              HWND target);
    LRESULT HandleDialogHostMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnViewChanged(HWND view, UINT events);
    // A host command from the menu, an accelerator or HOSTMSG_RUN_COMMAND; false when unknown.
    bool RunCommand(MainWindowState& state, UINT command);
    void CloseMainWindow(MainWindowState& state); // notices, event 0x20000, DestroyWindow
    void OnMainWindowDestroyed(MainWindowState& state);
    void LayoutMainWindow(MainWindowState& state);
    std::vector<BarPlace> PlanBars(MainWindowState& state, RECT* viewArea) const;
    // Splitter drags on the main window's client area; true when the message was one.
    bool HandleSplitterMouse(MainWindowState& state, UINT message, LPARAM lParam);
    void UpdateStatus(MainWindowState& state);
    void UpdateToolbar(MainWindowState& state);
    void CloseBarByUser(MainWindowState& state, UINT barId, bool openAtStartup);
    void OnBarDocked(MainWindowState& state, UINT barId);
    void ActivateNeighbour(MainWindowState& state, bool next);

    // Message loops.
    bool PreTranslate(MSG& message);
    void PumpCurrentThread();
    void Pump();
    int RunMessageLoop();
    size_t PreTranslateCalls() const { return m_preTranslateCalls.load(); }
    HACCEL Accelerators() const { return m_accelerators; }

    // Settings and state the plug-in can ask about.
    const SettingsStore& Store() const { return m_store; }
    void SetVersion(UINT version) { m_version = version; }
    void SetQueryState(LRESULT state) { m_queryState = state; }
    void SetDocumentRefusesEdits(bool refuses) { m_refusesEdits = refuses; }
    void SetInsertTextAnswer(LRESULT answer) { m_insertTextAnswer = answer; }
    UINT FontSlot() const { return m_fontSlot.load(); }
    void SetFontSlot(UINT slot);
    std::wstring ConfigName() const;
    void SetConfigName(const std::wstring& name);
    bool ReadFontBlock(std::vector<uint8_t>* block) const;
    void WriteFontBlock(const std::vector<uint8_t>& block);
    void ApplyViewFont(MainWindowState& state);

    // Log.
    void Log(const LoggedMessage& message);
    void Log(const LoggedEvent& event);
    std::vector<LoggedMessage> Messages() const;
    std::vector<LoggedEvent> Events() const;
    void ClearLog();

    // Fault injection, the watchdog and the document model.
    FaultInjector& Faults() { return m_faults; }
    HostMessageActions& Actions() { return m_actions; }
    // Posts the exit probe to this thread's windows and ends the process without event 0x800.
    [[noreturn]] void ExitWithoutUnload(UINT exitCode);
    const FaultInjector& Faults() const { return m_faults; }
    size_t Hangs() const { return m_watchdog != nullptr ? m_watchdog->Hangs() : 0; }
    // A call into the plug-in starts or ends on this thread; what names it for the watchdog.
    void EnterPluginCall(const wchar_t* what);
    void LeavePluginCall();
    // Edits that the plug-in made from its own windows (the panel's list) are checked once the
    // message that caused them has been handled.
    void CheckEditsOutsidePluginCalls();
    std::vector<std::wstring> DocumentViolations() const;
    size_t EditedCalls() const;

    const HostOptions& Options() const { return m_options; }
    HINSTANCE Instance() const { return m_instance; }

private:
    HWND CreateMainWindowOnThisThread(bool loader, bool ownThread);
    // The message loop of a main window's own thread, until its window is gone.
    void RunWindowThreadLoop();
    void EnsureFontBlock(const std::wstring& config);
    void SendEventTo(const PluginModule& plugin, HWND view, UINT event, LPARAM lParam);
    LRESULT AnswerProfileWrite(const ProfileWriteInfo* info, LoggedMessage& entry);
    LRESULT AnswerProfileRead(const ProfileReadInfo* info, LoggedMessage& entry);
    LRESULT AnswerOpenBar(MainWindowState& state, CustomBarOpenInfo* info, LoggedMessage& entry);
    LRESULT AnswerCloseBar(MainWindowState& state, UINT barId, LoggedMessage& entry, bool* logged);
    void RemoveBar(MainWindowState& state, UINT barId, bool sendNotice, uint8_t flags);
    bool DeleteForCommand(MainWindowState& state, bool after);
    // The plug-in answered by a host message: progress for the watchdog.
    void NoteProgress();
    // The plug-in edits the document of state: the text before is kept for the check at the end
    // of the call.
    void NoteEditStart(MainWindowState& state);
    void CheckEditsOfThisThread(long depth);

    HostOptions m_options;
    HINSTANCE m_instance;
    DWORD m_hostThreadId;
    SettingsStore m_store;
    std::atomic<UINT> m_version;
    std::atomic<LRESULT> m_queryState;
    std::atomic<bool> m_refusesEdits{false};
    std::atomic<LRESULT> m_insertTextAnswer{1};
    std::atomic<UINT> m_fontSlot;
    std::atomic<UINT> m_nextBarId{1};
    std::atomic<size_t> m_preTranslateCalls{0};
    bool m_unloadLeftModule = false;
    HACCEL m_accelerators = nullptr;
    FaultInjector m_faults;
    HostMessageActions m_actions;
    std::unique_ptr<CallWatchdog> m_watchdog;

    mutable std::mutex m_mutex; // guards the fields below
    std::shared_ptr<PluginModule> m_plugin;
    std::vector<std::unique_ptr<MainWindowState>> m_windows;
    std::unique_ptr<MainWindowState> m_loader;
    std::vector<ThreadHandle> m_threads;
    std::wstring m_configName;
    std::vector<LoggedMessage> m_messages;
    std::vector<LoggedEvent> m_events;
    std::vector<std::wstring> m_violations;
    size_t m_editedCalls = 0;
};

// Window classes of MainWindow.cpp and CustomBars.cpp.
bool RegisterHostWindowClasses(HINSTANCE instance);
bool RegisterBarClass(HINSTANCE instance);
HMENU CreateMainMenu();
HWND CreateBarContainer(HWND main, MainWindowState* state, UINT barId, const std::wstring& title);
void PlaceBarContent(HWND container);
HWND CreateHostToolbar(HWND main, HINSTANCE instance);
void DestroyToolbarImages(HWND toolbar);
void SubclassBarDialog(HWND dialog, HostCore* core);
void UnsubclassBarDialog(HWND dialog);

// Menu ids of the host's own commands, clear of the plug-in's and the host commands' ids.
inline constexpr UINT kMenuNewWindow = 0xE101;
inline constexpr UINT kMenuOpenFile = 0xE102;
inline constexpr UINT kMenuSaveAs = 0xE103;
inline constexpr UINT kMenuCloseWindow = 0xE104;
inline constexpr UINT kMenuExit = 0xE105;
inline constexpr UINT kMenuPluginCommand = 0xE110;
inline constexpr UINT kMenuPluginProperties = 0xE111;
inline constexpr UINT kMenuPluginUninstall = 0xE112;
inline constexpr UINT kMenuPluginLoad = 0xE113;
inline constexpr UINT kMenuPluginUnload = 0xE114;
inline constexpr UINT kMenuChooseFont = 0xE120;
inline constexpr UINT kMenuSendConfigEvent = 0xE121;
inline constexpr UINT kMenuSendFontEvent = 0xE122;
inline constexpr UINT kMenuScreenshot = 0xE123;

} // namespace devhost
