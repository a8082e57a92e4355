/*
 * Orders the list items by a stable split into covered and uncovered selectors, and sizes their
 * square images from the font height.
 */
#include "variants/ListOrder.h"

#include <algorithm>
#include <cmath>

namespace glyphwell {

std::vector<ListItemPlace> OrderListItems(const std::u32string& selectors,
                                          const std::u32string& covered, bool coveredFirst) {
    std::vector<ListItemPlace> leading;
    std::vector<ListItemPlace> trailing;
    leading.reserve(selectors.size());
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        // The image index is fixed before reordering: with selectors 0, A, B and only 0 and B
        // covered, the images run 0, 2, 1.
        const ListItemPlace place{selectors[i], static_cast<int>(i)};
        const bool isCovered =
            std::find(covered.begin(), covered.end(), selectors[i]) != covered.end();
        (coveredFirst && !isCovered ? trailing : leading).push_back(place);
    }
    leading.insert(leading.end(), trailing.begin(), trailing.end());
    return leading;
}

int GlyphImageSide(std::int32_t lfHeight) noexcept {
    // A height of -13 gives 15.6, hence 15.
    return static_cast<int>(std::fabs(static_cast<double>(lfHeight) * 1.2));
}

} // namespace glyphwell
