// Each guard releases its handle at scope exit, the right way.
#include "platform/ScopeGuards.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace glyphwell::platform {
namespace {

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
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(ScopeGuardsTest, ReleasedGdiObjectStays) {
    HFONT font = MakeFont();
    {
        ScopedFont owner(font);
        EXPECT_EQ(owner.Release(), font);
    }
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    DeleteObject(font);
}

TEST(ScopeGuardsTest, MemoryDCIsDeletedAndSelectionPutBack) {
    HDC dc = nullptr;
    HFONT font = MakeFont();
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
    CountingObject** slot = pointer.Put();
    EXPECT_EQ(held.references, 0u);
    *slot = &next;
    EXPECT_EQ(pointer.Get(), &next);
    pointer.Reset();
    EXPECT_EQ(next.references, 0u);
}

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

} // namespace
} // namespace glyphwell::platform
