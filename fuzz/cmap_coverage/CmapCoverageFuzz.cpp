// Any bytes as a 'cmap' table: the readers must stay inside them, and what they give must hold
// together: pairs sorted, an exactly sized list, only IVS selectors and characters, and
// CmapHasIvsSelector true whenever any pair was found.
#include "variants/CmapCoverage.h"
#include "variants/IvsSelector.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glyphwell;
    const opentype::Bytes table(data, size);
    CoverageList coverage;
    ReadIvsCoverage(table, coverage);
    const bool hasIvsSelector = CmapHasIvsSelector(table);

    const auto pairs = coverage.Pairs();
    if (!std::is_sorted(pairs.begin(), pairs.end()) || coverage.Capacity() != coverage.Count() ||
        (coverage.Empty() != (pairs.data() == nullptr)) ||
        coverage.Count() > kMaxListedCoveragePairs || (!coverage.Empty() && !hasIvsSelector)) {
        std::abort();
    }
    for (const CoveragePair& pair : pairs) {
        if (!IsIvsSelector(pair.selector) || pair.codePoint > 0x10FFFF) {
            std::abort();
        }
    }
    // The selectors of the first and the last base, as the list refresh asks for them.
    if (!coverage.Empty()) {
        std::u32string selectors;
        for (const CoveragePair& base : {pairs.front(), pairs.back()}) {
            CoveredSelectors(base.codePoint, coverage, selectors);
            if (selectors.empty() || !std::is_sorted(selectors.begin(), selectors.end())) {
                std::abort();
            }
        }
    }
    // Reading again into the filled list gives the same pairs.
    CoverageList again;
    ReadIvsCoverage(table, again);
    ReadIvsCoverage(table, again);
    if (!std::equal(pairs.begin(), pairs.end(), again.Pairs().begin(), again.Pairs().end())) {
        std::abort();
    }
    return 0;
}
