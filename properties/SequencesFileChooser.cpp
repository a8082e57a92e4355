#include "properties/SequencesFileChooser.h"

#include "host/PluginModule.h"
#include "properties/FileOpenDialog.h"

#include <shlwapi.h>

#include <string>
#include <vector>

namespace glyphwell {

namespace {

constexpr FILEOPENDIALOGOPTIONS ChooserOptions =
    FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_DONTADDTORECENT;
static_assert(ChooserOptions == 0x02001840);

constexpr COMDLG_FILTERSPEC ChooserFilters[] = {
    {L"IVD_Sequences.txt (IVD_Sequences.txt)", L"IVD_Sequences.txt"},
    {L"テキスト文書 (*.txt)", L"*.txt"},
    {L"すべてのファイル (*.*)", L"*.*"},
};

// The path of module; empty when the system cannot tell it.
std::wstring ModulePath(HINSTANCE module) {
    std::wstring path;
    (void)GetModulePath(module, path);
    return path;
}

// The path without its last element, as PathRemoveFileSpecW cuts it.
std::wstring WithoutLastElement(const std::wstring& path) {
    std::vector<wchar_t> buffer(path.begin(), path.end());
    buffer.push_back(L'\0');
    PathRemoveFileSpecW(buffer.data());
    return buffer.data();
}

} // namespace

// The shell's path functions work on MAX_PATH buffers (PathAddBackslashW gives up on a longer
// path); the attributes of the path are asked for directly, so that a long path is looked at
// whole.
std::wstring ResolveStartFolder(const std::wstring& text, HINSTANCE module) {
    const DWORD attributes =
        text.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(text.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return text.back() == L'\\' ? text : text + L'\\';
    }
    return WithoutLastElement(attributes == INVALID_FILE_ATTRIBUTES ? ModulePath(module) : text);
}

HRESULT ShellSequencesFileSource::Choose(HWND owner, const std::wstring& startFolder,
                                         std::wstring& chosen) {
    CFileOpenDialog chooser;
    if (!chooser.Create()) {
        return E_NOINTERFACE;
    }
    chooser->SetOptions(ChooserOptions);
    chooser->SetFileTypes(static_cast<UINT>(std::size(ChooserFilters)), ChooserFilters);
    chooser.SetStartFolder(startFolder.c_str());
    chooser->SetTitle(L"IVD_Sequences.txtの選択");
    chooser->SetOkButtonLabel(L"OK");
    const HRESULT shown = chooser.Show(owner);
    if (FAILED(shown)) {
        return shown;
    }
    return chooser.ResultPath(chosen) ? S_OK : E_FAIL;
}

// The user sees no message box of the chooser's own: a chooser that cannot be created or shown,
// a cancel and a path longer than a stored path may be all leave the edit as it was, and the
// path can still be typed.
void BrowseForSequencesFile(HWND dialog, int pathEditId, HINSTANCE module,
                            SequencesFileSource& source) {
    std::vector<wchar_t> buffer(ChooserPathCapacity, L'\0');
    const UINT length =
        GetDlgItemTextW(dialog, pathEditId, buffer.data(), static_cast<int>(buffer.size()));
    const std::wstring start = ResolveStartFolder(std::wstring(buffer.data(), length), module);

    std::wstring chosen;
    if (FAILED(source.Choose(dialog, start, chosen)) || chosen.size() + 1 > ChooserPathCapacity) {
        return;
    }
    SetDlgItemTextW(dialog, pathEditId, chosen.c_str());
}

} // namespace glyphwell
