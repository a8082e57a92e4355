// Opening the properties dialog with this machine's fonts, against the least that any opening
// must do: the system creating template 125 and its controls (measured with a dialog procedure
// that does nothing), and the least that any font list of IVS fonts must do, enumerating the
// Japanese faces and reading each one's 'cmap' through DirectWrite. The dialog is created
// modeless from the plug-in's own template and code, linked into this program, and destroyed
// again; each figure is the median of its runs.
#include "bench/windows/support/BenchClock.h"
#include "bench/windows/support/EmptyDialog.h"
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "properties/PropDialog.h"
#include "variants/CmapCoverage.h"

#include <windows.h>
#include <dwrite.h>

#include <cstdio>
#include <vector>

namespace {

using glyphwell::bench::MedianMilliseconds;
constexpr int Runs = 15;
constexpr UINT32 CmapTag = DWRITE_MAKE_OPENTYPE_TAG('c', 'm', 'a', 'p');

int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
    if (font->lfCharSet == SHIFTJIS_CHARSET && font->lfFaceName[0] != L'@') {
        reinterpret_cast<std::vector<LOGFONTW>*>(list)->push_back(*font);
    }
    return 1;
}

// Enumerates the Japanese faces and reads every 'cmap'; the number of IVS fonts found.
size_t EnumerateAndReadCmaps() {
    std::vector<LOGFONTW> fonts;
    {
        glyphwell::platform::ScopedGetDC screen(nullptr);
        LOGFONTW query{};
        query.lfCharSet = SHIFTJIS_CHARSET;
        EnumFontFamiliesExW(screen.Get(), &query, reinterpret_cast<FONTENUMPROCW>(Collect),
                            reinterpret_cast<LPARAM>(&fonts), 0);
    }
    glyphwell::platform::ComPtr<IDWriteFactory> factory;
    glyphwell::platform::ComPtr<IDWriteGdiInterop> interop;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory.Put()))) ||
        FAILED(factory->GetGdiInterop(interop.Put()))) {
        return 0;
    }
    size_t found = 0;
    for (const LOGFONTW& font : fonts) {
        glyphwell::platform::ComPtr<IDWriteFont> dwriteFont;
        glyphwell::platform::ComPtr<IDWriteFontFace> face;
        if (FAILED(interop->CreateFontFromLOGFONT(&font, dwriteFont.Put())) ||
            FAILED(dwriteFont->CreateFontFace(face.Put()))) {
            continue;
        }
        const void* data = nullptr;
        UINT32 size = 0;
        void* context = nullptr;
        BOOL exists = FALSE;
        if (FAILED(face->TryGetFontTable(CmapTag, &data, &size, &context, &exists))) {
            continue;
        }
        if (exists != FALSE && glyphwell::CmapHasIvsSelector(glyphwell::opentype::Bytes(
                                   static_cast<const uint8_t*>(data), size))) {
            ++found;
        }
        face->ReleaseFontTable(context);
    }
    return found;
}

// The system's share: template 125 and its controls, created and destroyed with nothing of ours.
void CreateEmptyDialog() {
    glyphwell::bench::CreateAndDestroyEmptyDialog(GetModuleHandleW(nullptr), IDD_PROPERTIES);
}

// Opens and closes the dialog once; the number of entries of its font list.
size_t OpenDialog(glyphwell::CMyFrame& frame) {
    glyphwell::CPropDialog<glyphwell::CMyFrame> dialog(&frame);
    if (dialog.Create(GetModuleHandleW(nullptr), IDD_PROPERTIES, nullptr) == nullptr) {
        return 0;
    }
    const size_t entries = dialog.m_fontItems.size();
    dialog.DestroyWindow();
    return entries;
}

} // namespace

int main() {
    glyphwell::SetPluginModule(GetModuleHandleW(nullptr));
    auto frame = glyphwell::CreateFrame();
    // Both warm the system's font machinery once before they are timed.
    const size_t ivsFonts = EnumerateAndReadCmaps();
    const size_t entries = OpenDialog(*frame);
    if (entries < 2) {
        std::printf("the dialog did not open\n");
        return 1;
    }
    CreateEmptyDialog();
    const double enumeration = MedianMilliseconds(Runs, [] { EnumerateAndReadCmaps(); });
    const double creation = MedianMilliseconds(Runs, [] { CreateEmptyDialog(); });
    const double open = MedianMilliseconds(Runs, [&frame] { OpenDialog(*frame); });
    std::printf("IVS fonts: %zu, font list entries: %zu\n", ivsFonts, entries);
    std::printf("font enumeration and 'cmap' reads: %.2f ms (median of %d)\n", enumeration, Runs);
    std::printf("template 125 created and destroyed with an empty procedure: %.2f ms (median of "
                "%d)\n",
                creation, Runs);
    std::printf("properties dialog open and close: %.2f ms (median of %d)\n", open, Runs);
    std::printf("  against the font enumeration alone: %.2f\n", open / enumeration);
    std::printf("properties open / (dialog creation + font enumeration): %.2f\n",
                open / (creation + enumeration));
    return 0;
}
