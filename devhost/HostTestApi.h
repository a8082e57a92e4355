// The development host as the Windows tests drive it: a real host with main windows, a text view,
// the plug-in's exports, the host messages, the settings store and a log of everything that crossed
// between host and plug-in. Tests link the library glyphwell_devhost_lib.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace devhost {

// Host messages that the fault injection can make fail (Host::InjectFault). Each failure is
// logged with " [injected fault]" at the end of its detail.
enum class HostFault {
    LineText,      // HOSTMSG_GET_LINE_TEXT answers 0 and fills nothing
    InsertText,    // HOSTMSG_INSERT_TEXT answers 0 and inserts nothing
    Caret,         // HOSTMSG_GET_CARET_POS and HOSTMSG_SET_CARET_POS answer 0, touch nothing
    SettingsRead,  // HOSTMSG_READ_PROFILE answers ERROR_READ_FAULT and fills nothing
    SettingsWrite, // HOSTMSG_WRITE_PROFILE (deletions too) answers ERROR_WRITE_FAULT
    OpenCustomBar, // HOSTMSG_OPEN_CUSTOM_BAR answers 0 and docks nothing
};
inline constexpr size_t kHostFaultKinds = 6;

// What the process holds at one moment. Under Wine, which answers 0 to the usual queries, the
// GDI objects are counted in the shared handle table, the handles by probing, the user objects
// as the process's windows, and the private memory as its committed private regions.
struct ResourceSample {
    ULONGLONG tick = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    DWORD handles = 0;
    SIZE_T privateBytes = 0;
};
ResourceSample SampleResources();

// What the process's heaps hold: the bytes of their live blocks and the bytes they keep committed.
// Committed memory that grows while the live bytes stay is the heaps' free space, not objects
// that were never freed. Walks every heap under its lock: for the soak's few samples, not for the
// monitor's.
struct HeapCensus {
    SIZE_T liveBytes = 0;
    SIZE_T committedBytes = 0;
};
HeapCensus TakeHeapCensus();

// Where the committed private memory lies, allocation by allocation (the heaps' regions, their
// large blocks allocated apart, thread stacks, the rest), and what the heaps hold: live blocks
// and free blocks, the largest of which shows how split the free space is. Walks every heap and
// the whole address space: for the soak's few samples.
struct MemoryCensus {
    enum class Kind { HeapRegion, HeapLargeBlock, Stack, Other };
    static constexpr size_t kKinds = 4;
    static const char* KindName(Kind kind);
    struct Allocation {
        const void* base = nullptr;
        SIZE_T committedBytes = 0;
        Kind kind = Kind::Other;
    };
    SIZE_T heapLiveBytes = 0;
    size_t heapLiveBlocks = 0;
    SIZE_T heapFreeBytes = 0;
    size_t heapFreeBlocks = 0;
    SIZE_T heapLargestFree = 0;
    SIZE_T committed[kKinds] = {};
    std::vector<Allocation> allocations; // by base address
};
MemoryCensus TakeMemoryCensus();

// Waits up to milliseconds for a message that another thread sends to this one's windows, and
// answers what has come: the step of a wait that other threads' work may send to meanwhile.
void AnswerSentMessages(DWORD milliseconds);

// Takes a ResourceSample at once and then every interval on a thread of its own, until it goes.
class ResourceMonitor {
public:
    explicit ResourceMonitor(DWORD intervalMs = 1000);
    ~ResourceMonitor();
    ResourceMonitor(const ResourceMonitor&) = delete;
    ResourceMonitor& operator=(const ResourceMonitor&) = delete;
    std::vector<ResourceSample> Samples() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct HostOptions {
    // Answer of HOSTMSG_GET_VERSION (0x0828).
    UINT version = 11000;
    // Each main window runs its own thread with its own message loop.
    bool threadPerWindow = false;
    // Registry key under HKEY_CURRENT_USER that holds the settings store; a test passes a fresh
    // one and the host deletes nothing else. Empty: the host's default "Software\GlyphwellDevHost".
    std::wstring storeRoot;
    // Whether the host answers HOSTMSG_GET_ACCELERATORS at a bar's dialog window.
    bool answerAccelerators = true;
    // Non-zero answer of HOSTMSG_QUERY_STATE.
    LRESULT queryState = 0;
    // Answer of HOSTMSG_GET_FONT_SLOT (commands 8704..8724 change it) and the current
    // configuration's name (commands 4736..4799 change it).
    UINT fontSlot = 0;
    std::wstring configName = L"Text";
    // A face for every display entry of that configuration's font block, written at start: the
    // view shows the document in it and the plug-in reads the same entries. Empty: the block as
    // stored (a new block gets the host's default faces).
    std::wstring viewFont;
    // Whether HOSTMSG_CLOSE_CUSTOM_BAR is followed by the closing notice (event 0x400000, flags 0)
    // for the id, as when the host itself closes a bar; it is posted, so it arrives after the
    // plug-in's close call has returned.
    bool noticeOnCloseMessage = true;
    // Delete the store's root key when the host goes away (tests with a fresh storeRoot).
    bool deleteStoreOnExit = false;
    // The program for people: closing the last main window ends RunMessageLoop.
    bool interactive = false;
    // Watchdog: a call into the plug-in that shows no progress (no host message answered, no
    // nested call) for this long is a hang. The host writes the report, with the stack of every
    // thread, to stderr and gives it to onHang, or without onHang ends the process with exit code
    // 4. 0: no watchdog.
    DWORD hangTimeoutMs = 0;
    std::function<void(const std::wstring& report)> onHang;
};

// One host message received from the plug-in, in arrival order. WM_SETREDRAW reaching the view
// is logged here too, so that a pause of painting shows in order with the edits it surrounds.
struct LoggedMessage {
    HWND target = nullptr; // the window it was sent to
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    // The record decoded for assertions, e.g. L"read key=7fffff30 subkey=Glyphwell name=TargetMode
    // type=4 size=4". Empty for messages without a record.
    std::wstring detail;
    // False when a record's size field did not match what the host expects.
    bool recordValid = true;
};

// One event that the host passed to OnEvents, in order.
struct LoggedEvent {
    HWND view = nullptr;
    UINT event = 0;
    LPARAM lParam = 0;
    // Events 0x400000 and 0x800000: the notice's bar id and flags byte.
    UINT barId = 0;
    uint8_t noticeFlags = 0;
    DWORD threadId = 0; // the thread OnEvents ran on
};

// What the plug-in's run-time lookup of GetDpiForWindow finds (Host::SetDpiLookupAnswer).
enum class DpiLookupAnswer {
    System,  // the system's own function
    Missing, // no such function, as on Windows 7
    Fixed,   // a function that answers one DPI for every window
};

// A custom bar that the host docks for the plug-in.
struct BarInfo {
    UINT id = 0;
    HWND container = nullptr;
    HWND dialog = nullptr;
    std::wstring title;
    int side = 0; // 0 left, 1 top, 2 right, 3 bottom
};

class Host {
public:
    explicit Host(const HostOptions& options = {});
    // Closes every window (as DestroyMainWindow), then unloads the plug-in (event 0x800).
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Plug-in. LoadPlugin sends event 0x400 through a hidden loader window's view; error gets one
    // line saying what is wrong (missing, not a 64-bit DLL, which export is absent).
    bool LoadPlugin(const std::wstring& dllPath, std::wstring* error = nullptr);
    void UnloadPlugin(); // event 0x800, then FreeLibrary
    bool PluginLoaded() const;
    // Whether the last unload left the DLL mapped: something of the plug-in's (a hook, a thread,
    // a LoadLibrary of its own) still holds it, and its statics would survive into a reload.
    bool LastUnloadLeftModule() const;

    // Main windows ("EmEditorMainFrame3" with one "EmEditorView" child). Creation sends 0x10000,
    // destruction 0x20000, when a plug-in is loaded; before 0x20000 each open bar gets its
    // closing notice 0x400000 with the open-at-startup flag set. The view answers host messages
    // as its main window does. When each event is sent: devhost/EventSchedule.h.
    HWND CreateMainWindow();
    // A main window on a thread of its own (whatever threadPerWindow says), started now; returns
    // at once, before the window exists, so that its creation event runs at a moment the caller
    // chooses (from a host action, say). MainWindows() lists it once it exists.
    void CreateMainWindowOnNewThread();
    void DestroyMainWindow(HWND main);
    std::vector<HWND> MainWindows() const;
    HWND ViewOf(HWND main) const;

    // The document of a main window (UTF-16, lines separated by "\n"). SetText sends 0x8000 and
    // leaves the caret at the start; SetCaret and SetSelection send 0x10 when something moved.
    void SetText(HWND main, const std::wstring& text);
    std::wstring Text(HWND main) const;
    // Caret and selection in UTF-16 columns; anchor == caret means no selection.
    void SetCaret(HWND main, int64_t line, int64_t column);
    void SetSelection(HWND main, int64_t anchorLine, int64_t anchorColumn, int64_t caretLine,
                      int64_t caretColumn);
    void Caret(HWND main, int64_t* line, int64_t* column) const;

    // Exports, called on the window's thread with its view as the host would.
    void SendEvent(HWND main, UINT event, LPARAM lParam = 0);
    void OnCommand(HWND main);
    BOOL QueryStatus(HWND main, BOOL* checked);
    LRESULT PlugInProc(HWND main, UINT code, WPARAM wParam, LPARAM lParam);
    // PlugInProc posted to the window's thread, run from its message loop as the host's menu runs
    // it, and returning at once: a modal dialog that the call opens stays open while the caller
    // goes on, e.g. to open the properties of another window beside it. The future is ready when
    // the call has returned (with 0 when the window went before its turn came).
    std::shared_future<LRESULT> PostPlugInProc(HWND main, UINT code, WPARAM wParam = 0,
                                               LPARAM lParam = 0);
    UINT GetMenuTextID();
    // A string resource of the loaded plug-in; empty without a plug-in or such a string.
    std::wstring PluginText(UINT id) const;
    UINT GetStatusMessageID();
    UINT GetBitmapID();
    // The host's commands as an accelerator or a toolbar runs them (WM_COMMAND sent to the main
    // window), e.g. the watched ranges 4736..4799 and 8704..8724, or 4409, 4124, 4125.
    void RunHostCommand(HWND main, UINT commandId);
    // The same as a menu runs them: WM_COMMAND posted to the main window's queue, handled when
    // its thread's loop takes it (Pump).
    void PostHostCommand(HWND main, UINT commandId);

    // What the plug-in finds when it looks GetDpiForWindow up (dpi: the Fixed answer), and the
    // main window moving to a monitor of another DPI: WM_DPICHANGED_AFTERPARENT sent to each of
    // its child windows, as Windows sends it after the main window's own WM_DPICHANGED. The answer
    // goes back to System when the host goes away.
    void SetDpiLookupAnswer(DpiLookupAnswer answer, UINT dpi = 96);
    void SendDpiChanged(HWND main);

    // Custom bars of a main window, as docked now.
    std::vector<BarInfo> Bars(HWND main) const;
    // The user clicks a bar's close button: the host sends event 0x400000 (notice flags bit 0 =
    // openAtStartup; the button itself sends 0), then removes the container. A dialog that the
    // plug-in did not destroy on the notice is hidden and given back to the main window.
    void CloseBarByUser(HWND main, UINT barId, bool openAtStartup);

    // Settings store, addressed as HOSTMSG_READ_PROFILE / HOSTMSG_WRITE_PROFILE address it.
    void StoreWriteDword(DWORD key, const std::wstring& subkey, const std::wstring& name,
                         DWORD value);
    void StoreWriteString(DWORD key, const std::wstring& subkey, const std::wstring& name,
                          const std::wstring& value);
    void StoreWriteBinary(DWORD key, const std::wstring& subkey, const std::wstring& name,
                          const std::vector<uint8_t>& value);
    bool StoreReadDword(DWORD key, const std::wstring& subkey, const std::wstring& name,
                        DWORD* value) const;
    bool StoreReadString(DWORD key, const std::wstring& subkey, const std::wstring& name,
                         std::wstring* value) const;
    bool StoreSubkeyExists(DWORD key, const std::wstring& subkey) const;
    void StoreDeleteSubkey(DWORD key, const std::wstring& subkey);

    // Log of host messages and events since the last ClearLog.
    std::vector<LoggedMessage> Messages() const;
    std::vector<LoggedEvent> Events() const;
    void ClearLog();

    // Runs posted messages of the calling thread (and of window threads) until idle.
    void Pump();

    // Additions for the host's own tests and the program.
    // A registry root of its own for a test's store, e.g. "Software\GlyphwellDevHostTests\123-1".
    static std::wstring FreshStoreRoot();
    HWND LoaderWindow() const; // the hidden window whose view received event 0x400
    void SetVersion(UINT version);
    void SetQueryState(LRESULT state);
    // A read-only document: the deletion commands 4135 and 4186 and HOSTMSG_INSERT_TEXT from the
    // plug-in change nothing and answer 0.
    void SetDocumentRefusesEdits(bool refuses);
    // What HOSTMSG_INSERT_TEXT answers after inserting (1 unless set; a host may answer 0).
    void SetInsertTextAnswer(LRESULT answer);
    UINT FontSlot() const;
    std::wstring ConfigName() const;
    void Selection(HWND main, int64_t* anchorLine, int64_t* anchorColumn, int64_t* caretLine,
                   int64_t* caretColumn) const;
    // Uninstall as the host's menu does it: PlugInProc 0x907, and on 1 the plug-in is unloaded.
    bool UninstallPlugin(HWND main);
    // Number of PlugInProc 0x90B calls the message loops made.
    size_t PreTranslateCalls() const;
    // Renders a main window (with its bars) into a PNG file.
    bool Screenshot(HWND main, const std::wstring& pngPath, std::wstring* error = nullptr);
    // Loads a UTF-8 (or UTF-16 with BOM) file into a main window; event 0x8000.
    bool OpenFile(HWND main, const std::wstring& path, std::wstring* error = nullptr);
    // The message loop of the program; returns the exit code.
    int RunMessageLoop();

    // Fault injection: the next count messages of the kind fail (count -1: every one until
    // ClearFaults) after skip of them went through.
    void InjectFault(HostFault fault, int count = 1, int skip = 0);
    void ClearFaults();
    size_t FaultsInjected(HostFault fault) const;
    // The settings store refuses every write and deletion (ERROR_ACCESS_DENIED), whoever asks.
    void SetStoreRefusesWrites(bool refuses);

    // The document model: every call into the plug-in that edits a document is checked when it
    // returns, against the text before its first edit: only the IVS selector of one base may
    // change (devhost/EditCheck.h). Each breach is one line here, naming the window and what
    // changed; EditedCalls counts the calls that edited.
    std::vector<std::wstring> DocumentViolations() const;
    size_t EditedCalls() const;

    // Hangs the watchdog reported (HostOptions::hangTimeoutMs).
    size_t Hangs() const;

    // Runs f on the thread of the main window (at once when that is the calling thread), as a
    // person's input on that window would run: for the panel's own windows on a window thread.
    void RunOnWindowThread(HWND main, const std::function<void()>& f);

    // A host action inside a host message: when the plug-in next sends message to main (or its
    // view; main null: any main window), after skip of them went through, action runs once on
    // the thread that answers it, before the host answers. It may destroy the window
    // (DestroyMainWindow), close a bar (CloseBarByUser), open a window on a new thread
    // (CreateMainWindowOnNewThread) or send an event (SendEvent); a message whose window went
    // away meanwhile is answered 0 and logged so. ClearHostActions drops those not yet run.
    void RunInsideHostMessage(HWND main, UINT message, std::function<void()> action, int skip = 0);
    void ClearHostActions();

    // Ends the process now, with the plug-in loaded and its windows open, without event 0x800:
    // as a host that exits without unloading. A message is posted to every window of this
    // thread first; if anything pumps during the exit (DLL detach, static destruction), its
    // handler writes "devhost: a message was dispatched during process exit" to stderr and the
    // exit code becomes 5 instead of exitCode.
    [[noreturn]] void ExitWithoutUnload(UINT exitCode);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A modal window that appeared (message box or dialog), as the answerer saw it.
struct SeenModal {
    std::wstring caption;
    std::wstring text; // a message box's text
    UINT icon = 0;     // MB_ICONERROR, MB_ICONWARNING, ... as recognised from the box
    std::vector<std::wstring> buttons;
    bool answered = false; // a rule matched
};

// Answers message boxes and modal dialogs by what they show, from a thread of its own, so that no
// test hangs. A box that no rule matches is closed (IDCANCEL, or the only button) and recorded
// with answered = false.
class ModalAnswerer {
public:
    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // When a modal whose caption equals caption and whose text contains textPart appears, press the
    // button with this id (IDYES, IDNO, IDOK, ...). An empty textPart matches any text.
    void Answer(const std::wstring& caption, const std::wstring& textPart, int buttonId);
    // A custom action for dialogs: called with the dialog window on the answerer's thread.
    void Handle(const std::wstring& caption, std::function<void(HWND dialog)> action);
    std::vector<SeenModal> Seen() const;
    // Forgets the modals seen so far, for a long run that reads none of them; counts for
    // WaitForSeen start again from none.
    void ClearSeen();
    // Waits until count modals were seen or the time runs out; false on time-out.
    bool WaitForSeen(size_t count, DWORD timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A file that misbehaves between two loads: Vanish renames it aside, Lock holds it open sharing
// nothing, so that opening it fails with a sharing violation. The destructor puts it back.
class FileFault {
public:
    enum class Kind { Vanish, Lock };
    FileFault(const std::wstring& path, Kind kind);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;
    bool Active() const { return m_active; }

private:
    std::wstring m_path;
    std::wstring m_aside;
    HANDLE m_lock = INVALID_HANDLE_VALUE;
    bool m_active = false;
};

} // namespace devhost
