// The properties dialog of the real Glyphwell.dll in the development host: what it shows, what OK
// writes and reloads, and that Cancel writes nothing.
#include "PropertiesDialogFixture.h"

#include "devhost/Handles.h"
#include "devhost/Screenshot.h"

#include <algorithm>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

TEST_F(PropertiesDialogTest, OpensShowingTheStoredSettings) {
    StartHost();
    Store(L"TargetMode", 2);
    Store(L"IvsListArrange", 0);
    Store(L"AscendingHasGlyph", 0);
    Store(L"FontImageSize", 48);
    Store(L"ImageFontMode", 1);
    Store(L"SequencesFilePath", L"C:\\data\\IVD_Sequences.txt");
    ASSERT_TRUE(LoadPlugin());
    m_main = m_host->CreateMainWindow();
    ASSERT_NE(m_main, nullptr);

    const DialogState state = OpenAndRead();
    EXPECT_EQ(state.caption, PropertiesCaption);
    EXPECT_EQ(state.sides, (std::vector<std::wstring>{L"左", L"上", L"右", L"下"}));
    EXPECT_EQ(state.targets,
              (std::vector<std::wstring>{L"カーソルにある文字", L"カーソルの直前にある文字",
                                         L"選択している文字"}));
    EXPECT_EQ(state.arrangements,
              (std::vector<std::wstring>{L"左端から順に並べる", L"上端から順に並べる"}));
    EXPECT_EQ(state.side, 2) << "the bar's side, right unless stored otherwise";
    EXPECT_EQ(state.target, 2);
    EXPECT_EQ(state.arrange, 0);
    EXPECT_GE(state.fontCount, 2);
    EXPECT_EQ(state.font, 1);
    EXPECT_FALSE(state.checked);
    EXPECT_EQ(state.size, L"48");
    EXPECT_EQ(state.rangeLow, 24);
    EXPECT_EQ(state.rangeHigh, 200);
    EXPECT_EQ(state.sizeLimit, 3);
    EXPECT_EQ(state.path, L"C:\\data\\IVD_Sequences.txt");
}

TEST_F(PropertiesDialogTest, IsCentredOnTheWindowThatOwnsIt) {
    Start();
    RECT ownerRect{};
    GetWindowRect(m_main, &ownerRect);
    const DialogState state = OpenAndRead();
    ASSERT_EQ(state.owner, m_main) << "the active window owns the dialog";
    const LONG width = state.window.right - state.window.left;
    const LONG height = state.window.bottom - state.window.top;
    EXPECT_EQ(state.window.left, (ownerRect.left + ownerRect.right) / 2 - width / 2);
    EXPECT_EQ(state.window.top, (ownerRect.top + ownerRect.bottom) / 2 - height / 2);
}

// The display font entry changes only the mode: the face name, not changed, is not written.
TEST_F(PropertiesDialogTest, OkWritesTheChangedSettingsInOrderThenReloads) {
    Start();
    const std::wstring path = PluginFolderFile(L"missing.txt");
    RunDialog([&path](HWND dialog) {
        Select(dialog, TargetCombo, 1);
        Select(dialog, ArrangeCombo, 0);
        SetChecked(dialog, false);
        SetText(dialog, SizeEdit, L"150");
        Select(dialog, FontCombo, 1);
        SetText(dialog, PathEdit, path);
        Press(dialog, IDOK);
    });
    const std::wstring write = L"write key=7fffff30 subkey=Glyphwell name=";
    const std::wstring read = L"read key=7fffff30 subkey=Glyphwell name=";
    const auto check = devhost::CheckMessages(
        m_host->Messages(),
        {
            {WriteProfileMessage, 0, write + L"TargetMode type=4 size=4 value=1"},
            {WriteProfileMessage, 0, write + L"IvsListArrange type=4 size=4 value=0"},
            {WriteProfileMessage, 0, write + L"FontImageSize type=4 size=4 value=150"},
            {WriteProfileMessage, 0, write + L"AscendingHasGlyph type=4 size=4 value=0"},
            {WriteProfileMessage, 0, write + L"ImageFontMode type=4 size=4 value=1"},
            {WriteProfileMessage, 0, write + L"SequencesFilePath type=1"},
            {ReadProfileMessage, 0, read + L"TargetMode"},
            {ReadProfileMessage, 0, read + L"IvsListArrange"},
            {ReadProfileMessage, 0, read + L"AscendingHasGlyph"},
            {ReadProfileMessage, 0, read + L"FontImageSize"},
            {ReadProfileMessage, 0, read + L"ImageFontMode"},
            {ReadProfileMessage, 0, read + L"ImageFontFaceName"},
            {ReadProfileMessage, 0, read + L"SequencesFilePath"},
        },
        devhost::SequenceMode::Contained);
    EXPECT_TRUE(check.ok) << check.report;
    EXPECT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 6u);
    EXPECT_EQ(CountMessages(m_host->Messages(), 0x0849), 0u) << "no bar is open, none moves";
    EXPECT_EQ(StoredString(L"SequencesFilePath"), path);

    // The reloaded settings are what the dialog shows next time.
    const DialogState state = OpenAndRead();
    EXPECT_EQ(state.target, 1);
    EXPECT_EQ(state.arrange, 0);
    EXPECT_FALSE(state.checked);
    EXPECT_EQ(state.size, L"150");
    EXPECT_EQ(state.font, 1);
    EXPECT_EQ(state.path, path);
}

TEST_F(PropertiesDialogTest, OkWithNothingChangedWritesNothingAndReloads) {
    Start();
    Store(L"TargetMode", 1);
    RunDialog([](HWND dialog) { Press(dialog, IDOK); });
    EXPECT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 0u);
    EXPECT_EQ(ProfileReads(m_host->Messages(), Subkey),
              (std::vector<std::wstring>{L"TargetMode", L"IvsListArrange", L"AscendingHasGlyph",
                                         L"FontImageSize", L"ImageFontMode", L"ImageFontFaceName",
                                         L"SequencesFilePath"}));
    EXPECT_EQ(OpenAndRead().target, 1) << "the reload took the stored value";
}

TEST_F(PropertiesDialogTest, OkWithNoBarOpenDoesNotReadTheSequenceFile) {
    Start();
    // A file that does not exist would show its warning if anything tried to load it.
    const auto seen = RunDialog([this](HWND dialog) {
        SetText(dialog, PathEdit, PluginFolderFile(L"no-such-file.txt"));
        Press(dialog, IDOK);
    });
    ASSERT_EQ(seen.size(), 1u) << "only the dialog itself appeared";
    EXPECT_EQ(seen[0].caption, PropertiesCaption);
}

TEST_F(PropertiesDialogTest, CancelWritesNothing) {
    Start();
    RunDialog([](HWND dialog) {
        Select(dialog, TargetCombo, 2);
        SetText(dialog, SizeEdit, L"100");
        SetText(dialog, PathEdit, L"C:\\elsewhere.txt");
        Select(dialog, FontCombo, 1);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(CountMessages(m_host->Messages(), WriteProfileMessage), 0u);
    EXPECT_FALSE(m_host->StoreSubkeyExists(PluginKey, Subkey));
    const DialogState state = OpenAndRead();
    EXPECT_EQ(state.target, 0);
    EXPECT_EQ(state.size, L"32");
    EXPECT_EQ(state.font, 0);
}

enum class Leave { Enter, Tab };

struct SizeCase {
    const wchar_t* typed;
    Leave leave;
    const wchar_t* shownAfterLeaving; // Tab only: what the edit shows before OK
    DWORD stored;
    const wchar_t* shownNextTime; // after the reload's clamp
};

TEST_F(PropertiesDialogTest, FontSizeIsWrittenAsTypedOrAsCorrectedOnLeavingTheEdit) {
    Start();
    const SizeCase cases[] = {
        {L"5", Leave::Enter, nullptr, 5, L"24"},   {L"999", Leave::Enter, nullptr, 999, L"200"},
        {L"", Leave::Enter, nullptr, 24, L"24"},   {L"5", Leave::Tab, L"24", 24, L"24"},
        {L"999", Leave::Tab, L"200", 200, L"200"}, {L"", Leave::Tab, L"24", 24, L"24"},
        {L"77", Leave::Tab, L"77", 77, L"77"},
    };
    for (const auto& c : cases) {
        const std::string what = "typed \"" + devhost::Narrow(c.typed) + "\" left with " +
                                 (c.leave == Leave::Enter ? "Enter" : "Tab");
        std::wstring shown;
        RunDialog([&c, &shown](HWND dialog) {
            Focus(dialog, SizeEdit);
            SetText(dialog, SizeEdit, c.typed);
            if (c.leave == Leave::Enter) {
                PostKey(dialog, SizeEdit, VK_RETURN);
                return;
            }
            PostKey(dialog, SizeEdit, VK_TAB);
            WaitForText(dialog, SizeEdit,
                        [&c](const std::wstring& text) { return text == c.shownAfterLeaving; });
            shown = ControlText(dialog, SizeEdit);
            Press(dialog, IDOK);
        });
        if (c.shownAfterLeaving != nullptr) {
            EXPECT_EQ(shown, c.shownAfterLeaving) << what;
        }
        EXPECT_EQ(StoredDword(L"FontImageSize"), c.stored) << what;
        EXPECT_EQ(OpenAndRead().size, c.shownNextTime) << what;
    }
}

TEST_F(PropertiesDialogTest, EmptyPathIsWrittenEmptyAndReloadsAsTheDefault) {
    Start();
    RunDialog([](HWND dialog) {
        SetText(dialog, PathEdit, L"");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(StoredString(L"SequencesFilePath"), L"");
    EXPECT_EQ(OpenAndRead().path, PluginFolderFile(L"IVD_Sequences.txt"));
}

// A path of 303 characters, longer than MAX_PATH.
std::wstring LongSequencesPath() {
    std::wstring path = L"C:\\";
    while (path.size() < 285) {
        path += L"異体字の長いフォルダ\\";
    }
    path.resize(285);
    path += L"\\IVD_Sequences.txt";
    return path;
}

TEST_F(PropertiesDialogTest, LongPathIsStoredWholeAndShownWholeNextTime) {
    Start();
    const std::wstring path = LongSequencesPath();
    ASSERT_EQ(path.size(), 303u);
    LRESULT limit = 0;
    RunDialog([&](HWND dialog) {
        limit = SendDlgItemMessageW(dialog, PathEdit, EM_GETLIMITTEXT, 0, 0);
        SetText(dialog, PathEdit, path);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(limit, 32767) << "the edit takes as much as a stored path holds";
    EXPECT_EQ(StoredString(L"SequencesFilePath"), path);
    EXPECT_EQ(OpenAndRead().path, path);
}

TEST_F(PropertiesDialogTest, LongStoredPathIsReadWholeAtLoad) {
    StartHost();
    const std::wstring path = LongSequencesPath();
    Store(L"SequencesFilePath", path);
    ASSERT_TRUE(LoadPlugin());
    m_main = m_host->CreateMainWindow();
    ASSERT_NE(m_main, nullptr);
    EXPECT_EQ(OpenAndRead().path, path);
}

// The display font is only shown in its place: OK without a choice in the list keeps the stored
// face, which comes back when it is installed again.
TEST_F(PropertiesDialogTest, FaceNotInTheListSelectsTheDisplayFontAndOkKeepsTheStoredFont) {
    StartHost();
    Store(L"ImageFontMode", 2);
    Store(L"ImageFontFaceName", L"存在しない書体");
    ASSERT_TRUE(LoadPlugin());
    m_main = m_host->CreateMainWindow();
    int selected = -1;
    RunDialog([&selected](HWND dialog) {
        selected = Selection(dialog, FontCombo);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(StoredDword(L"ImageFontMode"), 2u);
    EXPECT_EQ(StoredString(L"ImageFontFaceName"), L"存在しない書体");
}

TEST_F(PropertiesDialogTest, FixedEntriesChangeOnlyTheModeAndKeepTheFaceName) {
    StartHost();
    Store(L"ImageFontMode", 2);
    Store(L"ImageFontFaceName", L"SomeFace");
    ASSERT_TRUE(LoadPlugin());
    m_main = m_host->CreateMainWindow();
    for (const int chosen : {1, 0}) {
        RunDialog([chosen](HWND dialog) {
            Select(dialog, FontCombo, chosen);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(StoredDword(L"ImageFontMode"), static_cast<DWORD>(chosen));
        EXPECT_EQ(StoredString(L"ImageFontFaceName"), L"SomeFace") << "entry " << chosen;
        EXPECT_EQ(OpenAndRead().font, chosen);
    }
}

// A picture of the open font list for a person to look at: each face drawn in itself. Written to
// properties-font-dropdown.png (and -end.png, scrolled to its end) beside the test program.
TEST_F(PropertiesDialogTest, OpenFontListIsCapturedForALook) {
    Start();
    const std::wstring picture = ProgramFolder() + L"properties-font-dropdown.png";
    const std::wstring endPicture = ProgramFolder() + L"properties-font-dropdown-end.png";
    DeleteFileW(picture.c_str());
    bool dropped = false;
    std::wstring error;
    RunDialog([&](HWND dialog) {
        SendDlgItemMessageW(dialog, FontCombo, CB_SHOWDROPDOWN, TRUE, 0);
        Sleep(500);
        dropped = SendDlgItemMessageW(dialog, FontCombo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        EXPECT_TRUE(devhost::SaveWindowPng(GetDesktopWindow(), picture, &error))
            << devhost::Narrow(error);
        // The end of the list too, where the list shows fewer items than it holds.
        const auto count = SendDlgItemMessageW(dialog, FontCombo, CB_GETCOUNT, 0, 0);
        SendDlgItemMessageW(dialog, FontCombo, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
        Sleep(300);
        EXPECT_TRUE(devhost::SaveWindowPng(GetDesktopWindow(), endPicture, &error))
            << devhost::Narrow(error);
        SendDlgItemMessageW(dialog, FontCombo, CB_SHOWDROPDOWN, FALSE, 0);
        Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(dropped);
    EXPECT_NE(GetFileAttributesW(picture.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PropertiesDialogTest, HostBelowTheRequiredVersionShowsTheRequirementsInstead) {
    devhost::HostOptions options;
    options.version = 10999;
    Start(options);
    const auto seen = RunDialog([](HWND dialog) { Press(dialog, IDCANCEL); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, DisplayNameCaption);
    EXPECT_EQ(seen[0].text, L"Windows 7 以上、EmEditor Version 11 以上が必要です。");
    EXPECT_EQ(seen[0].icon, static_cast<UINT>(MB_ICONERROR));
}

} // namespace
} // namespace glyphwell::test

namespace glyphwell::test {
namespace {

// Under common controls 6, as in the editor, the font list drops down at least ten items.
TEST_F(PropertiesDialogTest, FontListDropsDownAtLeastTenItems) {
    Start();
    LRESULT count = 0;
    LRESULT minVisible = 0;
    int shown = 0;
    RunDialog([&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, FontCombo);
        count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        minVisible = SendMessageW(combo, CB_GETMINVISIBLE, 0, 0);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(combo, &info) && info.hwndList != nullptr) {
            RECT client{};
            GetClientRect(info.hwndList, &client);
            const auto itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
            shown = itemHeight > 0 ? static_cast<int>(client.bottom - client.top) / itemHeight : 0;
        }
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(minVisible, 10) << "CB_SETMINVISIBLE took effect";
    ASSERT_GT(count, 4) << "enough fonts to tell ten from four";
    EXPECT_GE(shown, std::min<int>(10, static_cast<int>(count)));
}

} // namespace
} // namespace glyphwell::test

namespace glyphwell::test {
namespace {

// The prefix maps the dialog fonts to a Japanese face (scripts/wine-session.sh), so that a person
// reads the dialog's texts instead of boxes: the font that the dialog's controls draw with has
// glyphs of its own for them.
TEST_F(PropertiesDialogTest, DialogTextsAreDrawnInAFaceWithJapaneseGlyphs) {
    Start();
    std::wstring face;
    int missing = -1;
    RunDialog([&](HWND dialog) {
        HWND label = GetDlgItem(dialog, IDOK);
        HDC dc = GetDC(label);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        HGDIOBJ previous = SelectObject(dc, font);
        wchar_t name[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, name);
        face = name;
        const std::wstring text = L"カスタムバーの位置対象文字";
        std::vector<WORD> glyphs(text.size());
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        missing = static_cast<int>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
        SelectObject(dc, previous);
        ReleaseDC(label, dc);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(missing, 0) << "the dialog's face " << devhost::Narrow(face);
}

// A label's text as drawn: the "&" that marks the access key is not drawn ("&&" is one "&").
std::wstring DrawnText(const std::wstring& text) {
    std::wstring drawn;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        }
        drawn += text[i];
    }
    return drawn;
}

struct LabelFit {
    std::wstring text;
    int needed = 0;    // pixels its text takes, with the box of a check box or radio button
    int available = 0; // its client width
};

// Every label of the dialog (a static text, a check box, a radio button) with what its text
// needs in the control's own font and the room the control has for it.
std::vector<LabelFit> LabelFits(HWND dialog) {
    std::vector<HWND> children;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    std::vector<LabelFit> fits;
    for (HWND child : children) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        const DWORD kind = style & BS_TYPEMASK;
        const bool isStatic =
            lstrcmpiW(name, L"Static") == 0 &&
            ((style & SS_TYPEMASK) <= SS_RIGHT || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP);
        const bool isBox =
            lstrcmpiW(name, L"Button") == 0 &&
            (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
             kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
        const std::wstring text = DrawnText(devhost::WindowText(child));
        if ((!isStatic && !isBox) || text.empty()) {
            continue;
        }
        LabelFit fit;
        fit.text = text;
        RECT client{};
        GetClientRect(child, &client);
        fit.available = client.right - client.left;
        HDC dc = GetDC(child);
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        fit.needed = extent.cx;
        if (isBox) {
            // The box and the gap before the text, as the button control works them out
            // (BCM_GETIDEALSIZE: box, gap and text); else the menu check mark's width and the
            // gap of half a digit that Wine's button leaves.
            SIZE ideal{};
            if (SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) !=
                    FALSE &&
                ideal.cx > extent.cx) {
                fit.needed = ideal.cx;
            } else {
                INT digit = 0;
                GetCharWidth32W(dc, L'0', L'0', &digit);
                fit.needed += GetSystemMetrics(SM_CXMENUCHECK) + digit / 2;
            }
        }
        SelectObject(dc, previous);
        ReleaseDC(child, dc);
        fits.push_back(fit);
    }
    return fits;
}

// Under the mapped Japanese face, which is wider than the dialog face of Windows, no label is cut:
// each control is as wide as its text needs.
TEST_F(PropertiesDialogTest, EveryLabelHasRoomForItsText) {
    Start();
    std::vector<LabelFit> fits;
    RunDialog([&](HWND dialog) {
        fits = LabelFits(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_GE(fits.size(), 7u) << "the six labels and the check box";
    for (const LabelFit& fit : fits) {
        EXPECT_LE(fit.needed, fit.available)
            << devhost::Narrow(fit.text) << " needs " << fit.needed << " pixels";
    }
}

} // namespace
} // namespace glyphwell::test
