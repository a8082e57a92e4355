#include "variants/VariantBarOperations.h"

#include <commctrl.h>

namespace glyphwell::variants {

void PrepareFontCoverage(const BarFields&) {}

void RefreshVariantList(const BarFields& bar, bool) {
    if (!IsWindow(bar.hwndDialog) || (bar.busy != nullptr && *bar.busy)) {
        return;
    }
    HIMAGELIST old =
        reinterpret_cast<HIMAGELIST>(SendMessageW(bar.hwndList, LVM_SETIMAGELIST, LVSIL_NORMAL, 0));
    if (old != nullptr) {
        ImageList_Destroy(old);
    }
    SendMessageW(bar.hwndList, LVM_DELETEALLITEMS, 0, 0);
}

void InsertSequence(const BarFields&, uint32_t, uint32_t) {}

bool FilterIvsFonts(const std::vector<LOGFONTW>&, std::vector<LOGFONTW>& output) {
    output.clear();
    return true;
}

} // namespace glyphwell::variants
