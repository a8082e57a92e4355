/*
 * Computes where an anchored window goes after its parent changed size. PlaceAnchored shifts the
 * edges that follow the parent's right or bottom edge by the growth since the reference layout,
 * then limits the size. IsInPlace compares a window with that result, so that a move which changes
 * nothing can be recognised.
 */
#include "properties/AnchorGeometry.h"

namespace glyphwell::properties {

namespace {

// Extents are taken modulo 2^32 and compared unsigned, as the window layer does.
uint32_t Extent(int32_t from, int32_t to) {
    return static_cast<uint32_t>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
}

// The minimum is applied last and so wins over a smaller maximum: 50 with maximum 40 and minimum
// 60 gives 60.
uint32_t Limited(uint32_t extent, uint32_t minimum, uint32_t maximum) {
    if (maximum != 0 && extent > maximum) {
        extent = maximum;
    }
    if (minimum != 0 && extent < minimum) {
        extent = minimum;
    }
    return extent;
}

// start + extent with the wrap-around of 32-bit window coordinates.
int32_t Advance(int32_t start, uint32_t extent) {
    return static_cast<int32_t>(static_cast<uint32_t>(start) + extent);
}

int32_t Shift(int32_t value, int32_t by) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

} // namespace

AnchorPlacement PlaceAnchored(const AnchorRect& reference, const AnchorRect& current,
                              const AnchorRect& parentReference, const AnchorRect& parentCurrent,
                              AnchorEdges edges, AnchorSize minSize, AnchorSize maxSize) {
    // Growth of the parent, not its movement: from 300 to 350 wide gives 50. When it shrinks, the
    // unsigned difference wraps and the cast turns it back into a negative number, -50 for 300 to
    // 250.
    const auto dx = static_cast<int32_t>(Extent(parentCurrent.left, parentCurrent.right) -
                                         Extent(parentReference.left, parentReference.right));
    const auto dy = static_cast<int32_t>(Extent(parentCurrent.top, parentCurrent.bottom) -
                                         Extent(parentReference.top, parentReference.bottom));
    AnchorPlacement placement;
    AnchorRect& next = placement.current;
    next = current;
    if (!edges.left) {
        next.left = Shift(reference.left, dx);
    }
    if (edges.right) {
        next.right = Shift(reference.right, dx);
    }
    if (!edges.top) {
        next.top = Shift(reference.top, dy);
    }
    if (edges.bottom) {
        next.bottom = Shift(reference.bottom, dy);
    }
    // The far edge is worked out again from the near one, so a size limit moves the right or
    // bottom edge even if that edge is anchored.
    placement.width = Limited(Extent(next.left, next.right), minSize.width, maxSize.width);
    next.right = Advance(next.left, placement.width);
    placement.height = Limited(Extent(next.top, next.bottom), minSize.height, maxSize.height);
    next.bottom = Advance(next.top, placement.height);
    return placement;
}

bool IsInPlace(const AnchorRect& present, const AnchorPlacement& placement) {
    return present.left == placement.current.left && present.top == placement.current.top &&
           Extent(present.left, present.right) == placement.width &&
           Extent(present.top, present.bottom) == placement.height;
}

} // namespace glyphwell::properties
