// The "..." button of the properties dialog: picks the sequence file with the shell's file-open
// dialog and puts its path into the path edit. Nothing is saved here; the dialog's OK does that.
#pragma once

#include "host/PluginSettings.h"

#include <windows.h>

#include <string>

namespace glyphwell {

// The longest path the chooser takes from the path edit and gives back, terminator included: as
// long as a stored path may be.
inline constexpr size_t ChooserPathCapacity = settings_rules::PathCapacity;

// Turns the path edit's text into the folder the chooser opens in: an existing folder with a
// trailing backslash, the folder of an existing file, or the folder of module (the plug-in DLL)
// when the text names nothing that exists. Paths longer than MAX_PATH are looked at whole.
std::wstring ResolveStartFolder(const std::wstring& text, HINSTANCE module);

// The file-open dialog as the button uses it, so that a test can stand in for the shell's.
class SequencesFileSource {
public:
    virtual ~SequencesFileSource() = default;
    // Shows the chooser over owner, opening in startFolder. S_OK with the chosen file's path;
    // HRESULT_FROM_WIN32(ERROR_CANCELLED) when the user cancelled; any other failure when the
    // chooser could not be created or shown, or gave no file-system path.
    virtual HRESULT Choose(HWND owner, const std::wstring& startFolder, std::wstring& chosen) = 0;
};

// The shell's file-open dialog (FileOpenDialog.h) with the button's title, filters and options.
class ShellSequencesFileSource final : public SequencesFileSource {
public:
    HRESULT Choose(HWND owner, const std::wstring& startFolder, std::wstring& chosen) override;
};

// Shows the chooser over dialog, starting from the text of its control pathEditId; a chosen file
// replaces that text. When the chooser cannot be created or shown, is cancelled, or what it chose
// does not fit ChooserPathCapacity, the text stays and nothing is shown.
void BrowseForSequencesFile(HWND dialog, int pathEditId, HINSTANCE module,
                            SequencesFileSource& source);

} // namespace glyphwell
