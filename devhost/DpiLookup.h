// What the plug-in finds when it looks GetDpiForWindow up at run time. The host stands in the
// plug-in's import of GetProcAddress, so that a test can give it the system's function, none at
// all (as on Windows 7), or one that answers a DPI of the test's choosing for every window (a
// window on a monitor of another DPI), which Wine, with one DPI for every monitor, cannot show.
#pragma once

#include "devhost/HostTestApi.h"

#include <windows.h>

namespace devhost {

// Replaces kernel32's GetProcAddress in the module's import table; false when the module imports
// it otherwise (nothing changes then).
bool InterceptDpiLookup(HMODULE module);

// Process-wide, for every intercepted module; DpiLookupAnswer::System until set.
void SetDpiLookupAnswer(DpiLookupAnswer answer, UINT dpi);

} // namespace devhost
