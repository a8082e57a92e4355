/*
 * Works out a centred dialog's corner and the correction for the font size edit. CenteredOrigin
 * treats each axis alone, centring first and pushing inside the area afterwards.
 */
#include "properties/DialogRules.h"

namespace glyphwell::properties {

namespace {

// Centre of [low, high] minus half the extent, each division truncating toward zero.
int32_t CentredStart(int32_t low, int32_t high, int32_t extent) {
    // Summed in 64 bits so that large coordinates cannot overflow. For 0 to 1921 and an extent of
    // 801, the start is 960 - 400 = 560.
    const int64_t middle = (static_cast<int64_t>(low) + high) / 2;
    return static_cast<int32_t>(middle - extent / 2);
}

int32_t PushedInside(int32_t start, int32_t extent, int32_t low, int32_t high) {
    if (static_cast<int64_t>(start) + extent > high) {
        start = static_cast<int32_t>(static_cast<int64_t>(high) - extent);
    }
    // Tested last, so the low edge wins when the extent does not fit.
    return start < low ? low : start;
}

} // namespace

DialogOrigin CenteredOrigin(const AnchorRect& reference, const AnchorRect& area, int32_t width,
                            int32_t height) {
    DialogOrigin origin;
    origin.x = PushedInside(CentredStart(reference.left, reference.right, width), width, area.left,
                            area.right);
    origin.y = PushedInside(CentredStart(reference.top, reference.bottom, height), height, area.top,
                            area.bottom);
    return origin;
}

std::optional<uint32_t> FontSizeOnLeavingEdit(bool translated, uint32_t value) {
    if (!translated || static_cast<int32_t>(value) < static_cast<int32_t>(MinFontSizeInEdit)) {
        return MinFontSizeInEdit;
    }
    if (value > MaxFontSizeInEdit) {
        return MaxFontSizeInEdit;
    }
    return std::nullopt;
}

} // namespace glyphwell::properties
