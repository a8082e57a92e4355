// The panel's list as a person uses it: check boxes that work as radio buttons, the keys, the
// context menu and the info tips.
#include "BarHostFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace glyphwell::test {
namespace {

using devhost::CheckMessages;

// The selectors lie beyond U+FFFF, so each takes two UTF-16 units. In the cases below, 0 stands
// for the base character alone.
constexpr uint32_t Vs17 = 0xE0100;
constexpr uint32_t Vs18 = 0xE0101;
constexpr uint32_t Vs19 = 0xE0102;

// Splits the selector into a surrogate pair, since wchar_t holds 16 bits on Windows. For Vs18,
// 0xE0101 - 0x10000 is 0xD0101; its upper bits 0x340 give 0xDB40 and its lower ten bits 0x101 give
// 0xDD01. With 0 the subtraction would wrap around, so the base is returned unchanged.
std::wstring WithSelector(uint32_t selector) {
    std::wstring text = Kuzu;
    if (selector != 0) {
        const uint32_t v = selector - 0x10000;
        text += static_cast<wchar_t>(0xD800 + (v >> 10));
        text += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    }
    return text;
}

// Keeps the list of the window opened last in m_list, which is null until OpenOn has run. A test
// that counts messages clears the log after OpenOn, so that those of opening do not count.
class BarListTest : public BarHostTest {
protected:
    // A window holding 葛 (with a selector when given) and its open bar.
    HWND OpenOn(uint32_t selector, devhost::HostOptions options = {}) {
        StartWithSettings(options);
        HWND main = NewWindow(WithSelector(selector));
        EXPECT_TRUE(Toggle(main));
        m_list = List(main);
        return main;
    }

    // Counts insertions and commands together: a rewrite deletes by a command and then inserts, so
    // 0 rules out even half an edit. The count runs from the last ClearLog.
    size_t Edits() const {
        return CountMessages(m_host->Messages(), devhost::kMsgInsertText) +
               CountMessages(m_host->Messages(), devhost::kMsgRunCommand);
    }

    HWND m_list = nullptr;
};

struct ClickCase {
    const char* name;
    uint32_t inDocument; // selector after 葛, 0 for none
    uint32_t clicked;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckBoxClickTest : public BarListTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(CheckBoxClickTest, ClickWritesTheItemsSequenceAndUnchecksTheOthers) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const ClickCase& c = GetParam();
    HWND main = OpenOn(c.inDocument);
    ASSERT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{c.inDocument});
    const int item = ItemOf(m_list, c.clicked);
    ASSERT_GE(item, 0);
    m_host->ClearLog();
    ClickCheckBox(m_list, item);
    EXPECT_EQ(m_host->Text(main), WithSelector(c.clicked));
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{c.clicked});
    int64_t line = -1;
    int64_t column = -1;
    m_host->Caret(main, &line, &column);
    EXPECT_EQ(column, 0) << "the caret is back before the base";
    // The view's painting pauses around the edit; the edit itself is one delete and one insert.
    EXPECT_SEQUENCE(CheckMessages(m_host->Messages(),
                                  {
                                      {WM_SETREDRAW, FALSE},
                                      {devhost::kMsgGetCaretPos, 2},
                                      {devhost::kMsgRunCommand, 4135},
                                      {devhost::kMsgInsertText, 1},
                                      {devhost::kMsgSetCaretPos, 2},
                                      {WM_SETREDRAW, TRUE},
                                  },
                                  SequenceMode::Contained));
    EXPECT_EQ(CountMessages(m_host->Messages(), devhost::kMsgInsertText), 1u);
}

// In the third case removing the selector also takes one command and one insertion, because the
// base is written again alone.
const ClickCase ClickCases[] = {
    {"AddsASelector", 0, Vs18},
    {"ReplacesTheSelector", Vs17, Vs19},
    {"FirstItemRemovesTheSelector", Vs18, 0},
};
INSTANTIATE_TEST_SUITE_P(Click, CheckBoxClickTest, testing::ValuesIn(ClickCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BarListTest, ClickOnTheCheckedItemChangesNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(Vs17);
    m_host->ClearLog();
    // A plain list check box would clear on this click. As with a radio button, the checked item
    // has to stay checked, and the text is not rewritten with the same sequence.
    ClickCheckBox(m_list, ItemOf(m_list, Vs17));
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs17}) << "it stays checked";
    EXPECT_EQ(m_host->Text(main), WithSelector(Vs17));
    EXPECT_EQ(Edits(), 0u);
}

TEST_F(BarListTest, ArrowKeysMoveTheSelectionAndWriteNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    m_host->ClearLog();
    PressKey(m_list, VK_RIGHT);
    PressKey(m_list, VK_DOWN);
    // With -1 the search covers the list from its first item, and the answer is -1 when nothing is
    // selected. Requiring more than 0 fails both for a lost selection and for one still on the
    // first item.
    const auto selected =
        SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    EXPECT_GT(selected, 0) << "the selection moved";
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{0});
    EXPECT_EQ(m_host->Text(main), Kuzu);
    EXPECT_EQ(Edits(), 0u);
}

// Sets a check mark by message while the text view has the focus. Such a change must not be taken
// for a click, or merely updating the marks could edit the document.
TEST_F(BarListTest, StateChangesWithoutTheListsFocusWriteNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    FocusOn(m_host->ViewOf(main));
    m_host->ClearLog();
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    // The state image index sits in bits 12 to 15, so 0x2000 is index 2, the checked box. The mask
    // leaves the other state bits as they are.
    state.state = 0x2000;
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(ItemOf(m_list, Vs18)),
                 reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(m_host->Text(main), Kuzu);
    EXPECT_EQ(Edits(), 0u);
}

TEST_F(BarListTest, EnterChecksTheSelectedItem) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    const int item = ItemOf(m_list, Vs19);
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Its state stays 0 under the selection mask, so it clears the selection. Sent to item -1 it
    // applies to the whole list, which leaves the item selected next as the single one Enter can
    // act on.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&select));
    PressKey(m_list, VK_RETURN);
    EXPECT_EQ(m_host->Text(main), WithSelector(Vs19));
    EXPECT_EQ(CheckedSelectors(m_list), std::vector<uint32_t>{Vs19});

    // Again on the item now checked: nothing more is written.
    m_host->ClearLog();
    PressKey(m_list, VK_RETURN);
    EXPECT_EQ(Edits(), 0u);
}

TEST_F(BarListTest, EnterWithNothingSelectedIsConsumedAndDoesNothing) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    m_host->ClearLog();
    FocusOn(m_list);
    // The key goes straight to the plug-in's procedure and not through the queue, so that its
    // return value can be checked: TRUE consumes the key although there is no item to check.
    MSG enter{m_list, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    EXPECT_EQ(m_host->PlugInProc(main, 0x90B, 0, reinterpret_cast<LPARAM>(&enter)), TRUE);
    EXPECT_EQ(m_host->Text(main), Kuzu);
    EXPECT_EQ(Edits(), 0u);
    EXPECT_EQ(m_host->PlugInProc(main, 0x90B, 0, 0), 0) << "no message, no answer";
}

TEST_F(BarListTest, EscapeRunsTheHostsCommand4409) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    m_host->ClearLog();
    PressKey(m_list, VK_ESCAPE);
    EXPECT_SEQUENCE(CheckMessages(MessagesTo(main), {{devhost::kMsgRunCommand, 4409}}));
    EXPECT_EQ(GetFocus(), m_host->ViewOf(main)) << "the host's command focused the text";
}

struct AcceleratorCase {
    const char* name;
    WPARAM key;
    std::vector<int> held;
    UINT forwarded; // 0: not forwarded by the plug-in
};

void PrintTo(const AcceleratorCase& c, std::ostream* out) {
    *out << c.name;
}

class AcceleratorTest : public BarListTest, public testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, OnlyTheHostsWindowCommandsAreForwarded) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    const AcceleratorCase& c = GetParam();
    HWND main = OpenOn(0);
    m_host->ClearLog();
    FocusOn(m_list);
    // SetKeyboardState replaces the whole table of the calling thread, and the high bit of an
    // entry means that the key is down. The modifiers have to be set before the call, because the
    // key message does not carry them.
    BYTE keys[256] = {};
    for (const int modifier : c.held) {
        keys[modifier] = 0x80;
    }
    SetKeyboardState(keys);
    MSG key{m_list, WM_KEYDOWN, c.key, 1, 0, {}};
    const LRESULT consumed = m_host->PlugInProc(main, 0x90B, 0, reinterpret_cast<LPARAM>(&key));
    // An empty table releases the modifiers, so that they do not reach later tests on the same
    // thread.
    BYTE none[256] = {};
    SetKeyboardState(none);
    // A key that is not forwarded goes on to the dialog's own keyboard handling, which takes
    // every key of its controls.
    EXPECT_NE(consumed, 0);
    std::vector<ExpectedMessage> expected;
    if (c.forwarded != 0) {
        expected.push_back({devhost::kMsgRunCommand, c.forwarded});
    }
    EXPECT_SEQUENCE(CheckMessages(MessagesTo(main), expected));
    // The host's table is fetched in two steps, first its size and then its entries. The log was
    // cleared after opening, so the table is asked for while the bar is in use, even in the cases
    // that forward nothing.
    EXPECT_SEQUENCE(CheckMessages(m_host->Messages(),
                                  {{devhost::kMsgGetAccelerators, 0, L"count query"},
                                   {devhost::kMsgGetAccelerators, std::nullopt, L"fill"}},
                                  SequenceMode::Contained));
}

// The modifiers have to match exactly: F6 alone gives 4125 and Shift+F6 gives 4124, while Alt+F6
// matches neither and forwards nothing.
const AcceleratorCase AcceleratorCases[] = {
    {"CtrlTabIsNextWindow", VK_TAB, {VK_CONTROL}, 4125},
    {"CtrlShiftTabIsPreviousWindow", VK_TAB, {VK_CONTROL, VK_SHIFT}, 4124},
    {"F6IsNextWindow", VK_F6, {}, 4125},
    {"ShiftF6IsPreviousWindow", VK_F6, {VK_SHIFT}, 4124},
    {"AltMakesAnotherKey", VK_F6, {VK_MENU}, 0},
    {"CtrlNIsTheHostsOwn", 'N', {VK_CONTROL}, 0},
    {"UnboundKey", 'Q', {VK_CONTROL}, 0},
};
INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTest, testing::ValuesIn(AcceleratorCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BarListTest, HostWithoutAcceleratorsAtTheBarGetsNoKeyForwarded) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    devhost::HostOptions options;
    options.answerAccelerators = false;
    HWND main = OpenOn(0, options);
    m_host->ClearLog();
    FocusOn(m_list);
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG key{m_list, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    m_host->PlugInProc(main, 0x90B, 0, reinterpret_cast<LPARAM>(&key));
    BYTE none[256] = {};
    SetKeyboardState(none);
    EXPECT_EQ(CountMessages(m_host->Messages(), devhost::kMsgRunCommand), 0u);
}

TEST_F(BarListTest, InfoTipNamesEveryCollectionAndIdentifier) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    OpenOn(0);
    HWND dialog = GetParent(m_list);
    // The capacity includes the terminator: 12 leaves room for the 11 characters of "Unicode: U+",
    // and 1 for the terminator alone. In the second case the notification names the dialog as its
    // sender but keeps the list's control id, so the window handle has to tell the two apart.
    const struct {
        int capacity;
        HWND sender;
        std::wstring expected;
    } cases[] = {
        {260, m_list, L"Unicode: U+845B U+E0102\nHanyo-Denshi: JA1975\nMoji_Joho: MJ022335"},
        {260, nullptr, L"untouched"},
        {12, m_list, L"Unicode: U+"},
        {1, m_list, L""},
    };
    for (const auto& c : cases) {
        // '#' far past the capacity; "untouched" first where the tip must leave it.
        std::wstring buffer(static_cast<size_t>(c.capacity) + 16, L'#');
        if (c.sender == nullptr) {
            // Ten characters replace ten, nine letters and a terminator, so the buffer keeps its
            // length and the '#' at the capacity stays in place.
            buffer.replace(0, 10, std::wstring(L"untouched") + L'\0');
        }
        NMLVGETINFOTIPW tip{};
        tip.hdr.hwndFrom = c.sender != nullptr ? c.sender : dialog;
        tip.hdr.idFrom = 1029;
        tip.hdr.code = LVN_GETINFOTIPW;
        tip.pszText = buffer.data();
        tip.cchTextMax = c.capacity;
        tip.iItem = ItemOf(m_list, Vs19);
        SendMessageW(dialog, WM_NOTIFY, 1029, reinterpret_cast<LPARAM>(&tip));
        EXPECT_EQ(std::wstring(buffer.c_str()), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], L'#') << "nothing past the buffer";
    }
}

// Finds the thread's popup menu, notes where it is, and picks its first item.
struct MenuPicker {
    // Searches on its own thread, because the menu's modal loop holds the test's thread until the
    // menu closes. It looks up to 300 times with 10 ms between, about three seconds, so a menu
    // that does not appear ends the search instead of hanging it.
    explicit MenuPicker(DWORD thread)
        : worker([this, thread] {
              for (int i = 0; i < 300 && !found; ++i) {
                  EnumThreadWindows(
                      thread,
                      [](HWND window, LPARAM self) {
                          wchar_t name[16] = {};
                          GetClassNameW(window, name, 16);
                          // "#32768" is the system's window class for menus. The visibility check
                          // passes over a menu window that exists but is not shown yet, whose
                          // rectangle may not be final.
                          if (lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(window)) {
                              auto* picker = reinterpret_cast<MenuPicker*>(self);
                              GetWindowRect(window, &picker->place);
                              picker->found = true;
                              // Posted, so the worker does not wait for the menu's thread. Down
                              // moves to the first item and Enter chooses it, which also ends the
                              // modal loop.
                              PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
                              PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
                              return FALSE;
                          }
                          return TRUE;
                      },
                      reinterpret_cast<LPARAM>(this));
                  Sleep(10);
              }
          }) {}
    // Destroying a joinable std::thread ends the program, so the worker is joined even when an
    // ASSERT leaves the test early.
    ~MenuPicker() { worker.join(); }
    MenuPicker(const MenuPicker&) = delete;
    MenuPicker& operator=(const MenuPicker&) = delete;

    std::atomic<bool> found{false};
    RECT place{};
    // Has to stay the last member: members are initialised in order of declaration, and the thread
    // uses found and place as soon as it starts.
    std::thread worker;
};

TEST_F(BarListTest, KeyboardMenuOpensOnTheMonitorAndItsItemOpensTheProperties) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    HWND main = OpenOn(0);
    // The properties command checks the requirements first; an old host makes that visible.
    m_host->SetVersion(10999);
    devhost::ModalAnswerer answerer;
    // Prepared before the menu opens, since a modal message box would hold the test's thread until
    // it is answered.
    answerer.Answer(L"Glyphwell", L"", IDOK);
    m_host->ClearLog();
    {
        MenuPicker picker(GetCurrentThreadId());
        // Shift+F10 in the list: the system asks for the menu at (-1, -1).
        FocusOn(m_list);
        BYTE keys[256] = {};
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        PostMessageW(m_list, WM_SYSKEYDOWN, VK_F10, 1);
        PostMessageW(m_list, WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xC0000001u));
        m_host->Pump();
        BYTE none[256] = {};
        SetKeyboardState(none);
        // Joined before found and place are read: place is a plain RECT, and the join makes the
        // worker's writes visible here.
        picker.worker.join();
        // The destructor joins again, and joining a finished thread twice throws, so an empty
        // thread takes its place.
        picker.worker = std::thread([] {});
        ASSERT_TRUE(picker.found) << "no popup menu appeared";
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &monitor);
        EXPECT_GE(picker.place.left, monitor.rcWork.left);
    }
    ASSERT_TRUE(answerer.WaitForSeen(1, 5000)) << "the properties command ran";
    EXPECT_EQ(answerer.Seen()[0].text, L"Windows 7 以上、EmEditor Version 11 以上が必要です。");
    EXPECT_EQ(CountMessages(MessagesTo(main), devhost::kMsgGetVersion), 1u);
}

} // namespace
} // namespace glyphwell::test

namespace glyphwell::test {
namespace {

// Under common controls 6, as in the editor, the list wraps a label that does not fit at any
// character ("U+845B U" over "+E0102"); each label keeps one line as wide as its text instead.
TEST_F(BarHostTest, LabelsAreNotBrokenInsideAToken) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    StartWithSettings();
    HWND main = NewWindow();
    ASSERT_TRUE(Toggle(main));
    HWND list = List(main);
    ASSERT_GT(ItemCount(list), 1);
    HDC dc = GetDC(list);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    // A new device context starts with the system font, so without the list's own font the widths
    // would be measured wrongly. WM_GETFONT returns null for a control that was given no font.
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    for (int item = 0; item < ItemCount(list); ++item) {
        wchar_t text[64] = {};
        LVITEMW read{};
        read.pszText = text;
        read.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&read));
        RECT label{};
        // LVM_GETITEMRECT reads left as the part of the item that is wanted, then overwrites it
        // with the rectangle.
        label.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&label));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
        // Two lines take at least twice the text height, so less than that is one line plus
        // padding: at a height of 12, a label of 16 passes and one of 24 fails.
        EXPECT_LT(label.bottom - label.top, 2 * metrics.tmHeight)
            << devhost::Narrow(text) << ": one line";
        EXPECT_GE(label.right - label.left, extent.cx) << devhost::Narrow(text) << ": whole";
    }
    SelectObject(dc, previous);
    ReleaseDC(list, dc);
}

// The first list is laid out at the size the host docks the bar at, not at the template's: every
// item lies inside the list's width, and the list scrolls exactly when its items reach below it.
TEST_F(BarHostTest, TheFirstListIsLaidOutAtTheDockedSize) {
    SKIP_WITHOUT_SEQUENCE_FILE();
    StartWithSettings();
    HWND main = NewWindow(L"\u908A"); // 邊: twenty sequences, more than the bar's height holds
    ASSERT_TRUE(Toggle(main));
    HWND list = List(main);
    ASSERT_GT(ItemCount(list), 12);
    RECT client{};
    GetClientRect(list, &client);
    LONG lowest = 0;
    for (int item = 0; item < ItemCount(list); ++item) {
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&bounds));
        EXPECT_LE(bounds.right, client.right)
            << "item " << item << " of a list " << client.right << " wide";
        lowest = std::max(lowest, bounds.bottom);
    }
    const bool scrolls = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
    // Compares both ways: a scroll bar without need fails just as a missing one does.
    EXPECT_EQ(scrolls, lowest > client.bottom)
        << "the lowest item ends at " << lowest << ", the list at " << client.bottom;
}

} // namespace
} // namespace glyphwell::test
