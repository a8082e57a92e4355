#include "properties/SequencesFileChooser.h"

#include "properties/FileOpenDialog.h"

#include <shlwapi.h>

#include <string>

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

} // namespace

void ResolveStartFolder(wchar_t (&buffer)[ChooserPathCapacity], HINSTANCE module) {
    buffer[ChooserPathCapacity - 1] = L'\0';
    if (PathIsDirectoryW(buffer) != FALSE) {
        PathAddBackslashW(buffer);
        return;
    }
    if (PathFileExistsW(buffer) == FALSE) {
        if (GetModuleFileNameW(module, buffer, ChooserPathCapacity) == 0) {
            buffer[0] = L'\0';
        }
        buffer[ChooserPathCapacity - 1] = L'\0';
    }
    PathRemoveFileSpecW(buffer);
}

void BrowseForSequencesFile(HWND dialog, int pathEditId, HINSTANCE module) {
    wchar_t buffer[ChooserPathCapacity] = {};
    GetDlgItemTextW(dialog, pathEditId, buffer, static_cast<int>(ChooserPathCapacity));
    ResolveStartFolder(buffer, module);

    CFileOpenDialog chooser;
    if (!chooser.Create()) {
        return;
    }
    chooser->SetOptions(ChooserOptions);
    chooser->SetFileTypes(static_cast<UINT>(std::size(ChooserFilters)), ChooserFilters);
    chooser.SetStartFolder(buffer);
    chooser->SetTitle(L"IVD_Sequences.txtの選択");
    chooser->SetOkButtonLabel(L"OK");
    if (!chooser.Show(dialog)) {
        return; // cancelled: the edit keeps its text
    }
    std::wstring chosen;
    if (chooser.ResultPath(chosen) && chosen.size() + 1 <= ChooserPathCapacity) {
        SetDlgItemTextW(dialog, pathEditId, chosen.c_str());
    }
}

} // namespace glyphwell
