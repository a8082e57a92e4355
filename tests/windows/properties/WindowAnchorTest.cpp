// CWindowAnchor on real windows: a popup parent in screen coordinates, child controls in its
// client coordinates, all moved in one batch.
#include "properties/WindowAnchor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace glyphwell {
namespace {

// Every test gets a fresh popup of 400 by 300 at (100, 100) and puts static controls into it. The
// usual path is to register controls with AddChild while everything still has its first size,
// widen the popup, call LayoutTree and read the rectangles back from Windows. That order matters,
// because the expected shifts are measured from the positions held before the widening. Resizing
// the popup leaves its children where they are, so a changed child rectangle comes from
// LayoutTree.
class WindowAnchorTest : public testing::Test {
protected:
    void SetUp() override {
        m_parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 100, 100, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }
    // Destroying the popup destroys its child windows too, so tests never release what Child
    // returns.
    void TearDown() override { DestroyWindow(m_parent); }

    HWND Child(HWND parent, int x, int y, int width, int height) {
        HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                                     parent, nullptr, nullptr, nullptr);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void.
        EXPECT_NE(child, nullptr);
        return child;
    }
    // Moves the right edge alone: by = 40 turns 100..500 into 100..540, while left, top and height
    // stay.
    void Widen(int by) {
        const RECT rect = CWindowAnchor::ReadWindowRect(m_parent);
        MoveWindow(m_parent, rect.left, rect.top, rect.right - rect.left + by,
                   rect.bottom - rect.top, FALSE);
    }
    static RECT Placed(HWND window) { return CWindowAnchor::ReadWindowRect(window); }

    HWND m_parent = nullptr;
};

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom, const char* what) {
    EXPECT_EQ(rect.left, left) << what;
    EXPECT_EQ(rect.top, top) << what;
    EXPECT_EQ(rect.right, right) << what;
    EXPECT_EQ(rect.bottom, bottom) << what;
}

TEST_F(WindowAnchorTest, ReadsAPopupInScreenCoordinatesAndAChildInItsParentsClient) {
    HWND child = Child(m_parent, 10, 20, 30, 40);
    ExpectRect(Placed(m_parent), 100, 100, 500, 400, "popup");
    // Relative to the parent's client area: 10 + 30 = 40 and 20 + 40 = 60, without the popup's own
    // offset of 100.
    ExpectRect(Placed(child), 10, 20, 40, 60, "child");
    ExpectRect(CWindowAnchor::ReadWindowRect(nullptr), 0, 0, 0, 0, "no window");
}

TEST_F(WindowAnchorTest, WidenedParentStretchesOrMovesItsChildren) {
    HWND stretching = Child(m_parent, 10, 20, 100, 20);
    HWND moving = Child(m_parent, 300, 250, 80, 25);
    HWND limited = Child(m_parent, 10, 60, 100, 20);
    HWND unanchored = Child(m_parent, 10, 100, 50, 20);
    CWindowAnchor root(m_parent);
    root.AddChild(stretching, true);
    root.AddChild(moving, false);
    // Unlimited, this control would grow to 140 wide and end at 150. The 0 sets no limit on the
    // height, which stays 20.
    root.AddChild(limited, true)->m_maxSize = {100, 0};
    Widen(40);
    ASSERT_TRUE(root.LayoutTree());
    ExpectRect(Placed(stretching), 10, 20, 150, 40, "left anchored: stretches by 40");
    ExpectRect(Placed(moving), 340, 250, 420, 275, "left free: moves by 40 at its width");
    ExpectRect(Placed(limited), 10, 60, 110, 80, "at most 100 wide, from its left edge");
    ExpectRect(Placed(unanchored), 10, 100, 60, 120, "not in the tree: stays");
    ExpectRect(root.m_current, 100, 100, 540, 400, "the root's new rectangle");
}

// Counts the moves a window receives.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) {
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowAnchorTest, ChildAlreadyInPlaceIsLeftOutWithItsSubtree) {
    // A child that keeps its rectangle (left and right edges stay): its subtree is not visited.
    HWND child = Child(m_parent, 10, 20, 200, 100);
    HWND grandchild = Child(child, 150, 10, 40, 20);
    int moves = 0;
    // The counter's address must be stored before the procedure is swapped, because CountingProc
    // dereferences it unchecked.
    SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&moves));
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc));
    CWindowAnchor root(m_parent);
    auto childAnchor = root.AddChild(child, true);
    // With the left edge anchored and the right one released, the child stays at 10..210 although
    // its parent grows by 40.
    childAnchor->m_anchorRight = false;
    // Visited, the grandchild would go to its (shifted) reference rectangle.
    auto grandchildAnchor = childAnchor->AddChild(grandchild, false);
    // Without this shift a visit would put the grandchild where it already is and go unnoticed;
    // with it, a visit would show as left = 157.
    grandchildAnchor->m_reference.left += 7;
    grandchildAnchor->m_reference.right += 7;
    Widen(40);
    ASSERT_TRUE(root.LayoutTree());
    // Zero also rules out a move to the same rectangle, which would still send
    // WM_WINDOWPOSCHANGING.
    EXPECT_EQ(moves, 0);
    ExpectRect(Placed(grandchild), 150, 10, 190, 30, "not visited");
}

TEST_F(WindowAnchorTest, HeightUnchangedMovesNoChildVertically) {
    HWND child = Child(m_parent, 10, 200, 100, 20);
    CWindowAnchor root(m_parent);
    root.AddChild(child, false);
    Widen(15);
    ASSERT_TRUE(root.LayoutTree());
    // Both vertical edges move by 15, 10..110 to 25..125, so the width of 100 is kept.
    ExpectRect(Placed(child), 25, 200, 125, 220, "moved right only");
}

TEST_F(WindowAnchorTest, CountsEveryAnchorBelowAndReplacesASecondAnchorOfAWindow) {
    HWND a = Child(m_parent, 0, 0, 10, 10);
    HWND b = Child(m_parent, 20, 0, 10, 10);
    HWND c = Child(m_parent, 40, 0, 50, 50);
    HWND c1 = Child(c, 0, 0, 5, 5);
    HWND c2 = Child(c, 10, 0, 5, 5);
    CWindowAnchor root(m_parent);
    root.AddChild(a, true);
    root.AddChild(b, true);
    auto anchorC = root.AddChild(c, true);
    anchorC->AddChild(c1, true);
    anchorC->AddChild(c2, false);
    // Three direct children plus two below c; the root does not count itself.
    EXPECT_EQ(root.Count(), 5u);
    EXPECT_EQ(anchorC->Count(), 2u);
    // Children are keyed by window handle, so a second anchor for b takes the first one's place
    // and the count stays 5.
    auto again = root.AddChild(b, false);
    EXPECT_EQ(root.Count(), 5u);
    EXPECT_EQ(root.m_children.at(b), again);
    EXPECT_EQ(again->m_parent, &root);
    EXPECT_FALSE(again->m_anchorLeft);
    EXPECT_FALSE(again->m_anchorTop);
    EXPECT_TRUE(again->m_anchorRight);
    EXPECT_FALSE(again->m_anchorBottom);
}

TEST_F(WindowAnchorTest, EmptyTreeNeedsNoBatch) {
    CWindowAnchor root(m_parent);
    Widen(10);
    // Having nothing to move counts as success, not as a failed layout.
    EXPECT_TRUE(root.LayoutTree());
    EXPECT_EQ(root.Count(), 0u);
}

} // namespace
} // namespace glyphwell
