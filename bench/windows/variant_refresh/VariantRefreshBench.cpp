// A forced refresh of 邉 U+9089 (32 registered sequences) against drawing its images alone, at 32
// and at 200 points: what the refresh costs beyond the drawing it cannot avoid. Then refreshes
// at each size taken apart: the time that the list view spends in each kind of message it is
// sent, and the rest (the drawing, the host's answers, the plug-in's own work). The recording
// adds a cost of its own: the recorded refreshes take longer than the timed ones.
#include "bench/windows/support/MessageTimeline.h"
#include "bench/windows/support/VariantBench.h"

#include "platform/ScopeGuards.h"
#include "variants/GlyphImages.h"

#include <commctrl.h>

#include <cstdio>
#include <map>

using namespace glyphwell;
using glyphwell::bench::MessageTimeline;
using glyphwell::bench::TimedMessage;

namespace {

const char* MessageName(UINT message) {
    switch (message) {
    case LVM_DELETEALLITEMS:
        return "LVM_DELETEALLITEMS";
    case LVM_DELETEITEM:
        return "LVM_DELETEITEM";
    case LVM_INSERTITEMW:
        return "LVM_INSERTITEMW";
    case LVM_SETITEMW:
        return "LVM_SETITEMW";
    case LVM_SETITEMSTATE:
        return "LVM_SETITEMSTATE";
    case LVM_SETIMAGELIST:
        return "LVM_SETIMAGELIST";
    case LVM_SETITEMCOUNT:
        return "LVM_SETITEMCOUNT";
    case LVM_ENSUREVISIBLE:
        return "LVM_ENSUREVISIBLE";
    case LVM_SETICONSPACING:
        return "LVM_SETICONSPACING";
    case WM_SETREDRAW:
        return "WM_SETREDRAW";
    default:
        return "other list messages";
    }
}

// Forced refreshes recorded, and per refresh: for each kind of message the list received from
// the refresh (those that the list sends itself while it handles one are inside their sender's
// time), its count and time, then the time outside the list's messages.
void PrintBreakdown(const variants::BarFields& bar, int points) {
    constexpr int kRuns = 20;
    std::map<std::string, std::pair<int, double>> kinds;
    double inList = 0;
    double total = 0;
    {
        MessageTimeline timeline({bar.hwndList}, {});
        for (int run = 0; run < kRuns; ++run) {
            variants::PrepareFontCoverage(bar);
            variants::RefreshVariantList(bar, true);
        }
        total = timeline.Stop() / kRuns;
        double outerEnd = -1;
        for (const TimedMessage& m : timeline.Messages()) {
            if (m.sent < outerEnd || m.returned < 0) {
                continue;
            }
            outerEnd = m.returned;
            auto& [count, ms] = kinds[MessageName(m.message)];
            ++count;
            ms += (m.returned - m.sent) / kRuns;
            inList += (m.returned - m.sent) / kRuns;
        }
    }
    std::printf("  a forced refresh at %d points recorded (mean of %d), %.3f ms:\n", points, kRuns,
                total);
    for (const auto& [name, figures] : kinds) {
        std::printf("    %-22s %3d sent  %7.3f ms\n", name.c_str(), figures.first / kRuns,
                    figures.second);
    }
    std::printf("    outside the list view       %7.3f ms\n", total - inList);
}

} // namespace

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
        PrintBreakdown(bar, points);
        refreshTotal += refresh;
        drawTotal += draw;
    }
    std::printf("refresh / draw: %.2f\n", refreshTotal / drawTotal);
    return 0;
}
