/*
 * Moves and resizes a tree of child windows in one deferred batch after their root window changed
 * size. Each anchor takes its reference rectangle at construction, so the tree has to be built
 * before the root is resized. LayoutTree then rereads the root, and Layout works down from parent
 * to child, placing each window from its own rectangles and its parent's reference and current
 * ones.
 */
#include "properties/WindowAnchor.h"

namespace glyphwell {

namespace {

constexpr UINT LayoutFlags =
    SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;
static_assert(LayoutFlags == 0x334);

properties::AnchorRect ToAnchorRect(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

RECT ToRect(const properties::AnchorRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

CWindowAnchor::CWindowAnchor(HWND hwnd)
    : m_reference(ReadWindowRect(hwnd)), m_current(m_reference), m_hwnd(hwnd) {}

// Non-popup windows are converted to the parent's client coordinates, which DeferWindowPos expects
// for a child: with the client origin at screen (100, 50), a left top corner of (110, 70) becomes
// (10, 20). Any failure gives an empty rectangle.
RECT CWindowAnchor::ReadWindowRect(HWND hwnd) {
    RECT rect{};
    if (GetWindowRect(hwnd, &rect) == FALSE) {
        return RECT{};
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    if ((style & WS_POPUP) == 0) {
        HWND parent = GetParent(hwnd);
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        if (ScreenToClient(parent, &corners[0]) == FALSE ||
            ScreenToClient(parent, &corners[1]) == FALSE) {
            return RECT{};
        }
        rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    return rect;
}

std::shared_ptr<CWindowAnchor> CWindowAnchor::AddChild(HWND child, bool anchorLeft) {
    auto anchor = std::make_shared<CWindowAnchor>(child);
    // The child points back to this anchor, which must therefore outlive it at the same address.
    anchor->m_parent = this;
    anchor->m_anchorLeft = anchorLeft;
    anchor->m_anchorTop = false;
    anchor->m_anchorRight = true;
    anchor->m_anchorBottom = false;
    m_children[child] = anchor;
    return anchor;
}

// Counts all descendants but not this window: two children, one with three of its own, give 5.
size_t CWindowAnchor::Count() const {
    size_t count = m_children.size();
    for (const auto& [hwnd, child] : m_children) {
        count += child->Count();
    }
    return count;
}

void CWindowAnchor::Layout(HDWP& batch) {
    if (m_parent == nullptr || batch == nullptr) {
        return;
    }
    const properties::AnchorPlacement placement = properties::PlaceAnchored(
        ToAnchorRect(m_reference), ToAnchorRect(m_current), ToAnchorRect(m_parent->m_reference),
        ToAnchorRect(m_parent->m_current),
        {m_anchorLeft, m_anchorTop, m_anchorRight, m_anchorBottom}, m_minSize, m_maxSize);
    // Set before the descent, because the children read it as their parent's current rectangle.
    m_current = ToRect(placement.current);
    if (properties::IsInPlace(ToAnchorRect(ReadWindowRect(m_hwnd)), placement)) {
        return;
    }
    // The handle may change with each call, so it is passed on by reference; once null, it stops
    // every later Layout.
    batch = DeferWindowPos(batch, m_hwnd, nullptr, m_current.left, m_current.top,
                           static_cast<int>(placement.width), static_cast<int>(placement.height),
                           LayoutFlags);
    for (const auto& [hwnd, child] : m_children) {
        child->Layout(batch);
    }
}

bool CWindowAnchor::LayoutTree() {
    m_current = ReadWindowRect(m_hwnd);
    const size_t count = Count();
    if (count == 0) {
        return true;
    }
    HDWP batch = BeginDeferWindowPos(static_cast<int>(count));
    if (batch == nullptr) {
        return false;
    }
    for (const auto& [hwnd, child] : m_children) {
        child->Layout(batch);
    }
    // A failed DeferWindowPos has freed the batch already.
    return batch != nullptr && EndDeferWindowPos(batch) != FALSE;
}

} // namespace glyphwell
