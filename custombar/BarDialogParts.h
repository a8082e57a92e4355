// The pieces of the bar's dialog that need nothing of the bar: the list's set-up and layout, its
// check-box states, the context menu's point, the host's accelerators and the info tip's copy.
#pragma once

#include "portable/WideString.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace glyphwell {

// State images of the list's check boxes, under LVIS_STATEIMAGEMASK.
inline constexpr UINT ListStateImageMask = 0xF000;
inline constexpr UINT ListUnchecked = 0x1000;
inline constexpr UINT ListChecked = 0x2000;

// Host commands that the bar's keyboard hands to the host.
inline constexpr UINT HostCommandEscape = 4409;
inline constexpr UINT HostCommandAcceleratorA = 4124;
inline constexpr UINT HostCommandAcceleratorB = 4125;

// One centred image column and the check boxes with info tips.
void PrepareVariantList(HWND list);

// The list fills the client area of cx by cy, one border in from every side. Nothing moves when
// the list's place cannot be read.
void LayoutVariantList(HWND dialog, HWND list, int cx, int cy);

void SetItemStateImage(HWND list, int item, UINT stateImage);

// The selector that the item carries (its lParam's low 32 bits); empty when it cannot be read.
[[nodiscard]] std::optional<uint32_t> ItemSelector(HWND list, int item);

// A point that lies on no monitor is pulled horizontally into the nearest monitor's work area;
// y stays. A keyboard menu's (-1, -1) thus lands on a monitor.
[[nodiscard]] POINT PullOntoMonitor(POINT point);

// The command of the first of the host's accelerators (asked at the bar's dialog) whose key is
// key and whose Alt, Ctrl and Shift flags equal the given states; 0 when none matches.
[[nodiscard]] UINT MatchHostAccelerator(HWND dialog, WPARAM key, bool alt, bool control,
                                        bool shift);

// Copies text into a buffer of capacity units: at most capacity - 1 of them, then a terminator.
void CopyTruncated(WideStringView text, wchar_t* buffer, int capacity) noexcept;

} // namespace glyphwell
