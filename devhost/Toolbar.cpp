// The host's toolbar: one button for the plug-in's command, with the plug-in's own image
// (PlugInProc 0x908, else GetBitmapID) and its check mark from QueryStatus.
#include "devhost/HostCore.h"

#include <commctrl.h>

namespace devhost {
namespace {

// Keeps the toolbar in step with whether a plug-in is loaded. CreateHostToolbar makes it empty,
// and UpdateToolbar adds the button, removes it or refreshes its state, taking the button count as
// the record of what was done before. The image list belongs to this code, not to the control, so
// whichever call replaces or detaches a list also destroys it.
constexpr UINT kProcBitmapId = 0x908;
constexpr WPARAM kBitmap32Bit = 0x20;

HIMAGELIST LoadPluginImage(const PluginModule& plugin, UINT id) {
    // LR_CREATEDIBSECTION keeps the resource's own colour depth instead of converting it to the
    // display's, so the bmBitsPixel test below sees the real format.
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(plugin.Module(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) {
        return nullptr;
    }
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HIMAGELIST images = nullptr;
    if (info.bmWidth > 0 && info.bmHeight > 0) {
        const UINT depth = info.bmBitsPixel == 32 ? ILC_COLOR32 : ILC_COLOR24 | ILC_MASK;
        // Images are square with the bitmap's height as their side: a 64x16 strip gives four 16x16
        // images, of which the button uses index 0.
        images = ImageList_Create(info.bmHeight, info.bmHeight, depth, 1, 0);
        if (images != nullptr) {
            if (info.bmBitsPixel == 32) {
                ImageList_Add(images, bitmap, nullptr);
            } else {
                // Older toolbar images mark their background with the top-left pixel's colour.
                ImageList_AddMasked(images, bitmap, CLR_DEFAULT);
            }
        }
    }
    // The image list holds its own copy of the pixels, so the bitmap is freed on success and
    // failure alike.
    DeleteObject(bitmap);
    return images;
}

} // namespace

HWND CreateHostToolbar(HWND main, HINSTANCE instance) {
    HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                       CCS_TOP | CCS_NODIVIDER,
                                   0, 0, 0, 0, main, nullptr, instance, nullptr);
    if (toolbar != nullptr) {
        // The control needs the structure size before any button is added.
        SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    }
    return toolbar;
}

void HostCore::UpdateToolbar(MainWindowState& state) {
    if (state.toolbar == nullptr) {
        return;
    }
    const std::shared_ptr<PluginModule> plugin = Plugin();
    const bool wanted = plugin != nullptr;
    const bool present = SendMessageW(state.toolbar, TB_BUTTONCOUNT, 0, 0) > 0;
    if (wanted && !present) {
        UINT id = static_cast<UINT>(PlugInProc(state.view, kProcBitmapId, kBitmap32Bit, 0));
        HIMAGELIST images = id != 0 ? LoadPluginImage(*plugin, id) : nullptr;
        // Reached when the plug-in answers 0 as well as when its id does not load as a bitmap.
        if (images == nullptr) {
            images = LoadPluginImage(*plugin, plugin->Exports().getBitmapId());
        }
        HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
            SendMessageW(state.toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
        // The control hands back the previous list without freeing it.
        if (old != nullptr) {
            ImageList_Destroy(old);
        }
        state.toolbarText = plugin->LoadText(plugin->Exports().getMenuTextId());
        TBBUTTON button{};
        // With neither image available, the button shows its text instead.
        button.iBitmap = images != nullptr ? 0 : I_IMAGENONE;
        button.idCommand = static_cast<int>(kMenuPluginCommand);
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_CHECK | BTNS_AUTOSIZE | (images == nullptr ? BTNS_SHOWTEXT : 0);
        // With an image the text is the tooltip only.
        button.iString =
            images != nullptr ? -1 : reinterpret_cast<INT_PTR>(state.toolbarText.c_str());
        SendMessageW(state.toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
        SendMessageW(state.toolbar, TB_AUTOSIZE, 0, 0);
        LayoutMainWindow(state);
    } else if (!wanted && present) {
        SendMessageW(state.toolbar, TB_DELETEBUTTON, 0, 0);
        if (auto old =
                reinterpret_cast<HIMAGELIST>(SendMessageW(state.toolbar, TB_SETIMAGELIST, 0, 0))) {
            ImageList_Destroy(old);
        }
        return;
    }
    if (wanted) {
        BOOL checked = FALSE;
        // A disabled command is shown unchecked, whatever was written to checked.
        const BOOL enabled = QueryStatus(state.view, &checked);
        SendMessageW(state.toolbar, TB_CHECKBUTTON, kMenuPluginCommand,
                     MAKELPARAM(enabled && checked ? TRUE : FALSE, 0));
        SendMessageW(state.toolbar, TB_ENABLEBUTTON, kMenuPluginCommand,
                     MAKELPARAM(enabled ? TRUE : FALSE, 0));
    }
}

// Call this while the toolbar window still exists; afterwards the message returns 0 and the list
// is not freed.
void DestroyToolbarImages(HWND toolbar) {
    if (auto old = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_SETIMAGELIST, 0, 0))) {
        ImageList_Destroy(old);
    }
}

} // namespace devhost
