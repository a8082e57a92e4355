/*
 * Turns the edit control's boundary positions into the shown ones and finds the boundary a click
 * belongs to. ShownBoundaries removes the advance of each collapsed selector; NearestShownBoundary
 * then searches its result with the same spans. Both rely on SelectorStart to split base from
 * selector.
 */
#include "devhost/ShownLayout.h"

#include <algorithm>
#include <cstdlib>

namespace devhost {

size_t SelectorStart(const SequenceSpan& span) {
    return span.offset + span.units - (span.selector >= 0x10000 ? 2 : 1);
}

std::vector<int> ShownBoundaries(const std::vector<int>& editX,
                                 const std::vector<SequenceSpan>& collapsed) {
    std::vector<int> shown = editX;
    for (const SequenceSpan& span : collapsed) {
        const size_t selector = SelectorStart(span);
        const size_t end = span.offset + span.units;
        // Without a boundary at the span's end the selector's advance is unknown, so the span is
        // left as laid out.
        if (end >= editX.size()) {
            continue;
        }
        for (size_t i = selector + 1; i < shown.size(); ++i) {
            // With editX 0, 10, 10, 25, 35 and a selector at units 1 to 2, the result is 0, 10,
            // 10, 10, 20. Differences come from editX, not shown, so the shifts of several spans
            // simply add up.
            shown[i] -= editX[std::min(i, end)] - editX[selector];
        }
    }
    return shown;
}

size_t NearestShownBoundary(std::wstring_view lineText, const std::vector<int>& shownX,
                            const std::vector<SequenceSpan>& collapsed, int x) {
    size_t best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < shownX.size() && i <= lineText.size(); ++i) {
        const bool insidePair = i > 0 && i < lineText.size() && IsLowSurrogate(lineText[i]) &&
                                IsHighSurrogate(lineText[i - 1]);
        const bool insideSequence =
            std::any_of(collapsed.begin(), collapsed.end(),
                        [i](const SequenceSpan& span) { return i == SelectorStart(span); });
        if (insidePair || insideSequence) {
            continue;
        }
        const int distance = std::abs(shownX[i] - x);
        // The strict comparison keeps the earlier boundary on a tie; -1 means none was taken yet.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace devhost
