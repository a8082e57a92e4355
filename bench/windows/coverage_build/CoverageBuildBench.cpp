// Building HanaMinA's coverage (DirectWrite's match and names, the table from the face GDI selects)
// against reading the same 'cmap' bytes with the portable reader alone: what finding the font,
// checking it and fetching its table add.
#include "bench/windows/support/BenchClock.h"
#include "portable/FileContents.h"
#include "variants/CmapCoverage.h"
#include "variants/FaceNames.h"
#include "variants/FontTableAccess.h"
#include "variants/SelectedFontGlyphs.h"
#include "variants/SfntTableDirectory.h"

#include <windows.h>

#include <cstdio>
#include <vector>

using namespace glyphwell;

using bench::SecondsPerRun;

int main() {
    FileContents file;
    if (file.Read(L"Z:\\usr\\share\\fonts\\truetype\\hanazono\\HanaMinA.ttf") !=
        FileReadResult::Read) {
        std::printf("skipped: HanaMinA.ttf is not installed\n");
        return 0;
    }
    const opentype::Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.Bytes().data()),
                                file.Bytes().size());
    opentype::Bytes cmap;
    if (!opentype::FindSfntTable(bytes, 0, opentype::Tag("cmap"), cmap)) {
        std::printf("skipped: no 'cmap' in HanaMinA.ttf\n");
        return 0;
    }
    const FontKey key{L"HanaMinA", SHIFTJIS_CHARSET};
    CoverageList built;
    double first = 0;
    {
        // As in the editor's process: DirectWrite started (the plug-in keeps it) and GDI's fonts
        // in use, another face drawn; only HanaMinA has not been loaded yet.
        const DirectWriteSession started;
        const platform::ScopedMemoryDC dc(nullptr);
        const LOGFONTW other = LogFontOfKey({L"Tahoma", DEFAULT_CHARSET});
        const platform::ScopedFont otherFont(CreateFontIndirectW(&other));
        {
            const platform::ScopedSelectObject selected(dc.Get(), otherFont.Get());
            SIZE extent{};
            (void)GetTextExtentPoint32W(dc.Get(), L"A", 1, &extent);
        }
        first = SecondsPerRun([&] { (void)BuildFontCoverage(key, built); }, 0);
    }
    if (built.Empty()) {
        std::printf("skipped: HanaMinA is not taken as an image font\n");
        return 0;
    }
    const double build = SecondsPerRun([&] {
        CoverageList coverage;
        (void)BuildFontCoverage(key, coverage);
    });
    const double read = SecondsPerRun([&] {
        CoverageList coverage;
        ReadIvsCoverage(cmap, coverage);
    });
    // For scale: the portable road from the file, its bytes read from disk and its table found.
    const double fromFile = SecondsPerRun([&] {
        FileContents again;
        opentype::Bytes table;
        if (again.Read(L"Z:\\usr\\share\\fonts\\truetype\\hanazono\\HanaMinA.ttf") ==
                FileReadResult::Read &&
            opentype::FindSfntTable(
                {reinterpret_cast<const std::uint8_t*>(again.Bytes().data()), again.Bytes().size()},
                0, opentype::Tag("cmap"), table)) {
            CoverageList coverage;
            ReadIvsCoverage(table, coverage);
        }
    });
    // Wine builds its system font collection afresh whenever nothing holds the last one, and that
    // is most of a build there; with the collection held by this program the rest shows.
    double heldBuild = 0;
    {
        platform::ComPtr<IDWriteFactory> factory;
        platform::ComPtr<IDWriteFontCollection> collection;
        if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                          reinterpret_cast<IUnknown**>(factory.Put()))) &&
            SUCCEEDED(factory->GetSystemFontCollection(collection.Put(), FALSE))) {
            heldBuild = SecondsPerRun([&] {
                CoverageList coverage;
                (void)BuildFontCoverage(key, coverage);
            });
        }
    }
    // Each step of a build on its own, for where the time of a build goes, and for scale the
    // DirectWrite face that a build no longer opens.
    double fetch = 0;
    {
        const double start = SecondsPerRun([] { const DirectWriteSession session; }, 0.3);
        const DirectWriteSession session;
        const LOGFONTW requested = LogFontOfKey(key);
        platform::ComPtr<IDWriteFont> font;
        const double match = SecondsPerRun(
            [&] {
                font.Reset();
                (void)session.Interop()->CreateFontFromLOGFONT(&requested, font.Put());
            },
            0.3);
        const std::vector<LocalizedFamilyName> familyNames = Win32FamilyNames(font.Get());
        const double names = SecondsPerRun([&] { (void)Win32FamilyNames(font.Get()).size(); }, 0.3);
        const double select = SecondsPerRun(
            [&] {
                const platform::ScopedMemoryDC dc(nullptr);
                const platform::ScopedFont gdiFont(CreateFontIndirectW(&requested));
                const platform::ScopedSelectObject selected(dc.Get(), gdiFont.Get());
            },
            0.3);
        const platform::ScopedMemoryDC dc(nullptr);
        const platform::ScopedFont gdiFont(CreateFontIndirectW(&requested));
        const platform::ScopedSelectObject selected(dc.Get(), gdiFont.Get());
        const double faceName = SecondsPerRun(
            [&] {
                wchar_t face[LF_FACESIZE] = {};
                (void)GetTextFaceW(dc.Get(), LF_FACESIZE, face);
                (void)IsFamilyNameOf(face, familyNames);
            },
            0.3);
        // A build reads the table into memory of its own; reading it again into the same memory
        // shows what the copy costs without the memory's first use.
        std::vector<std::uint8_t> fetched;
        fetch = SecondsPerRun(
            [&] {
                std::vector<std::uint8_t> table;
                (void)ReadSelectedFontCmap(dc.Get(), table);
                fetched.swap(table);
            },
            0.3);
        const double refetch =
            SecondsPerRun([&] { (void)ReadSelectedFontCmap(dc.Get(), fetched); }, 0.3);
        platform::ComPtr<IDWriteFontFace> face;
        const double open = SecondsPerRun(
            [&] {
                face.Reset();
                (void)font->CreateFontFace(face.Put());
            },
            0.3);
        std::printf("  its steps: start DirectWrite %.3f ms, match the LOGFONTW %.3f ms, family "
                    "names %.3f ms, select the GDI font %.3f ms, check its face name %.3f ms, "
                    "fetch the table (%zu bytes) %.3f ms, read it %.3f ms\n",
                    start * 1e3, match * 1e3, names * 1e3, select * 1e3, faceName * 1e3,
                    fetched.size(), fetch * 1e3, read * 1e3);
        std::printf("  the table fetched again into the same memory: %.3f ms\n", refetch * 1e3);
        std::printf("  not in a build: open the DirectWrite face %.3f ms\n", open * 1e3);
    }
    std::printf("first build of this process (GDI loads the face): %.3f ms\n", first * 1e3);
    std::printf("HanaMinA, %zu sequences: coverage build %.3f ms, table read %.3f ms\n",
                built.Count(), build * 1e3, read * 1e3);
    std::printf("portable reader from the file (%zu bytes read each time): %.3f ms\n", bytes.size(),
                fromFile * 1e3);
    std::printf("with the system font collection held elsewhere: build %.3f ms, ratio %.2f\n",
                heldBuild * 1e3, heldBuild / read);
    // The copy of the table out of the face is the system's, and no build can go without it.
    std::printf("coverage build / (table fetch + table read): %.2f\n", build / (fetch + read));
    std::printf("coverage build / table read: %.2f\n", build / read);
    return 0;
}
