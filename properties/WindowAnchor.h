// Keeps child windows in place relative to the edges of their parent when the parent changes
// size. A tree of anchors is laid out in one deferred window-positioning batch:
//   1. build the root on the parent window and add the children;
//   2. move or resize the parent window;
//   3. LayoutTree(): the root takes the parent's new rectangle and moves every child at once.
#pragma once

#include "properties/AnchorGeometry.h"

#include <windows.h>

#include <map>
#include <memory>

namespace glyphwell {

class CWindowAnchor {
public:
    // Left and top anchored, right and bottom not; the reference is the window's rectangle now.
    explicit CWindowAnchor(HWND hwnd);
    CWindowAnchor(const CWindowAnchor&) = delete;
    CWindowAnchor& operator=(const CWindowAnchor&) = delete;

    // A new anchor for child that follows this window's right edge; its left edge keeps its
    // distance to the left edge when anchorLeft is set (it stretches), else to the right edge (it
    // moves at its width). Replaces an earlier anchor of the same window; the tree keeps it.
    std::shared_ptr<CWindowAnchor> AddChild(HWND child, bool anchorLeft);

    // Anchors below this one, at all depths.
    [[nodiscard]] size_t Count() const;

    // Puts this anchor's window, and then its descendants, into the batch. A window already in
    // place is left out together with its subtree. The batch handle is updated as
    // DeferWindowPos returns it, and is null once the batch failed (nothing more is added).
    void Layout(HDWP& batch);

    // Steps 3 and 4 of the tree's use, on the root: takes the root window's present rectangle as
    // m_current and lays every child out in one batch of exactly Count() windows. False when
    // the batch could not be opened or applied.
    bool LayoutTree();

    // A window's rectangle as an anchor reads it: the window rectangle, in the client coordinates
    // of its parent unless the window is a popup. All zero when it cannot be read.
    [[nodiscard]] static RECT ReadWindowRect(HWND hwnd);

    std::map<HWND, std::shared_ptr<CWindowAnchor>> m_children; // ordered by handle value
    CWindowAnchor* m_parent = nullptr;                         // not owned; null for the root
    RECT m_reference;
    RECT m_current;
    HWND m_hwnd;
    bool m_anchorLeft = true;
    bool m_anchorTop = true;
    bool m_anchorRight = false;
    bool m_anchorBottom = false;
    properties::AnchorSize m_maxSize; // 0: no limit
    properties::AnchorSize m_minSize; // 0: no limit
};

} // namespace glyphwell
