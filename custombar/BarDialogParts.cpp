/*
 * Small helpers for the bar's dialog that keep no state between calls and work only on the handles
 * and values passed in. PrepareVariantList has to run before check states mean anything, because
 * SetItemStateImage switches the check boxes that it turns on. The others each answer one event of
 * the dialog: a resize, a context menu, a key press or an info tip. When a window query fails,
 * they leave things as they are or return an empty result.
 */
#include "custombar/BarDialogParts.h"

#include "host/HostMessages.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace glyphwell {

static_assert(sizeof(ACCEL) == 6, "the host fills 6-byte accelerator entries");

void PrepareVariantList(HWND list) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    column.fmt = LVCFMT_IMAGE | LVCFMT_CENTER;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // The present extended styles are read first and written back with the two new bits, since a
    // wParam of 0 makes the message replace the whole set.
    const auto style = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 static_cast<LPARAM>(style | LVS_EX_CHECKBOXES | LVS_EX_INFOTIP));
}

void LayoutVariantList(HWND dialog, HWND list, int cx, int cy) {
    RECT place{};
    if (list == nullptr || GetWindowRect(list, &place) == FALSE) {
        return;
    }
    POINT topLeft{place.left, place.top};
    POINT bottomRight{place.right, place.bottom};
    if (ScreenToClient(dialog, &topLeft) == FALSE ||
        ScreenToClient(dialog, &bottomRight) == FALSE) {
        return;
    }
    const int bx = GetSystemMetrics(SM_CXBORDER);
    const int by = GetSystemMetrics(SM_CYBORDER);
    // With 1-pixel borders, a client area of 300 by 200 gives a list of 298 by 198 at (1, 1). The
    // clamp keeps a very small dialog from producing a negative size.
    SetWindowPos(list, nullptr, bx, by, std::max(0, cx - 2 * bx), std::max(0, cy - 2 * by),
                 SWP_NOZORDER);
}

void SetItemStateImage(HWND list, int item, UINT stateImage) {
    LVITEMW state{};
    // Only the state-image bits change, so the item's selection and focus stay as they were.
    state.stateMask = ListStateImageMask;
    state.state = stateImage;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&state));
}

std::optional<uint32_t> ItemSelector(HWND list, int item) {
    LVITEMW read{};
    read.mask = LVIF_PARAM;
    read.iItem = item;
    if (SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) == FALSE) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(static_cast<ULONG_PTR>(read.lParam) & 0xFFFFFFFFu);
}

POINT PullOntoMonitor(POINT point) {
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL) != nullptr) {
        return point;
    }
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info) == FALSE) {
        return point;
    }
    // On a work area from 0 to 1920, an x of -1 becomes 0.
    if (point.x < info.rcWork.left) {
        point.x = info.rcWork.left;
    } else if (point.x > info.rcWork.right) {
        point.x = info.rcWork.right;
    }
    return point;
}

UINT MatchHostAccelerator(HWND dialog, WPARAM key, bool alt, bool control, bool shift) {
    // The second question comes even after an answer of 0 (no entries, no array): the host sees
    // the same two questions whatever it holds. A negative answer counts as 0.
    const LRESULT answer = SendMessageW(dialog, HOSTMSG_GET_ACCELERATORS, 0, 0);
    const size_t count = answer > 0 ? static_cast<size_t>(answer) : 0;
    std::vector<ACCEL> entries(count, ACCEL{});
    SendMessageW(dialog, HOSTMSG_GET_ACCELERATORS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(entries.data()));
    const auto matches = [&](const ACCEL& entry) {
        // Each flag must agree both ways: Ctrl+Shift+K does not match an entry for Ctrl+K.
        return entry.key == key && ((entry.fVirt & FALT) != 0) == alt &&
               ((entry.fVirt & FCONTROL) != 0) == control && ((entry.fVirt & FSHIFT) != 0) == shift;
    };
    const auto found = std::find_if(entries.begin(), entries.end(), matches);
    return found != entries.end() ? found->cmd : 0;
}

void CopyTruncated(WideStringView text, wchar_t* buffer, int capacity) noexcept {
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    // Capacity is at least 1 here, so the subtraction cannot wrap. With capacity 5, a text of 8
    // units yields 4 and the terminator goes to index 4.
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
}

} // namespace glyphwell
