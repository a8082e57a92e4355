// A forced refresh of 邉 U+9089 (32 registered sequences, all covered by HanaMinA) with its images
// drawn by glyph id, against the same refresh with its images drawn as text by DrawTextW, at 32
// and at 200 points.
//
// The refresh always draws by glyph id; the text-drawn refresh is that refresh with the cost of
// its image list by glyph id replaced by the cost of the same list drawn as text, both lists built
// here with the refresh's arguments. The last line is "glyph-id draw / text draw: R".
#include "bench/windows/support/VariantBench.h"

#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

#include <cstdio>
#include <vector>

using namespace glyphwell;

using bench::Median;

int main() {
    bench::VariantBench fixture;
    if (!fixture.Start()) {
        return 0;
    }
    constexpr uint32_t kBase = 0x9089;
    fixture.SetDocument(L"\u9089");
    const std::u32string selectors = bench::RegisteredSelectors(kBase);
    double glyphTotal = 0;
    double textTotal = 0;
    for (const int points : {32, 200}) {
        bench::VariantBench::UseSettings(L"HanaMinA", points);
        const variants::BarFields bar = fixture.Bar();
        const FontKey key{L"HanaMinA", SHIFTJIS_CHARSET};
        const std::u32string covered = bench::CoveredSelectors(bar, key, kBase);
        const auto images = [&](GlyphDrawing drawing) {
            return bench::SecondsPerRun(
                [&] {
                    const GlyphImageFont image =
                        MakeGlyphImageFont(key, points, DotsPerInchOf(fixture.Dialog()));
                    const platform::ScopedGetDC dc(fixture.Dialog());
                    const platform::ScopedImageList list =
                        BuildGlyphImageList(dc.Get(), image.side, image.side, image.font, kBase,
                                            covered, selectors, drawing);
                },
                0.3);
        };
        // The machine may be shared: the three are measured in turn, five times, and each keeps
        // its median.
        std::vector<double> refreshes;
        std::vector<double> byGlyphs;
        std::vector<double> byTexts;
        for (int round = 0; round < 5; ++round) {
            refreshes.push_back(bench::SecondsPerRun(
                [&] {
                    variants::PrepareFontCoverage(bar);
                    variants::RefreshVariantList(bar, true);
                },
                0.3));
            byGlyphs.push_back(images(GlyphDrawing::ByGlyphId));
            byTexts.push_back(images(GlyphDrawing::ByText));
        }
        const double refresh = Median(refreshes);
        const double byGlyph = Median(byGlyphs);
        const double byText = Median(byTexts);
        const double textRefresh = refresh - byGlyph + byText;
        std::printf("%d points, %zu images (%zu covered): images by glyph id %.3f ms, as text "
                    "%.3f ms; forced refresh by glyph id %.3f ms, as text %.3f ms\n",
                    points, selectors.size(), covered.size(), byGlyph * 1e3, byText * 1e3,
                    refresh * 1e3, textRefresh * 1e3);
        glyphTotal += refresh;
        textTotal += textRefresh;
    }
    std::printf("glyph-id draw / text draw: %.2f\n", glyphTotal / textTotal);
    return 0;
}
