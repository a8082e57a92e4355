// The system's share of opening one of the plug-in's dialogs: its template created with a dialog
// procedure that does nothing, against which a benchmark sets the real opening.
#pragma once

#include <windows.h>

namespace glyphwell::bench {

// Creates template id of module as a modeless dialog owned by (or, for a child template, inside)
// parent, with a procedure that handles nothing. Null when the system could not create it.
[[nodiscard]] HWND CreateEmptyDialog(HMODULE module, WORD id, HWND parent = nullptr);

// The same dialog created and destroyed at once, ownerless.
void CreateAndDestroyEmptyDialog(HMODULE module, WORD id);

} // namespace glyphwell::bench
