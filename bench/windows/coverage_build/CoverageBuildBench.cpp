// Building HanaMinA's coverage through DirectWrite against reading the same 'cmap' bytes with the
// portable reader alone: what opening the font and fetching its table add.
#include "bench/windows/support/BenchClock.h"
#include "portable/FileContents.h"
#include "variants/CmapCoverage.h"
#include "variants/FaceNames.h"
#include "variants/FontTableAccess.h"
#include "variants/SfntTableDirectory.h"

#include <windows.h>

#include <cstdio>
#include <span>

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
    if (!BuildFontCoverage(key, built)) {
        std::printf("skipped: DirectWrite does not open HanaMinA\n");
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
    // Each step of a build on its own, for where the time of a build goes.
    {
        const DirectWriteSession session;
        const LOGFONTW requested = LogFontOfKey(key);
        platform::ComPtr<IDWriteFont> font;
        platform::ComPtr<IDWriteFontFace> face;
        const double match = SecondsPerRun(
            [&] {
                font.Reset();
                (void)session.Interop()->CreateFontFromLOGFONT(&requested, font.Put());
            },
            0.3);
        const double open = SecondsPerRun(
            [&] {
                face.Reset();
                (void)font->CreateFontFace(face.Put());
            },
            0.3);
        const double names = SecondsPerRun([&] { (void)Win32FamilyNames(font.Get()).size(); }, 0.3);
        const double table = SecondsPerRun(
            [&] { (void)ReadCmapTable(face.Get(), [](std::span<const std::uint8_t>) {}); }, 0.3);
        std::printf("  its steps: match the LOGFONTW %.3f ms, open the face %.3f ms, family names "
                    "%.3f ms, fetch the table %.3f ms, read it %.3f ms\n",
                    match * 1e3, open * 1e3, names * 1e3, table * 1e3, read * 1e3);
    }
    std::printf("HanaMinA, %zu sequences: DirectWrite build %.3f ms, table read %.3f ms\n",
                built.Count(), build * 1e3, read * 1e3);
    std::printf("portable reader from the file (%zu bytes read each time): %.3f ms\n", bytes.size(),
                fromFile * 1e3);
    std::printf("with the system font collection held elsewhere: build %.3f ms, ratio %.2f\n",
                heldBuild * 1e3, heldBuild / read);
    std::printf("coverage build / table read: %.2f\n", build / read);
    return 0;
}
