// What the frame registry offers the main-window hook and the properties dialog about the open
// custom bars, so that neither needs the frames themselves. The registry implements it above.
#pragma once

#include <windows.h>

namespace glyphwell {

// The coverage and a forced refresh of the open bar of mainWindow, when it has one. Called on that
// window's thread.
void RefreshOpenBarOf(HWND mainWindow);

// True when some main window's bar is open.
[[nodiscard]] bool AnyBarIsOpen();

// Every open bar takes the stored settings: its list arrangement, its coverage and a forced
// refresh. A bar of this thread does it before the call returns; a bar of another thread is
// posted the work and does it on its own thread.
void ApplySettingsToOpenBars();

} // namespace glyphwell
