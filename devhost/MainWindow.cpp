// The "EmEditorMainFrame3" window: menu, view, bars, and the entry of every host message.
#include "devhost/HostCore.h"
#include "devhost/ProcedureWall.h"

#include "devhost/FileText.h"
#include "devhost/FontBlock.h"
#include "devhost/Screenshot.h"
#include "devhost/TextView.h"

#include <commctrl.h>
#include <commdlg.h>

#include <exception>
#include <functional>
#include <memory>

namespace devhost {
namespace {

// Identifies the toolbar refresh timer, so that WM_TIMER can tell it from other timers.
constexpr UINT_PTR kToolbarTimer = 1;

// Each main window's view callbacks live as long as the window.
struct MainWindowExtra {
    TextViewCallbacks callbacks;
};

// Gives null before WM_NCCREATE has stored the state and again after WM_NCDESTROY has cleared it.
// MainProcedure must expect both, as Windows sends WM_GETMINMAXINFO before WM_NCCREATE.
MainWindowState* StateOfWindow(HWND main) {
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(main, GWLP_USERDATA));
}

// Builds the menu of host commands. Items with a kCmd identifier or a plain number have no case in
// HandleMenu and so go on to RunCommand; the last three are handled by HandleMenu. Submenus
// attached with MF_POPUP belong to this menu and are destroyed along with it.
HMENU HostCommandsMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kCmdFocusView, L"Focus the text view (4409)");
    AppendMenuW(menu, MF_STRING, kCmdPreviousWindow, L"Previous window (4124)\tCtrl+Shift+Tab");
    AppendMenuW(menu, MF_STRING, kCmdNextWindow, L"Next window (4125)\tCtrl+Tab");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    HMENU configs = CreatePopupMenu();
    const wchar_t* names[] = {L"Text", L"Japanese", L"HTML", L"Program"};
    for (UINT i = 0; i < std::size(names); ++i) {
        AppendMenuW(
            configs, MF_STRING, kCmdConfigFirst + i,
            (std::wstring(names[i]) + L" (" + std::to_wstring(kCmdConfigFirst + i) + L")").c_str());
    }
    AppendMenuW(configs, MF_STRING, kCmdConfigLast, L"Config 63 (4799)");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(configs), L"Configuration");
    HMENU slots = CreatePopupMenu();
    // The range includes both ends, hence "<=": the number of entries is last minus first plus
    // one.
    for (UINT slot = 0; slot <= kCmdFontSlotLast - kCmdFontSlotFirst; ++slot) {
        AppendMenuW(slots, MF_STRING, kCmdFontSlotFirst + slot,
                    (L"Font entry " + std::to_wstring(slot) + L" (" +
                     std::to_wstring(kCmdFontSlotFirst + slot) + L")")
                        .c_str());
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(slots), L"Font entry");
    AppendMenuW(menu, MF_STRING, 4800, L"Unwatched command 4800");
    AppendMenuW(menu, MF_STRING, 8725, L"Unwatched command 8725");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuChooseFont, L"Display font...\tCtrl+F12");
    AppendMenuW(menu, MF_STRING, kMenuSendConfigEvent, L"Send configuration event (0x100)");
    AppendMenuW(menu, MF_STRING, kMenuSendFontEvent, L"Send font event (0x40000)");
    return menu;
}

// Lets the user pick the font for the current font slot, stores it and then tells the open main
// windows. A failed read or a cancelled dialog returns early and leaves the stored block as it
// was.
void ChooseDisplayFont(MainWindowState& state) {
    HostCore& core = *state.core;
    std::vector<uint8_t> block;
    if (!core.ReadFontBlock(&block)) {
        return;
    }
    LOGFONTW font = DisplayFontOf(block, core.FontSlot());
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = state.main;
    choose.lpLogFont = &font;
    // CF_INITTOLOGFONTSTRUCT makes font both input and output: the dialog opens on the current
    // font and overwrites it with the choice.
    choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontW(&choose)) {
        return;
    }
    SetDisplayFont(&block, core.FontSlot(), font);
    // Stored before any window is notified, so that code reading the block in response to the
    // event finds the new font.
    core.WriteFontBlock(block);
    for (HWND main : core.MainWindows()) {
        core.RunOn(main, [&core, main] {
            // Looks the state up again inside the call, because the window may have closed by the
            // time this runs. The view gets its new font before the event goes out, so a receiver
            // that looks at the view sees the change.
            if (MainWindowState* other = core.StateOf(main)) {
                core.ApplyViewFont(*other);
                core.SendEvent(other->view, kEventFontChanged);
            }
        });
    }
}

// Returns the chosen path, or an empty string when the dialog is cancelled or fails; callers treat
// empty as nothing to do. The filter is a list of null-separated pairs that needs a double null at
// its end: the literal's last \0 and its implicit terminator provide it.
std::wstring AskPath(HWND owner, bool save,
                     const wchar_t* filter = L"Text files (*.txt)\0*.txt\0All files\0*.*\0") {
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    dialog.lpstrDefExt = L"txt";
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    return chosen ? std::wstring(path) : std::wstring();
}

// Brings the plug-in items up to date just before a menu opens. It is given the whole menu bar,
// and MF_BYCOMMAND finds an item in the submenus too, so it does not matter which popup is
// opening. Load and Unload are never enabled together.
void UpdatePluginMenu(MainWindowState& state, HMENU menu) {
    HostCore& core = *state.core;
    // The shared pointer is held to the end of the function, so the module object stays alive
    // while its menu text is loaded.
    const std::shared_ptr<PluginModule> plugin = core.Plugin();
    if (plugin == nullptr) {
        ModifyMenuW(menu, kMenuPluginCommand, MF_BYCOMMAND | MF_STRING | MF_GRAYED,
                    kMenuPluginCommand, L"(no plug-in loaded)");
        EnableMenuItem(menu, kMenuPluginProperties, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, kMenuPluginUninstall, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, kMenuPluginLoad, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(menu, kMenuPluginUnload, MF_BYCOMMAND | MF_GRAYED);
        return;
    }
    EnableMenuItem(menu, kMenuPluginLoad, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, kMenuPluginUnload, MF_BYCOMMAND | MF_ENABLED);
    std::wstring text = plugin->LoadText(plugin->Exports().getMenuTextId());
    if (text.empty()) {
        text = L"Plug-in command";
    }
    BOOL checked = FALSE;
    const BOOL enabled = core.QueryStatus(state.view, &checked);
    // ModifyMenuW replaces the item's state as well as its text, so the enabled and checked flags
    // have to be given again. A check mark is shown only while the command is enabled.
    ModifyMenuW(menu, kMenuPluginCommand,
                MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) |
                    (enabled && checked ? MF_CHECKED : MF_UNCHECKED),
                kMenuPluginCommand, text.c_str());
    EnableMenuItem(menu, kMenuPluginProperties, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(menu, kMenuPluginUninstall, MF_BYCOMMAND | MF_ENABLED);
}

void ShowError(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), L"Glyphwell development host", MB_ICONERROR | MB_OK);
}

// Runs one of the host's own menu items. True means the identifier was recognised, even if the
// user cancelled or the action failed; false lets the WM_COMMAND handler pass it to RunCommand.
bool HandleMenu(MainWindowState& state, UINT id) {
    HostCore& core = *state.core;
    switch (id) {
    case kMenuNewWindow:
        core.CreateMainWindow();
        return true;
    case kMenuOpenFile: {
        const std::wstring path = AskPath(state.main, false);
        std::wstring error;
        if (!path.empty() && !OpenFileInto(core, state, path, &error)) {
            ShowError(state.main, error);
        }
        return true;
    }
    case kMenuSaveAs: {
        const std::wstring path = AskPath(state.main, true);
        std::wstring error;
        if (!path.empty() && !WriteUtf8File(path, ViewDocument(state.view), &error)) {
            ShowError(state.main, error);
        }
        return true;
    }
    case kMenuCloseWindow:
        core.CloseMainWindow(state);
        return true;
    case kMenuExit:
        // The window that received this command is among those destroyed, and its state may be
        // freed on the way. The loop therefore works through core, and nothing touches state
        // afterwards.
        for (HWND main : core.MainWindows()) {
            core.DestroyMainWindow(main);
        }
        return true;
    case kMenuPluginCommand:
        core.OnCommand(state.view);
        // Refreshes the button at once instead of leaving it to the next 300 ms timer tick.
        core.UpdateToolbar(state);
        return true;
    case kMenuPluginProperties:
        core.PlugInProc(state.view, kProcShowProperties, 0, 0);
        return true;
    case kMenuPluginUninstall:
        core.UninstallFromMenu(state);
        return true;
    case kMenuPluginLoad: {
        const std::wstring path =
            AskPath(state.main, false, L"Plug-ins (*.dll)\0*.dll\0All files\0*.*\0");
        std::wstring error;
        if (!path.empty() && !core.LoadPluginIntoOpenWindows(path, &error)) {
            ShowError(state.main, error);
        }
        return true;
    }
    case kMenuPluginUnload:
        // Posted rather than called, so this handler does not wait: the unload runs on the loader
        // window's thread when it takes the message from its queue.
        PostMessageW(core.LoaderWindow(), kMsgUnloadPlugin, 0, 0);
        return true;
    case kMenuChooseFont:
        ChooseDisplayFont(state);
        return true;
    case kMenuSendConfigEvent:
        core.SendEvent(state.view, kEventConfigChanged);
        return true;
    case kMenuSendFontEvent:
        core.SendEvent(state.view, kEventFontChanged);
        return true;
    case kMenuScreenshot: {
        const std::wstring path = AskPath(state.main, true);
        std::wstring error;
        if (!path.empty() && !SaveWindowPng(state.main, path, &error)) {
            ShowError(state.main, error);
        }
        return true;
    }
    default:
        return false;
    }
}

// Window procedure of the main windows. It ties the state to the window, sends host messages to
// the core, and handles the rest in the switch. Cases that break, and messages without a case, end
// in DefWindowProcW.
LRESULT MainProcedure(HWND main, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindowState* state = StateOfWindow(main);
    if (message == WM_NCCREATE) {
        // The creator passes the state as the creation parameter. It is attached here, before
        // WM_CREATE needs it, and the message then continues to DefWindowProcW, whose result lets
        // creation go on.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        state = static_cast<MainWindowState*>(create->lpCreateParams);
        state->main = main;
        SetWindowLongPtrW(main, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    if (state == nullptr) {
        return DefWindowProcW(main, message, wParam, lParam);
    }
    HostCore& core = *state->core;
    // Host messages are taken out before the switch, with the main window as the target. The
    // view's hostMessage callback below reaches the same handler with its own target.
    if (message >= kHostMessageFirst && message <= kHostMessageLast) {
        return core.HandleHostMessage(*state, message, wParam, lParam, main);
    }
    switch (message) {
    case WM_CREATE: {
        // Allocated on the heap because the view is given the address of callbacks and uses it
        // after this message returns. The window property holds the pointer until WM_NCDESTROY
        // deletes it.
        auto* extra = new MainWindowExtra;
        extra->callbacks.changed = [&core](HWND view, UINT events) {
            core.OnViewChanged(view, events);
        };
        extra->callbacks.command = [&core, state](HWND, UINT command) {
            // As the host runs a command: through its own command message, which hooks see.
            SendMessageW(state->main, WM_COMMAND, command, 0);
        };
        extra->callbacks.redraw = [&core](HWND target, BOOL enable) {
            // Puts redraw switching into the message log, so that it can be checked in sequence
            // with the host messages.
            LoggedMessage entry;
            entry.target = target;
            entry.message = WM_SETREDRAW;
            entry.wParam = static_cast<WPARAM>(enable);
            entry.detail = enable ? L"redraw on" : L"redraw off";
            core.Log(entry);
        };
        extra->callbacks.hostMessage = [&core, state](HWND target, UINT hostMessage, WPARAM w,
                                                      LPARAM l) {
            return core.HandleHostMessage(*state, hostMessage, w, l, target);
        };
        SetPropW(main, L"GlyphwellDevHostExtra", extra);
        state->view = CreateTextView(main, core.Instance(), &extra->callbacks);
        // The loader window gets no status bar, toolbar or refresh timer, which is why later code
        // checks the toolbar for null.
        if (!state->loader) {
            state->status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                            0, 0, main, nullptr, core.Instance(), nullptr);
            state->toolbar = CreateHostToolbar(main, core.Instance());
            // The button's check mark follows the plug-in's state, as a host refreshes it when
            // idle.
            SetTimer(main, kToolbarTimer, 300, nullptr);
        }
        // Returning -1 from WM_CREATE makes CreateWindowExW destroy the window and return null, so
        // a main window never remains without a view.
        return state->view != nullptr ? 0 : -1;
    }
    case WM_SIZE:
        core.LayoutMainWindow(*state);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (core.HandleSplitterMouse(*state, message, lParam)) {
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // -1 stands for no bar being dragged. Resetting it here also ends a drag when another
        // window takes the mouse capture and no button release arrives.
        state->dragBar = -1;
        return 0;
    case WM_SETFOCUS:
        // Keyboard focus belongs in the view; the check covers the time before it has been
        // created.
        if (state->view != nullptr) {
            SetFocus(state->view);
        }
        return 0;
    case WM_INITMENUPOPUP:
        UpdatePluginMenu(*state, GetMenu(main));
        return 0;
    case WM_TIMER:
        if (wParam == kToolbarTimer) {
            core.UpdateToolbar(*state);
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
            auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            if (tip->hdr.idFrom == kMenuPluginCommand) {
                // The tooltip reads the text through this pointer after the handler has returned,
                // so it must point to the string kept in the state and not to a local one.
                tip->lpszText = const_cast<wchar_t*>(state->toolbarText.c_str());
            }
        }
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // A control's notification carries its window handle in lParam, while menus and
        // accelerators pass 0. A toolbar click also carries a handle, but not the view's, so it
        // still reaches HandleMenu.
        if (lParam != 0 && reinterpret_cast<HWND>(lParam) == state->view) {
            return 0; // notifications of the view
        }
        if (HandleMenu(*state, id)) {
            return 0;
        }
        // The high word is 0 for a menu and 1 for an accelerator. Other values, or a control
        // handle, mean a notification whose identifier must not be run as a host command.
        if (lParam == 0 && HIWORD(wParam) <= 1) {
            core.RunCommand(*state, id);
        }
        return 0;
    }
    case kMsgRunOnThread:
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        core.CheckEditsOutsidePluginCalls();
        return 0;
    case kMsgRunPosted: {
        // Unlike the case above, the message carries ownership of the call. The pointer frees the
        // record after the result has been handed to whoever waits on the future.
        const std::unique_ptr<PostedCall> call(reinterpret_cast<PostedCall*>(lParam));
        call->done.set_value(call->run());
        core.CheckEditsOutsidePluginCalls();
        return 0;
    }
    case kMsgBarDocked:
        core.OnBarDocked(*state, static_cast<UINT>(wParam));
        return 0;
    case kMsgBarClosedNotice:
        core.SendBarEvent(state->view, kEventBarClosed, static_cast<UINT>(wParam), 0);
        return 0;
    case kMsgUnloadPlugin:
        core.UnloadPlugin();
        return 0;
    case kMsgExitProbe:
        // Does nothing in normal running. If the process is already exiting, the message has shown
        // that dispatching still goes on, so it writes a line directly to standard error and ends
        // the process with its own exit code.
        if (ProcessIsExiting()) {
            static constexpr char line[] =
                "devhost: a message was dispatched during process exit\n";
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, sizeof line - 1, &written, nullptr);
            TerminateProcess(GetCurrentProcess(), kExitCodeDispatchedDuringExit);
        }
        return 0;
    case WM_CLOSE:
        // DefWindowProcW would destroy the window at once; returning 0 instead leaves that to
        // CloseMainWindow.
        core.CloseMainWindow(*state);
        return 0;
    case WM_DESTROY: {
        // Calls posted here that never ran: their futures answer 0, their records go.
        MSG posted;
        // Windows discards messages still queued for a destroyed window without telling anyone,
        // which would leak the records and leave their futures without a result.
        while (PeekMessageW(&posted, main, kMsgRunPosted, kMsgRunPosted, PM_REMOVE) != FALSE) {
            const std::unique_ptr<PostedCall> call(reinterpret_cast<PostedCall*>(posted.lParam));
            call->done.set_value(0);
        }
        // Child windows still exist during the parent's WM_DESTROY, so the toolbar and the view
        // can still be asked for what they hold.
        if (state->toolbar != nullptr) {
            DestroyToolbarImages(state->toolbar);
        }
        if (state->view != nullptr) {
            if (auto font = reinterpret_cast<HFONT>(SendMessageW(state->view, WM_GETFONT, 0, 0))) {
                // The view lets go of the font before it is deleted, so it cannot paint with a
                // dead handle during the rest of the teardown.
                SendMessageW(state->view, WM_SETFONT, 0, FALSE);
                DeleteObject(font);
            }
        }
        return 0;
    }
    case WM_NCDESTROY: {
        // The child windows are gone by this message, so the view can no longer call the callbacks
        // being deleted.
        delete static_cast<MainWindowExtra*>(RemovePropW(main, L"GlyphwellDevHostExtra"));
        // Clearing the pointer before the state is freed sends later messages to DefWindowProcW.
        // After OnMainWindowDestroyed only the message parameters are used.
        SetWindowLongPtrW(main, GWLP_USERDATA, 0);
        state->main = nullptr;
        core.OnMainWindowDestroyed(*state); // frees state
        return DefWindowProcW(main, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcW(main, message, wParam, lParam);
}

} // namespace

bool RegisterHostWindowClasses(HINSTANCE instance) {
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = ProcedureWall<MainProcedure>;
    main.hInstance = instance;
    main.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main.lpszClassName = kMainWindowClass;
    // A class that already exists counts as success, so registering again in the same process
    // works. The view and bar classes are tried only if this step succeeded.
    const bool registered =
        RegisterClassExW(&main) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered && RegisterTextViewClass(instance) && RegisterBarClass(instance);
}

// Builds the menu bar for a main window. Text after \t is only displayed; it does not create the
// shortcut.
HMENU CreateMainMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kMenuNewWindow, L"&New window\tCtrl+N");
    AppendMenuW(file, MF_STRING, kMenuOpenFile, L"&Open...\tCtrl+O");
    AppendMenuW(file, MF_STRING, kMenuSaveAs, L"Save &as...");
    AppendMenuW(file, MF_STRING, kMenuScreenshot, L"Save a &screenshot...");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kMenuCloseWindow, L"&Close window");
    AppendMenuW(file, MF_STRING, kMenuExit, L"E&xit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    HMENU plugin = CreatePopupMenu();
    // A placeholder: UpdatePluginMenu finds this item by its identifier and sets its text and
    // state whenever a menu opens.
    AppendMenuW(plugin, MF_STRING, kMenuPluginCommand, L"(no plug-in loaded)");
    AppendMenuW(plugin, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(plugin, MF_STRING, kMenuPluginProperties, L"&Properties... (0x901)");
    AppendMenuW(plugin, MF_STRING, kMenuPluginUninstall, L"&Uninstall... (0x907)");
    AppendMenuW(plugin, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(plugin, MF_STRING, kMenuPluginLoad, L"&Load a plug-in...");
    AppendMenuW(plugin, MF_STRING, kMenuPluginUnload, L"Unl&oad the plug-in");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugin), L"&Plug-in");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(HostCommandsMenu()), L"&Host");
    return bar;
}

} // namespace devhost
