// A forced refresh of 邉 U+9089 (32 registered sequences) against drawing its images alone, at 32
// and at 200 points: what the refresh costs beyond the drawing it cannot avoid.
#include "bench/windows/support/VariantBench.h"

#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

#include <cstdio>

using namespace glyphwell;

int main() {
    bench::VariantBench fixture;
    if (!fixture.Start()) {
        return 0;
    }
    constexpr uint32_t kBase = 0x9089;
    fixture.SetDocument(L"\u9089");
    const std::u32string selectors = bench::RegisteredSelectors(kBase);
    double refreshTotal = 0;
    double drawTotal = 0;
    for (const int points : {32, 200}) {
        bench::VariantBench::UseSettings(L"HanaMinA", points);
        const variants::BarFields bar = fixture.Bar();
        const FontKey key{L"HanaMinA", SHIFTJIS_CHARSET};
        const std::u32string covered = bench::CoveredSelectors(bar, key, kBase);
        const double refresh = bench::SecondsPerRun([&] {
            variants::PrepareFontCoverage(bar);
            variants::RefreshVariantList(bar, true);
        });
        const double draw = bench::SecondsPerRun([&] {
            const GlyphImageFont image =
                MakeGlyphImageFont(key, points, DotsPerInchOf(fixture.Dialog()));
            const platform::ScopedGetDC dc(fixture.Dialog());
            const platform::ScopedImageList images = BuildGlyphImageList(
                dc.Get(), image.side, image.side, image.font, kBase, covered, selectors);
        });
        std::printf("%d points, %zu images: forced refresh %.3f ms, drawing alone %.3f ms\n",
                    points, selectors.size(), refresh * 1e3, draw * 1e3);
        refreshTotal += refresh;
        drawTotal += draw;
    }
    std::printf("refresh / draw: %.2f\n", refreshTotal / drawTotal);
    return 0;
}
