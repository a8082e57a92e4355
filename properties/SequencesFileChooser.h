// The "..." button of the properties dialog: picks the sequence file with the shell's file-open
// dialog and puts its path into the path edit. Nothing is saved here; the dialog's OK does that.
#pragma once

#include <windows.h>

namespace glyphwell {

inline constexpr size_t ChooserPathCapacity = MAX_PATH;

// Turns the path edit's text in buffer into the folder the chooser opens in: an existing folder
// with a trailing backslash, the folder of an existing file, or the folder of module (the
// plug-in DLL) when the text names nothing that exists.
void ResolveStartFolder(wchar_t (&buffer)[ChooserPathCapacity], HINSTANCE module);

// Shows the chooser over dialog, starting from the text of its control pathEditId; a chosen file
// replaces that text. When the chooser cannot be created, nothing happens.
void BrowseForSequencesFile(HWND dialog, int pathEditId, HINSTANCE module);

} // namespace glyphwell
