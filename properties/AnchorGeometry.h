// The arithmetic of the anchor layout, without windows: where an anchored window goes when the
// rectangle of the window above it changed. CWindowAnchor reads and moves the windows around it.
#pragma once

#include <cstdint>

namespace glyphwell::properties {

struct AnchorRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Which edges keep their distance to the parent's edges. A left or top edge that is not anchored
// keeps its distance to the parent's right or bottom edge instead; a right or bottom edge that is
// not anchored stays put.
struct AnchorEdges {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};

// Largest and smallest width and height; 0 means no limit.
struct AnchorSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct AnchorPlacement {
    AnchorRect current; // the new rectangle, right and bottom already limited
    uint32_t width = 0;
    uint32_t height = 0;
};

// The new rectangle of an anchored window: reference is where it stood when the parent had
// parentReference, current where the last layout put it; parentCurrent is the parent's rectangle
// now. Widths and heights are compared unsigned, so a rectangle turned inside out counts as huge.
[[nodiscard]] AnchorPlacement PlaceAnchored(const AnchorRect& reference, const AnchorRect& current,
                                            const AnchorRect& parentReference,
                                            const AnchorRect& parentCurrent, AnchorEdges edges,
                                            AnchorSize minSize, AnchorSize maxSize);

// True when a window at rectangle present already has the placement's position and size.
[[nodiscard]] bool IsInPlace(const AnchorRect& present, const AnchorPlacement& placement);

} // namespace glyphwell::properties
