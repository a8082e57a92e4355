// Custom bars: a container window docked at one side of a main window, with a caption, a close
// button and the plug-in's dialog inside; the host's answers to the open and close messages; the
// host's layout of view and bars.
#include "devhost/HostCore.h"
#include "devhost/ProcedureWall.h"

#include <commctrl.h>

#include <exception>

namespace devhost {
namespace {

constexpr wchar_t kBarClass[] = L"GlyphwellDevHostBar";
constexpr int kCloseButtonId = 1;
constexpr int kCaptionHeight = 22;
// The width of a left or right bar and the height of a top or bottom one until the user drags its
// splitter.
constexpr int kSideBarWidth = 260;
constexpr int kEdgeBarHeight = 190;
constexpr int kSplitter = 5;
constexpr UINT_PTR kDialogSubclassId = 0x6C79;

// What a container needs to find its bar again. It hangs on the window's GWLP_USERDATA from
// WM_NCCREATE to WM_NCDESTROY; state is borrowed and must outlive the container.
struct ContainerData {
    MainWindowState* state;
    UINT barId;
};

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it, so a
// caller outside that span must check.
ContainerData* DataOf(HWND container) {
    return reinterpret_cast<ContainerData*>(GetWindowLongPtrW(container, GWLP_USERDATA));
}

// The plug-in's dialog: the child of the container that is not the close button.
HWND ContentOf(HWND container) {
    // Null while the container holds no dialog yet, as during its own creation: the dialog is
    // moved in only afterwards.
    for (HWND child = GetWindow(container, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) != kCloseButtonId) {
            return child;
        }
    }
    return nullptr;
}

void PaintCaption(HWND container) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(container, &paint);
    RECT client;
    GetClientRect(container, &client);
    RECT caption{0, 0, client.right, kCaptionHeight};
    FillRect(dc, &caption, GetSysColorBrush(COLOR_BTNFACE));
    wchar_t title[256] = {};
    GetWindowTextW(container, title, 256);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The text stops one caption height short of the right edge, which leaves a square for the
    // close button; a longer title ends in an ellipsis.
    RECT text{6, 0, client.right - kCaptionHeight, kCaptionHeight};
    DrawTextW(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    // The device context must not keep a borrowed font selected when EndPaint gives it back.
    SelectObject(dc, old);
    RECT line{0, kCaptionHeight - 1, client.right, kCaptionHeight};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    EndPaint(container, &paint);
}

LRESULT BarProcedure(HWND container, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(container, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // DefWindowProcW has to see this message: it stores the window text that PaintCaption
        // reads later, and its result lets the creation go on.
        break;
    }
    case WM_CREATE: {
        // The position and size are placeholders; the WM_SIZE that follows creation puts the
        // button in its corner through PlaceBarContent.
        HWND close = CreateWindowExW(0, L"BUTTON", L"\u00D7", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                     0, 0, 10, 10, container,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseButtonId)),
                                     GetModuleHandleW(nullptr), nullptr);
        SendMessageW(close, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
        return 0;
    }
    case WM_SIZE:
        PlaceBarContent(container);
        return 0;
    case WM_PAINT:
        PaintCaption(container);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCloseButtonId && HIWORD(wParam) == BN_CLICKED) {
            if (ContainerData* data = DataOf(container)) {
                // This destroys the container, and with it data, while its own message is still
                // being handled. Nothing after the call may use data or the window.
                data->state->core->CloseBarByUser(*data->state, data->barId, false);
            }
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // The last message a window gets, so no later one can need the data; the cleared pointer
        // makes DataOf return null from here on.
        delete DataOf(container);
        SetWindowLongPtrW(container, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(container, message, wParam, lParam);
}

// Sits in front of the plug-in's dialog procedure and takes out the accelerator request for the
// host to answer; everything else goes through unchanged. The reference value is the HostCore
// given to SubclassBarDialog, which must live as long as the subclass does.
LRESULT CALLBACK DialogSubclass(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR reference) {
    if (message == kMsgGetAccelerators) {
        try {
            return reinterpret_cast<HostCore*>(reference)->HandleDialogHostMessage(dialog, message,
                                                                                   wParam, lParam);
        } catch (const std::exception&) {
            // A C++ exception must not travel through the system's window procedure call, so a
            // failed answer becomes 0.
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        // A subclass has to be removed before its window is gone; this covers a dialog destroyed
        // while it is still docked.
        RemoveWindowSubclass(dialog, DialogSubclass, kDialogSubclassId);
    }
    return DefSubclassProc(dialog, message, wParam, lParam);
}

} // namespace

bool RegisterBarClass(HINSTANCE instance) {
    WNDCLASSEXW bar{};
    bar.cbSize = sizeof bar;
    bar.lpfnWndProc = ProcedureWall<BarProcedure>;
    bar.hInstance = instance;
    bar.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    bar.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    bar.lpszClassName = kBarClass;
    // A second registration in the same process counts as success.
    return RegisterClassExW(&bar) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateBarContainer(HWND main, MainWindowState* state, UINT barId, const std::wstring& title) {
    auto* data = new ContainerData{state, barId};
    HWND container = CreateWindowExW(
        0, kBarClass, title.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, 0, 0,
        kSideBarWidth, kEdgeBarHeight, main, nullptr, GetModuleHandleW(nullptr), data);
    if (container == nullptr) {
        delete data;
    }
    return container;
}

// Puts the close button in the caption and gives the dialog the rest. With a client width of 258
// the button is 18 by 18 at x = 238, which leaves 2 pixels on its right. Either child may be
// absent, since WM_SIZE also comes before a dialog is docked.
void PlaceBarContent(HWND container) {
    RECT client;
    GetClientRect(container, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (HWND close = GetDlgItem(container, kCloseButtonId)) {
        SetWindowPos(close, nullptr, width - kCaptionHeight + 2, 2, kCaptionHeight - 4,
                     kCaptionHeight - 4, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (HWND content = ContentOf(container)) {
        SetWindowPos(content, nullptr, 0, kCaptionHeight, width,
                     height > kCaptionHeight ? height - kCaptionHeight : 0,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SubclassBarDialog(HWND dialog, HostCore* core) {
    // The procedure and the id together name the subclass, so docking the same dialog again only
    // replaces the reference value instead of stacking a second one.
    SetWindowSubclass(dialog, DialogSubclass, kDialogSubclassId, reinterpret_cast<DWORD_PTR>(core));
}

void UnsubclassBarDialog(HWND dialog) {
    RemoveWindowSubclass(dialog, DialogSubclass, kDialogSubclassId);
}

// Docks the plug-in's dialog and returns the new bar's id, or 0 for a refusal. Each check comes
// before the first change, so a refused dialog keeps its style and parent. On success the
// container handle is also written back into the plug-in's record.
LRESULT HostCore::AnswerOpenBar(MainWindowState& state, CustomBarOpenInfo* info,
                                LoggedMessage& entry) {
    // The size is checked before any other field is read, because a record of another size may
    // have another layout.
    if (info == nullptr || info->size != sizeof(CustomBarOpenInfo)) {
        entry.recordValid = false;
        entry.detail = L"open record size=" +
                       (info == nullptr ? std::wstring(L"(null)") : std::to_wstring(info->size)) +
                       L" rejected";
        return 0;
    }
    // Noted in the log as an invalid record, but the bar is docked all the same.
    if (info->zero != 0 || info->container != nullptr) {
        entry.recordValid = false;
    }
    const std::wstring title = info->title != nullptr ? info->title : L"";
    entry.detail = L"open side=" + std::to_wstring(info->side) + L" title=" + title;
    if (info->side > 3 || !IsWindow(info->dialog) || state.loader) {
        // Only a bad side makes the record invalid here; a dead dialog or a loader state refuses
        // the bar without blaming the record.
        entry.recordValid = entry.recordValid && info->side <= 3;
        entry.detail += L" refused";
        return 0;
    }
    const UINT id = m_nextBarId++;
    HWND container = CreateBarContainer(state.main, &state, id, title);
    if (container == nullptr) {
        entry.detail += L" refused (no container)";
        return 0;
    }
    const LONG_PTR style = GetWindowLongPtrW(info->dialog, GWL_STYLE);
    if ((style & WS_CHILD) == 0) {
        entry.detail += L" (dialog made a child window)";
        // SetParent does not change these style bits itself, so a popup dialog must become a child
        // window before it is moved into the container.
        SetWindowLongPtrW(info->dialog, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
    }
    SetParent(info->dialog, container);
    if (m_options.answerAccelerators) {
        SubclassBarDialog(info->dialog, this);
    }
    info->container = container;
    state.bars.push_back(
        BarState{id, container, info->dialog, title, static_cast<int>(info->side)});
    LayoutMainWindow(state);
    // Posted, not sent, so that the main window does not handle it inside this call, before the
    // plug-in has received the id.
    PostMessageW(state.main, kMsgBarDocked, id, 0);
    entry.detail += L" id=" + std::to_wstring(id);
    return static_cast<LRESULT>(id);
}

// Returns 1 when the id was open and 0 when not. For a known id it writes the log entry itself and
// sets *logged; for an unknown one both are left to the caller.
LRESULT HostCore::AnswerCloseBar(MainWindowState& state, UINT barId, LoggedMessage& entry,
                                 bool* logged) {
    entry.detail = L"close id=" + std::to_wstring(barId);
    const bool known = std::any_of(state.bars.begin(), state.bars.end(),
                                   [barId](const BarState& bar) { return bar.id == barId; });
    if (!known) {
        entry.detail += L" unknown";
        return 0;
    }
    // Logged before the notice goes out, so the log keeps cause before effect.
    entry.result = 1;
    Log(entry);
    *logged = true;
    RemoveBar(state, barId, false, 0);
    if (m_options.noticeOnCloseMessage) {
        // Posted, not sent: the plug-in may be closing bars of several threads' windows while it
        // holds its own lock, and a notice sent back into it from another thread would wait on
        // that lock. By the time it arrives the id is stale, as a moved bar's old id is.
        PostMessageW(state.main, kMsgBarClosedNotice, barId, 0);
    }
    return 1;
}

// Takes a bar out of the list, tells the plug-in if asked, rescues its dialog and destroys the
// container. An id that is not in the list is ignored, so a repeated close does nothing.
void HostCore::RemoveBar(MainWindowState& state, UINT barId, bool sendNotice, uint8_t flags) {
    const auto it = std::find_if(state.bars.begin(), state.bars.end(),
                                 [barId](const BarState& bar) { return bar.id == barId; });
    if (it == state.bars.end()) {
        return;
    }
    // A copy, because the erase below ends the life of the list's element while its windows are
    // still needed.
    const BarState bar = *it;
    // Erased before the notice goes out: if the plug-in answers it by closing the same id,
    // AnswerCloseBar finds the id unknown and does not remove the bar twice.
    state.bars.erase(it);
    if (sendNotice) {
        SendBarEvent(state.view, kEventBarClosed, barId, flags);
    }
    // The dialog belongs to the plug-in: a dialog it kept (or moved into another bar) survives.
    if (IsWindow(bar.dialog) && GetParent(bar.dialog) == bar.container) {
        // Destroying a window destroys its children too, so the dialog is hidden and moved to the
        // main window before the container goes.
        ShowWindow(bar.dialog, SW_HIDE);
        SetParent(bar.dialog, state.main);
        UnsubclassBarDialog(bar.dialog);
    }
    DestroyWindow(bar.container);
    LayoutMainWindow(state);
}

void HostCore::CloseBarByUser(MainWindowState& state, UINT barId, bool openAtStartup) {
    RemoveBar(state, barId, true, openAtStartup ? kNoticeOpenAtStartup : 0);
}

void HostCore::OnBarDocked(MainWindowState& state, UINT barId) {
    const bool open = std::any_of(state.bars.begin(), state.bars.end(),
                                  [barId](const BarState& bar) { return bar.id == barId; });
    // The bar may have been closed between the posting of the message and its arrival; then there
    // is nothing to announce.
    if (open) {
        SendBarEvent(state.view, kEventBarNotice, barId, 0);
    }
}

// Cuts the bars off the client area in list order, so an earlier bar takes the full edge and a
// later one only what is left. In an area of 1000 by 700, a left bar gets x 0 to 260 and its
// splitter 260 to 265; a bottom bar after it gets y 510 to 700 with its splitter from 505, both
// from x 265 on. The view is left with x 265 to 1000 and y 0 to 505.
std::vector<BarPlace> HostCore::PlanBars(MainWindowState& state, RECT* viewArea) const {
    RECT area;
    GetClientRect(state.main, &area);
    if (state.status != nullptr) {
        RECT status;
        GetWindowRect(state.status, &status);
        area.bottom = std::max(area.top, area.bottom - (status.bottom - status.top));
    }
    if (state.toolbar != nullptr && IsWindowVisible(state.toolbar)) {
        RECT toolbar;
        GetWindowRect(state.toolbar, &toolbar);
        area.top = std::min(area.bottom, area.top + (toolbar.bottom - toolbar.top));
    }
    std::vector<BarPlace> plan;
    for (size_t i = 0; i < state.bars.size(); ++i) {
        const BarState& bar = state.bars[i];
        const bool vertical = bar.side == 1 || bar.side == 3;
        // vertical means that the bar is sized by its height, at the top or bottom. A size of 0
        // stands for a bar never dragged.
        const int size = bar.size > 0 ? bar.size : (vertical ? kEdgeBarHeight : kSideBarWidth);
        RECT place = area;
        RECT splitter = area;
        switch (bar.side) {
        case 0:
            // Each edge is clamped to the remaining area, so a lack of room gives empty
            // rectangles, never inverted ones: a left bar of 260 in an area 200 wide takes all
            // 200, and its splitter has no width.
            place.right = std::min<LONG>(area.left + size, area.right);
            splitter.left = place.right;
            splitter.right = std::min<LONG>(place.right + kSplitter, area.right);
            area.left = splitter.right;
            break;
        case 1:
            place.bottom = std::min<LONG>(area.top + size, area.bottom);
            splitter.top = place.bottom;
            splitter.bottom = std::min<LONG>(place.bottom + kSplitter, area.bottom);
            area.top = splitter.bottom;
            break;
        case 3:
            place.top = std::max<LONG>(area.bottom - size, area.top);
            splitter.bottom = place.top;
            splitter.top = std::max<LONG>(place.top - kSplitter, area.top);
            area.bottom = splitter.top;
            break;
        default:
            place.left = std::max<LONG>(area.right - size, area.left);
            splitter.right = place.left;
            splitter.left = std::max<LONG>(place.left - kSplitter, area.left);
            area.right = splitter.left;
            break;
        }
        plan.push_back(BarPlace{i, place, splitter});
    }
    *viewArea = area;
    return plan;
}

void HostCore::LayoutMainWindow(MainWindowState& state) {
    // The status bar and toolbar resize themselves first, because PlanBars subtracts their current
    // heights.
    if (state.status != nullptr) {
        SendMessageW(state.status, WM_SIZE, 0, 0);
    }
    if (state.toolbar != nullptr) {
        SendMessageW(state.toolbar, TB_AUTOSIZE, 0, 0);
    }
    RECT area;
    for (const BarPlace& bar : PlanBars(state, &area)) {
        const RECT& place = bar.place;
        SetWindowPos(state.bars[bar.index].container, nullptr, place.left, place.top,
                     place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Called directly as well, because a container whose size does not change gets no WM_SIZE,
        // and a dialog just docked in it would stay unplaced.
        PlaceBarContent(state.bars[bar.index].container);
    }
    if (state.view != nullptr) {
        SetWindowPos(state.view, nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The splitters are bare strips of the main window, so it has to repaint where they were and
    // where they are now.
    InvalidateRect(state.main, nullptr, TRUE);
}

// Returns true when the message belonged to a splitter, so the caller knows that it is used up.
bool HostCore::HandleSplitterMouse(MainWindowState& state, UINT message, LPARAM lParam) {
    // The halves are signed: while the mouse is captured, a pointer left of the window gives x =
    // -10, which an unsigned reading would turn into 65526.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    RECT area;
    const std::vector<BarPlace> plan = PlanBars(state, &area);
    const auto under = [&]() -> const BarPlace* {
        for (const BarPlace& bar : plan) {
            if (PtInRect(&bar.splitter, point)) {
                return &bar;
            }
        }
        return nullptr;
    };
    const auto cursorFor = [&state](size_t index) {
        const int side = state.bars[index].side;
        return LoadCursorW(nullptr, side == 1 || side == 3 ? IDC_SIZENS : IDC_SIZEWE);
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        if (const BarPlace* bar = under()) {
            state.dragBar = static_cast<int>(bar->index);
            state.dragStart = point;
            const RECT& place = bar->place;
            const int side = state.bars[bar->index].side;
            // Taken from the plan and not from the stored size, which may be 0 or larger than the
            // room allowed; the drag then starts from what is on the screen.
            state.dragStartSize =
                side == 1 || side == 3 ? place.bottom - place.top : place.right - place.left;
            SetCapture(state.main);
            return true;
        }
        return false;
    case WM_MOUSEMOVE: {
        // Without a drag, or when the dragged index is past the end because bars were closed, the
        // move only sets the cursor over a splitter.
        if (state.dragBar < 0 || static_cast<size_t>(state.dragBar) >= state.bars.size()) {
            if (const BarPlace* bar = under()) {
                SetCursor(cursorFor(bar->index));
                return true;
            }
            return false;
        }
        BarState& bar = state.bars[static_cast<size_t>(state.dragBar)];
        const int dx = point.x - state.dragStart.x;
        const int dy = point.y - state.dragStart.y;
        // Right and bottom bars grow against the axis: for a right bar of 260, a pointer moving
        // from x = 700 to 660 gives dx = -40 and a size of 300.
        const int delta = bar.side == 0 ? dx : bar.side == 2 ? -dx : bar.side == 1 ? dy : -dy;
        // At least two caption heights, 44 pixels, so a bar cannot be dragged away to nothing. The
        // upper limit comes from the clamping in PlanBars.
        bar.size = std::max(kCaptionHeight * 2, state.dragStartSize + delta);
        SetCursor(cursorFor(static_cast<size_t>(state.dragBar)));
        LayoutMainWindow(state);
        return true;
    }
    case WM_LBUTTONUP:
        if (state.dragBar >= 0) {
            // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED at once; the drag is
            // already over by then.
            state.dragBar = -1;
            ReleaseCapture();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace devhost
