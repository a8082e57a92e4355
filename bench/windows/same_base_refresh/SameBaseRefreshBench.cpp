// An unforced refresh that finds the base the list already shows (a caret move along 邉 U+9089)
// against a forced one of the same base. The ratio is the refresh's own: the development host's
// caret move, which a real caret move brings with it, is timed beside it and not counted (it
// costs the host the same whatever the plug-in does, and is now most of the unforced figure).
#include "bench/windows/support/VariantBench.h"

#include <cstdio>

using namespace glyphwell;

int main() {
    bench::VariantBench fixture;
    if (!fixture.Start()) {
        return 0;
    }
    bench::VariantBench::UseSettings(L"HanaMinA", 32);
    fixture.SetDocument(L"\u9089\u9089");
    const variants::BarFields bar = fixture.Bar();
    variants::PrepareFontCoverage(bar);
    variants::RefreshVariantList(bar, true);
    const double forced = bench::SecondsPerRun([&] {
        variants::PrepareFontCoverage(bar);
        variants::RefreshVariantList(bar, true);
    });
    int column = 0;
    const double sameBase = bench::SecondsPerRun([&] {
        column ^= 1;
        fixture.Host().SetCaret(fixture.Main(), 0, column);
        variants::RefreshVariantList(bar, false);
    });
    const double caretAlone = bench::SecondsPerRun([&] {
        column ^= 1;
        fixture.Host().SetCaret(fixture.Main(), 0, column);
    });
    // The same refresh with the caret left where it is: it reads the caret, the target and the
    // settings and compares what the list was built from just as after a move.
    const double refreshAlone =
        bench::SecondsPerRun([&] { variants::RefreshVariantList(bar, false); });
    std::printf(
        "forced refresh %.3f ms, same-base unforced refresh %.3f ms (caret move included)\n",
        forced * 1e3, sameBase * 1e3);
    std::printf("  of which the caret move alone %.3f ms\n", caretAlone * 1e3);
    std::printf("same-base unforced refresh without the caret move %.3f ms\n", refreshAlone * 1e3);
    std::printf("same-base refresh with the caret move / forced: %.3f\n", sameBase / forced);
    std::printf("same-base refresh / forced: %.3f\n", refreshAlone / forced);
    return 0;
}
