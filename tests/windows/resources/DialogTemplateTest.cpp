// Dialog templates 124 (the custom bar) and 125 (the properties dialog), read field by field.
#include "tests/windows/resources/GlyphwellResourceTest.h"
#include "tests/windows/resources/ResourceTemplates.h"

#include <commctrl.h>

#include <span>
#include <string>

namespace glyphwell::test {
namespace {

// One row of a control table, matched by position against the parsed template. Positions and sizes
// are the dialog units stored in the template, not pixels, so they don't change with font or DPI.
// An id of -1 is shared by several labels and can't identify a control.
struct ExpectedControl {
    int32_t id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style; // without WS_CHILD | WS_VISIBLE, which every control has
    short x, y, cx, cy;
};

// ExpectControls ORs this into each row's style before comparing, so the rows list just what sets
// a control apart.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// Template 124: one list view.
constexpr ExpectedControl kBarControls[] = {
    {1029, L"SysListView32", L"",
     WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_AUTOARRANGE | LVS_NOLABELWRAP, 7, 7, 252, 112},
};
// Checks the symbolic flags against the number at compile time: 0x50000000 for child and visible,
// 0x00800000 border, 0x00010000 tab stop, 0x100 auto-arrange, 0x80 no label wrap. LVS_ICON is zero
// and adds nothing.
static_assert((kChildVisible | WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_AUTOARRANGE |
               LVS_NOLABELWRAP) == 0x50810180);

// With kChildVisible this gives 0x5002000C.
constexpr DWORD kLabel = SS_LEFTNOWORDWRAP | WS_GROUP;
// With kChildVisible this gives 0x50210003. In the rows that use it, the height of 104 includes
// the dropped-down list, not just the closed box.
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Template 125, in tab order.
constexpr ExpectedControl kPropertiesControls[] = {
    {-1, L"Static", L"カスタム バーの位置(&C):", kLabel, 8, 9, 94, 8},
    {1020, L"ComboBox", L"", kDropDown, 106, 7, 90, 104},
    {1030, L"Static", L"", SS_ETCHEDHORZ, 7, 25, 230, 1},
    {-1, L"Static", L"対象文字の位置(&T):", kLabel, 8, 34, 94, 8},
    {1021, L"ComboBox", L"", kDropDown, 106, 32, 90, 104},
    {-1, L"Static", L"イメージの並べ方(&A):", kLabel, 8, 51, 94, 8},
    {1022, L"ComboBox", L"", kDropDown, 106, 49, 90, 104},
    {-1, L"Static", L"イメージのフォント(&F):", kLabel, 8, 69, 94, 8},
    {1023, L"ComboBox", L"", kDropDown | CBS_OWNERDRAWFIXED, 106, 67, 131, 104},
    {1026, L"Button", L"字形がある文字から一覧する(&G)", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 97, 150,
     10},
    {-1, L"Static", L"イメージのフォントサイズ(&S):", kLabel, 8, 114, 94, 8},
    {1024, L"Edit", L"", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 106, 112, 32, 12},
    {1025, L"msctls_updown32", L"Spin1",
     UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 134, 113,
     11, 14},
    {-1, L"Static", L"参照するIVD_Sequences.txt(&I):", kLabel, 8, 131, 115, 8},
    {1027, L"Edit", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 14, 143, 208, 14},
    {1028, L"Button", L"...", BS_PUSHBUTTON | WS_TABSTOP, 223, 143, 14, 14},
    {IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 163, 50, 14},
    {IDCANCEL, L"Button", L"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 187, 163, 50, 14},
};

// Window class names compare without regard to case.
bool SameClassName(const std::wstring& a, const wchar_t* b) {
    // A length of -1 makes both strings null-terminated. The ordinal comparison doesn't depend on
    // the user's locale.
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Compares in template order, which is also the tab order. Order matters beyond tabbing:
// UDS_AUTOBUDDY attaches the up-down control 1025 to the window just before it, so it must
// directly follow edit 1024. The size assertion comes first because the loop indexes both lists;
// when it fails, it leaves just this function, not the calling test.
void ExpectControls(const DialogTemplate& dialog, std::span<const ExpectedControl> expected) {
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const DialogControl& got = dialog.controls[i];
        const ExpectedControl& want = expected[i];
        SCOPED_TRACE(testing::Message() << "control " << i << " (id " << want.id << ")");
        EXPECT_EQ(got.id, want.id);
        // The check below compares names, so a class still given as an ordinal has to be reported
        // here.
        EXPECT_FALSE(got.windowClass.ordinal.has_value()) << "unknown class ordinal";
        EXPECT_TRUE(SameClassName(got.windowClass.name, want.windowClass))
            << "class is " << testing::PrintToString(got.windowClass.name);
        EXPECT_FALSE(got.text.ordinal.has_value());
        EXPECT_EQ(got.text.name, want.text);
        // The whole style must match, so an extra bit fails as well as a missing one. The OK
        // button, for example, must be 0x50010001: child and visible, tab stop, default push
        // button.
        EXPECT_EQ(got.style, kChildVisible | want.style)
            << std::hex << "style 0x" << got.style << ", expected 0x"
            << (kChildVisible | want.style);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.helpId, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.extraBytes, 0);
    }
}

using DialogTemplateTest = GlyphwellResourceTest;

// The style is 0x40000000 for WS_CHILD plus 0x40 and 0x08 for the two font flags. WS_VISIBLE is
// absent, so the dialog is created hidden and has to be shown explicitly. The classic template
// format holds just a point size and typeface for its font, so weight, italic and charset are
// checked for template 125 alone.
TEST_F(DialogTemplateTest, CustomBarIsAChildDialogWithOneListView) {
    const auto dialog = ParseDialogTemplate(ResourceBytes(module(), RT_DIALOG, 124));
    ASSERT_TRUE(dialog.has_value()) << "template 124 missing in Japanese, or runs short";
    EXPECT_FALSE(dialog->extended);
    EXPECT_EQ(dialog->style, static_cast<DWORD>(WS_CHILD | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(dialog->style, 0x40000048u);
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_EQ(dialog->cx, 309);
    EXPECT_EQ(dialog->cy, 176);
    EXPECT_EQ(dialog->menu, NameOrOrdinal{});
    EXPECT_EQ(dialog->windowClass, NameOrOrdinal{});
    EXPECT_EQ(dialog->title, L"");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->typeface, L"MS Shell Dlg");
    ExpectControls(*dialog, kBarControls);
}

// The extended format adds a help id and the font's weight, italic and charset, which are checked
// here too. The expected style adds up to 0x80C808C8.
TEST_F(DialogTemplateTest, PropertiesDialogHasItsFrameFontAndControlsInTabOrder) {
    const auto dialog = ParseDialogTemplate(ResourceBytes(module(), RT_DIALOG, 125));
    ASSERT_TRUE(dialog.has_value()) << "template 125 missing in Japanese, or runs short";
    EXPECT_TRUE(dialog->extended);
    EXPECT_EQ(dialog->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                                DS_CENTER | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_EQ(dialog->helpId, 0u);
    EXPECT_EQ(dialog->cx, 244);
    EXPECT_EQ(dialog->cy, 184);
    EXPECT_EQ(dialog->menu, NameOrOrdinal{});
    EXPECT_EQ(dialog->windowClass, NameOrOrdinal{});
    EXPECT_EQ(dialog->title, L"Dialog");
    EXPECT_EQ(dialog->pointSize, 9);
    EXPECT_EQ(dialog->weight, FW_NORMAL);
    EXPECT_EQ(dialog->italic, 0);
    EXPECT_EQ(dialog->charset, DEFAULT_CHARSET);
    EXPECT_EQ(dialog->typeface, L"MS Shell Dlg");
    ExpectControls(*dialog, kPropertiesControls);
}

// The system's own reading of the templates: both create, with their controls and ids, from the
// module as the plug-in uses it.
TEST_F(DialogTemplateTest, TemplatesCreateWindowsWithEveryControl) {
    // Dialog creation fails if a control's window class isn't registered. These two flags cover
    // SysListView32 and msctls_updown32; the other classes in the tables are standard system ones.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    struct Case {
        WORD dialogId;
        std::span<const ExpectedControl> controls;
    };
    const Case cases[] = {{124, kBarControls}, {125, kPropertiesControls}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialogId);
        // Template 124 is a child dialog, so it needs a parent.
        HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // For template 125, a popup, the same window acts as owner rather than parent. The
        // procedure returns TRUE for WM_INITDIALOG, which accepts the default focus, and FALSE for
        // everything else, which leaves it to the dialog manager.
        HWND dialog = CreateDialogParamW(
            module(), MAKEINTRESOURCEW(c.dialogId), parent,
            [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; },
            0);
        // Not an assertion, so that the parent is still destroyed when creation fails.
        EXPECT_NE(dialog, nullptr) << "error " << GetLastError();
        if (dialog != nullptr) {
            for (const ExpectedControl& want : c.controls) {
                // The labels all share -1, so GetDlgItem couldn't tell which one it had found.
                if (want.id != -1) {
                    EXPECT_NE(GetDlgItem(dialog, want.id), nullptr) << "control " << want.id;
                }
            }
            DestroyWindow(dialog);
        }
        DestroyWindow(parent);
    }
}

} // namespace
} // namespace glyphwell::test
