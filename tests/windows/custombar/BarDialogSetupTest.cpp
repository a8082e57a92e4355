// The bar's dialog as a host sees it against a host window of the test's own: what the open
// record carries and how the dialog stands when the host is asked to dock it, the list's set-up,
// its layout on WM_SIZE, a double click in it, and what the keys send. This program carries the
// DLL's resource script, so its own module serves dialog 124.
#include "custombar/BarDialogParts.h"
#include "plugin/FrameMap.h"
#include "host/PluginModule.h"
#include "host/SettingsStore.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphwell {
namespace {

// What the host saw of one open request, at the moment it came.
struct OpenRequest {
    uint64_t size = 0;
    HWND containerIn = nullptr;
    HWND dialog = nullptr;
    std::wstring title;
    // This and the two defaults after the next differ from what the test expects, so a value that
    // was not copied from the request shows up as a failure.
    int side = -1;
    DWORD reserved = 0xFFFFFFFF;
    bool dialogVisible = true;
    HWND dialogParent = nullptr;
};

// One logged message with the window that received it, since the log mixes those of the main
// window and of the dialog.
struct Sent {
    HWND target;
    UINT message;
    WPARAM wParam;
};

// These are globals because the window procedures are plain functions with no way to the fixture;
// SetUp empties them for each test.
std::vector<Sent> Log;
std::vector<OpenRequest> Opens;
// Not reset between tests, so each opened bar gets a new nonzero identifier.
UINT NextBarId = 40;
LRESULT AcceleratorCount = 0;
std::vector<ACCEL> Accelerators;

// Plays the host's main window. Opening a bar is answered in full: the request is recorded, a
// container is made, the dialog is moved into it, and the new identifier is returned. Other
// messages of the host's range are only logged.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case HOSTMSG_GET_VERSION:
        return 11000;
    case HOSTMSG_OPEN_CUSTOM_BAR: {
        Log.push_back({window, message, wParam});
        auto* info = reinterpret_cast<CustomBarOpenInfo*>(lParam);
        // Everything is copied before the docking below, which changes the dialog's parent, size
        // and the record itself.
        OpenRequest seen;
        seen.size = info->size;
        seen.containerIn = info->container;
        seen.dialog = info->dialog;
        seen.title = info->title != nullptr ? info->title : L"(null)";
        seen.side = info->side;
        seen.reserved = info->reserved;
        // IsWindowVisible also depends on the parents. The main window is created visible, so a
        // false here comes from the dialog itself.
        seen.dialogVisible = IsWindowVisible(info->dialog) != FALSE;
        seen.dialogParent = GetParent(info->dialog);
        Opens.push_back(seen);
        // A child of the main window, so it is destroyed together with it and needs no cleanup of
        // its own.
        HWND container = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 400,
                                         window, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetParent(info->dialog, container);
        MoveWindow(info->dialog, 0, 0, 300, 400, FALSE);
        // The caller learns its container only through the record; the message result is already
        // used for the identifier.
        info->container = container;
        return NextBarId++;
    }
    default:
        // The version query is answered above and leaves no trace in the log. The rest of this
        // range gets 0, except for the profile reading, which gets 1.
        if (message >= 0x0800 && message <= 0x08FF) {
            Log.push_back({window, message, wParam});
            return message == HOSTMSG_READ_PROFILE ? 1 : 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The bar's dialog as the host subclasses it to answer the accelerator question there.
WNDPROC DialogProcedure = nullptr;
// Put in front of the dialog's own procedure by the accelerator test. Without a buffer it answers
// only the count; with one it fills in the entries as well.
LRESULT CALLBACK AnsweringDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HOSTMSG_GET_ACCELERATORS) {
        Log.push_back({window, message, wParam});
        if (wParam != 0 && lParam != 0) {
            // Bounded by the caller's buffer and by the entries at hand, since AcceleratorCount is
            // set separately from the vector.
            const size_t count = std::min<size_t>(wParam, Accelerators.size());
            std::copy_n(Accelerators.begin(), count, reinterpret_cast<ACCEL*>(lParam));
        }
        return AcceleratorCount;
    }
    // The saved value may be a handle and not a real address, so it has to go through
    // CallWindowProcW.
    return CallWindowProcW(DialogProcedure, window, message, wParam, lParam);
}

// Counts over both windows; a test that cares who received a message looks at its target.
size_t CountSent(UINT message) {
    return static_cast<size_t>(std::count_if(
        Log.begin(), Log.end(), [message](const Sent& s) { return s.message == message; }));
}

class BarDialogSetupTest : public testing::Test {
protected:
    // Runs once for the suite. The window class must exist before SetUp creates a window of it,
    // and the module must be set before a bar loads its dialog from the resources.
    static void SetUpTestSuite() {
        WNDCLASSW host{};
        host.lpfnWndProc = HostProcedure;
        host.hInstance = GetModuleHandleW(nullptr);
        host.lpszClassName = L"GlyphwellBarDialogHost";
        RegisterClassW(&host);
        SetPluginModule(GetModuleHandleW(nullptr));
        // Held to the end of the function, so the table is loaded under its exclusive lock.
        ExclusiveLockGuard guard(ProcessSequenceTable().Lock());
        // A single registered sequence, U+845B with U+E0100, keeps the suite independent of a data
        // file.
        ProcessSequenceTable().LoadFromBytes("845B E0100; Adobe-Japan1; CID+1481\n", L"test");
    }
    void SetUp() override {
        Log.clear();
        Opens.clear();
        AcceleratorCount = 0;
        Accelerators.clear();
        m_main =
            CreateWindowExW(0, L"GlyphwellBarDialogHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 800, 600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        m_frame = CreateFrame();
        // The frame is handed its window directly; the bar's parent and the target of its commands
        // are checked against this handle.
        m_frame->m_hwndMain = m_main;
    }
    // The bar closes while its frame and main window still exist; then the frame goes, and the
    // window last.
    void TearDown() override {
        m_frame->m_bar->Close();
        m_frame.reset();
        DestroyWindow(m_main);
        // The key state belongs to the thread and outlives a test, so a Control key left down
        // would reach the next one.
        BYTE none[256] = {};
        SetKeyboardState(none);
    }

    CMyEditorCustomBar<CMyFrame>& Bar() { return *m_frame->m_bar; }

    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    HWND OpenBar() {
        Bar().Open();
        EXPECT_TRUE(Bar().IsOpen());
        return Bar().m_hWnd;
    }

    HWND m_main = nullptr;
    std::unique_ptr<CMyFrame> m_frame;
};

TEST_F(BarDialogSetupTest, OpenRecordAndTheDialogAsTheHostFindsThem) {
    HWND dialog = OpenBar();
    ASSERT_EQ(Opens.size(), 1u);
    const OpenRequest& seen = Opens[0];
    // Eight bytes of size, three 8-byte pointers and two 4-byte fields add up to 40 in a 64-bit
    // build.
    EXPECT_EQ(seen.size, 40u);
    EXPECT_EQ(seen.containerIn, nullptr);
    EXPECT_EQ(seen.dialog, dialog);
    EXPECT_EQ(seen.title, L"Glyphwell");
    EXPECT_EQ(seen.side, 2);
    EXPECT_EQ(seen.reserved, 0u);
    EXPECT_FALSE(seen.dialogVisible) << "hidden until the host has docked it";
    EXPECT_EQ(seen.dialogParent, m_main);
    // The dialog was hidden during the request and is visible once Open has returned, so it is
    // shown after the docking.
    EXPECT_TRUE(IsWindowVisible(dialog));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    // The system adds DS_3DLOOK to every dialog it creates.
    EXPECT_EQ(style & ~DWORD{WS_VISIBLE | DS_3DLOOK}, DWORD{WS_CHILD | DS_SETFONT | DS_FIXEDSYS})
        << std::hex << style;
}

TEST_F(BarDialogSetupTest, ListHasOneCentredImageColumnCheckBoxesAndInfoTips) {
    // The arrangement comes from the settings: from the top, as the template has it.
    {
        // The guard ends with this block, so the lock is free again before the bar opens.
        ExclusiveLockGuard guard(SettingsLock);
        PluginSettings.IvsListArrange = 1;
    }
    HWND dialog = OpenBar();
    HWND list = GetDlgItem(dialog, 1029);
    ASSERT_EQ(list, Bar().m_hwndList);
    const auto extended =
        static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // 0x404 is LVS_EX_CHECKBOXES (0x4) with LVS_EX_INFOTIP (0x400); further extended styles are
    // allowed.
    EXPECT_EQ(extended & 0x404u, 0x404u) << std::hex << extended;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(column.fmt & (LVCFMT_IMAGE | LVCFMT_JUSTIFYMASK), LVCFMT_IMAGE | LVCFMT_CENTER);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    // LVS_ALIGNTOP is 0, so it can only be recognised by comparing the whole masked field, not by
    // testing a bit.
    EXPECT_EQ(style & LVS_ALIGNMASK, static_cast<DWORD>(LVS_ALIGNTOP)) << "icons from the top";
    EXPECT_NE(GetFocus(), list) << "the dialog sets no default focus";
}

// The list's width is the given width less two borders: with a border of 1, 250 gives 248. A width
// of 1 would give -1 and is held at 0, so the right edge meets the left.
TEST_F(BarDialogSetupTest, SizeFillsTheBarOneBorderInFromEverySide) {
    HWND dialog = OpenBar();
    HWND list = Bar().m_hwndList;
    const int bx = GetSystemMetrics(SM_CXBORDER);
    const int by = GetSystemMetrics(SM_CYBORDER);
    const struct {
        int cx, cy;
        RECT expected;
    } cases[] = {
        {250, 180, {bx, by, 250 - bx, 180 - by}},
        {1, 1, {bx, by, bx, by}}, // the size never goes below 0
    };
    for (const auto& c : cases) {
        // The dialog itself keeps its size; only the message carries the new one, so the layout
        // has to come from lParam.
        SendMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.cx, c.cy));
        RECT place{};
        GetWindowRect(list, &place);
        // The expected edges are in the dialog's client coordinates. A RECT is mapped as two
        // points, hence the 2.
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, c.expected.left) << c.cx << " x " << c.cy;
        EXPECT_EQ(place.top, c.expected.top) << c.cx << " x " << c.cy;
        EXPECT_EQ(place.right, c.expected.right) << c.cx << " x " << c.cy;
        EXPECT_EQ(place.bottom, c.expected.bottom) << c.cx << " x " << c.cy;
    }
}

TEST_F(BarDialogSetupTest, EscapeInTheListRunsTheHostsCommandAndIsConsumed) {
    OpenBar();
    SetFocus(Bar().m_hwndList);
    // Cleared after opening and focusing, so that only what the key sends is counted.
    Log.clear();
    // Passed straight to PreTranslateMessage, as a message loop would do before dispatching it; no
    // key is really pressed.
    MSG key{Bar().m_hwndList, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_TRUE(Bar().PreTranslateMessage(&key));
    ASSERT_EQ(CountSent(HOSTMSG_RUN_COMMAND), 1u);
    EXPECT_EQ(Log.back().target, m_main);
    EXPECT_EQ(Log.back().wParam, 4409u);
}

// The bits come back in place, not shifted down to an index, so they compare directly with
// ListChecked and ListUnchecked.
UINT StateImage(HWND list, int item) {
    return static_cast<UINT>(
        SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
}

TEST_F(BarDialogSetupTest, ActivationFromTheListChecksTheItemAndUnchecksTheOthers) {
    HWND dialog = OpenBar();
    HWND list = Bar().m_hwndList;
    const LPARAM selectors[] = {0, 0xE0100, 0xE0101};
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        // Each item carries its selector in lParam, with 0 for the base alone.
        item.lParam = selectors[i];
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Without the list's focus these changes write nothing.
    SetItemStateImage(list, 0, ListChecked);
    // Focus comes only after item 0 is checked: from here on a change of check state counts as the
    // user's.
    SetFocus(list);
    // The last one checks item 2 and asks for its insertion, which this host, holding no
    // document, does not get; the list is then brought in line with that document: emptied.
    const struct {
        HWND from;
        int item;
        UINT expected[3];
        int itemsAfter;
    } cases[] = {
        {dialog, 2, {ListChecked, ListUnchecked, ListUnchecked}, 3}, // not from the list
        {list, -1, {ListChecked, ListUnchecked, ListUnchecked}, 3},  // no item
        {list, 2, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        NMITEMACTIVATE activate{};
        activate.hdr.hwndFrom = c.from;
        // The same identifier goes out for the row sent from the dialog, so only hwndFrom can tell
        // that row apart.
        activate.hdr.idFrom = 1029;
        activate.hdr.code = LVN_ITEMACTIVATE;
        activate.iItem = c.item;
        Log.clear();
        SendMessageW(dialog, WM_NOTIFY, 1029, reinterpret_cast<LPARAM>(&activate));
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), c.itemsAfter);
        for (int i = 0; i < c.itemsAfter; ++i) {
            EXPECT_EQ(StateImage(list, i), c.expected[i]) << "item " << i << " after " << c.item;
        }
        // Only the activation of an item reaches the host, by the insertion's reading.
        EXPECT_EQ(CountSent(HOSTMSG_QUERY_STATE) > 0, c.itemsAfter == 0);
    }
}

// The count and the entries are separate because the host answers them to two questions: first how
// many, then which.
struct AcceleratorCase {
    const char* name;
    LRESULT count;
    std::vector<ACCEL> entries;
    bool control;
    size_t asks;       // accelerator questions the dialog receives
    WPARAM runCommand; // 0: no command sent
};

// The first question gets the count and the second asks for that many entries, even when the count
// is 0. With Control and K down, the entry without FCONTROL is passed over and the next one
// matches 4124, which is sent on; the same keys bound to 4000 send nothing.
TEST_F(BarDialogSetupTest, AcceleratorsAreAskedTwiceEvenWhenTheHostHasNone) {
    HWND dialog = OpenBar();
    DialogProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnsweringDialog)));
    const AcceleratorCase cases[] = {
        {"NoneAnswered", 0, {}, false, 2, 0},
        {"Forwarded", 2, {{FVIRTKEY, 'K', 4000}, {FVIRTKEY | FCONTROL, 'K', 4124}}, true, 2, 4124},
        {"OtherCommand", 1, {{FVIRTKEY | FCONTROL, 'K', 4000}}, true, 2, 0},
    };
    for (const AcceleratorCase& c : cases) {
        SCOPED_TRACE(c.name);
        AcceleratorCount = c.count;
        Accelerators = c.entries;
        BYTE keys[256] = {};
        if (c.control) {
            // The high bit marks a key as held down.
            keys[VK_CONTROL] = 0x80;
        }
        SetKeyboardState(keys);
        SetFocus(Bar().m_hwndList);
        Log.clear();
        MSG key{Bar().m_hwndList, WM_KEYDOWN, 'K', 1, 0, {}};
        static_cast<void>(Bar().PreTranslateMessage(&key));
        EXPECT_EQ(CountSent(HOSTMSG_GET_ACCELERATORS), c.asks);
        if (c.asks == 2) {
            // Searched from the end, so it finds the later of the two questions, whose wParam must
            // be the count just answered.
            const auto second = std::find_if(Log.rbegin(), Log.rend(), [](const Sent& s) {
                return s.message == HOSTMSG_GET_ACCELERATORS;
            });
            EXPECT_EQ(second->wParam, static_cast<WPARAM>(c.count));
        }
        EXPECT_EQ(CountSent(HOSTMSG_RUN_COMMAND), c.runCommand != 0 ? 1u : 0u);
    }
    // The dialog's own procedure is put back before TearDown closes the bar.
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogProcedure));
}

} // namespace
} // namespace glyphwell
