// Each guard releases its handle at scope exit, the right way.
#include "platform/ScopeGuards.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace glyphwell::platform {
namespace {

// Checks the scope guards mostly against real Windows objects: a test keeps a raw copy of the
// handle, lets the guard's inner block end and then asks Windows whether the object still exists.
// MakeFont supplies a new font that the caller must delete or hand to a guard. CountingObject and
// RecordRedraw replace the COM object and the redraw call, so that releases and calls can be
// counted. The handle-count tests compare with the count at their start, not with zero.
HFONT MakeFont() {
    return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       L"Tahoma");
}

TEST(ScopeGuardsTest, GdiObjectIsDeleted) {
    HFONT font = MakeFont();
    ASSERT_NE(font, nullptr);
    {
        ScopedFont owner(font);
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(ScopeGuardsTest, ReleasedGdiObjectStays) {
    HFONT font = MakeFont();
    {
        ScopedFont owner(font);
        // After Release the guard no longer owns the font, so the test deletes it itself below.
        EXPECT_EQ(owner.Release(), font);
    }
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    DeleteObject(font);
}

TEST(ScopeGuardsTest, MemoryDCIsDeletedAndSelectionPutBack) {
    HDC dc = nullptr;
    HFONT font = MakeFont();
    // Declared outside the DC's block so that the font outlives the DC; a font must not be deleted
    // while it is selected into one.
    ScopedFont fontOwner(font);
    {
        ScopedMemoryDC memory(nullptr);
        dc = memory.Get();
        ASSERT_NE(dc, nullptr);
        HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
        {
            ScopedSelectObject select(dc, font);
            EXPECT_TRUE(select.Succeeded());
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        }
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);
    }
    EXPECT_EQ(GetObjectType(dc), 0u);
    // The font was put back out of the DC, so it can still be deleted afterwards.
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
}

TEST(ScopeGuardsTest, SavedDCStateIsRestoredAtScopeExit) {
    platform::ScopedGetDC screen(nullptr);
    platform::ScopedMemoryDC memory(screen.Get());
    SetTextColor(memory.Get(), RGB(1, 2, 3));
    {
        platform::ScopedSaveDC saved(memory.Get());
        ASSERT_TRUE(saved.Saved());
        SetTextColor(memory.Get(), RGB(200, 100, 50));
        SetBkMode(memory.Get(), TRANSPARENT);
    }
    EXPECT_EQ(GetTextColor(memory.Get()), RGB(1, 2, 3));
    // OPAQUE is the background mode of a new DC; the test never set it, so it can only come from
    // the saved state.
    EXPECT_EQ(GetBkMode(memory.Get()), OPAQUE);
    platform::ScopedSaveDC none(nullptr);
    EXPECT_FALSE(none.Saved());
}

TEST(ScopeGuardsTest, WindowDCIsGivenBack) {
    ScopedGetDC screen(nullptr);
    EXPECT_NE(screen.Get(), nullptr);
}

TEST(ScopeGuardsTest, MenuIsDestroyed) {
    HMENU menu = CreatePopupMenu();
    {
        ScopedMenu owner(menu);
        EXPECT_TRUE(IsMenu(menu));
    }
    EXPECT_FALSE(IsMenu(menu));
}

TEST(ScopeGuardsTest, CriticalSectionIsLeftAtScopeExit) {
    CriticalSection section;
    // A critical section lets its owning thread enter again, so only another thread can tell
    // whether it is held. Leave must run on the thread that entered, and join comes before the
    // result is read.
    auto tryFromAnotherThread = [&section] {
        bool entered = false;
        std::thread other([&] {
            entered = section.TryEnter();
            if (entered) {
                section.Leave();
            }
        });
        other.join();
        return entered;
    };
    {
        CriticalSectionGuard guard(section);
        {
            CriticalSectionGuard again(section); // its holder may enter again
        }
        EXPECT_FALSE(tryFromAnotherThread()) << "held by this thread";
    }
    EXPECT_TRUE(tryFromAnotherThread()) << "released by the guard";
}

// Stands in for a COM object: the pointer only ever calls Release.
struct CountingObject {
    // Nothing is deleted at 0, so a test can still read the count afterwards. The count is
    // unsigned: a second release would wrap it to a huge value and fail the comparison with 0.
    ULONG Release() { return --references; }
    ULONG references = 1;
};

TEST(ScopeGuardsTest, ComPointerReleasesOnceAcrossMoves) {
    CountingObject object;
    {
        ComPtr<CountingObject> first(&object);
        ComPtr<CountingObject> second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), &object);
        EXPECT_EQ(object.references, 1u);
    }
    EXPECT_EQ(object.references, 0u);
}

TEST(ScopeGuardsTest, ComPointerPutReleasesWhatItHeld) {
    CountingObject held;
    CountingObject next;
    ComPtr<CountingObject> pointer(&held);
    // Put releases the held object at once and returns the address of the pointer for a callee to
    // fill. What is stored there is taken over with its one reference, so Reset brings next from 1
    // to 0.
    CountingObject** slot = pointer.Put();
    EXPECT_EQ(held.references, 0u);
    *slot = &next;
    EXPECT_EQ(pointer.Get(), &next);
    pointer.Reset();
    EXPECT_EQ(next.references, 0u);
}

// At namespace scope because RecordRedraw is a plain function without a context argument; the test
// clears it before use.
std::vector<std::pair<HWND, BOOL>> RedrawCalls;
void RecordRedraw(HWND window, BOOL enable) {
    RedrawCalls.emplace_back(window, enable);
}

TEST(ScopeGuardsTest, ViewRedrawIsPausedAndResumed) {
    RedrawCalls.clear();
    HWND window = reinterpret_cast<HWND>(0x1234);
    {
        ScopedViewRedraw pause(window, RecordRedraw);
        ASSERT_EQ(RedrawCalls.size(), 1u);
        EXPECT_EQ(RedrawCalls[0], std::make_pair(window, FALSE));
    }
    ASSERT_EQ(RedrawCalls.size(), 2u);
    EXPECT_EQ(RedrawCalls[1], std::make_pair(window, TRUE));
}

// The live count goes up with each handle a guard takes and down when the guard frees it; a move
// hands the one handle over, so it is freed once.
TEST(ScopeGuardsTest, LiveHandleCountFollowsTakeAndFree) {
    const long start = LiveHandleCount::Get();
    {
        ScopedFont font(MakeFont());
        ScopedMemoryDC dc(nullptr);
        EXPECT_EQ(LiveHandleCount::Get(), start + 2);
        HFONT handle = font.Get();
        // The count stays at start + 2 because the font changes owner without being taken again,
        // and the emptied source has nothing to free.
        ScopedFont moved(std::move(font));
        EXPECT_EQ(font.Get(), nullptr);
        EXPECT_EQ(moved.Get(), handle);
        EXPECT_EQ(LiveHandleCount::Get(), start + 2);
    }
    EXPECT_EQ(LiveHandleCount::Get(), start);
}

// An image list given to a control stays counted until it is taken back and destroyed.
TEST(ScopeGuardsTest, ImageListGivenAwayIsCountedOnce) {
    const long start = LiveHandleCount::Get();
    HIMAGELIST given = nullptr;
    {
        ScopedImageList images(ImageList_Create(16, 16, ILC_COLOR8, 0, 0));
        ASSERT_NE(images.Get(), nullptr);
        given = images.Release();
    }
    EXPECT_EQ(LiveHandleCount::Get(), start + 1);
    EXPECT_EQ(ImageList_GetImageCount(given), 0);
    // Adopt must not count the list again: creation made it start + 1, Release kept it there, and
    // Reset brings it back to start. A second count would leave start + 1.
    ScopedImageList::Adopt(given).Reset();
    EXPECT_EQ(LiveHandleCount::Get(), start);
}

TEST(ScopeGuardsTest, FlagIsSetForTheScopeAndGivenBackItsValue) {
    bool busy = false;
    {
        ScopedFlag outer(busy);
        EXPECT_TRUE(busy);
        {
            // The guard puts back the value it found: the inner one found true and leaves true,
            // the outer one found false and clears the flag.
            ScopedFlag inner(busy);
            EXPECT_TRUE(busy);
        }
        EXPECT_TRUE(busy) << "the inner scope must not clear what the outer one set";
    }
    EXPECT_FALSE(busy);
}

TEST(ScopeGuardsTest, WindowRedrawIsPausedForTheScope) {
    // Created visible, since otherwise the check inside the scope would prove nothing, and as a
    // popup without a parent, because IsWindowVisible also depends on the parents.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        ScopedWindowRedraw pause(window);
        // A window whose redraw is off loses WS_VISIBLE until redraw is on again.
        EXPECT_FALSE(IsWindowVisible(window));
    }
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
}

} // namespace
} // namespace glyphwell::platform
