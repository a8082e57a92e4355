// OK of the properties dialog with custom bars open: the side, the one reload of the sequence
// file, every open list rebuilt with its arrangement, and a file that cannot be read.
#include "PropertiesDialogFixture.h"

#include <string>
#include <thread>
#include <vector>

namespace glyphwell::test {
namespace {

// The tests look for both messages in the host's log. For the close, wParam is expected to be the
// id of the bar that goes away.
constexpr UINT OpenBarMessage = 0x0849;
constexpr UINT CloseBarMessage = 0x084A;

// The bar's list holds the base character plus one item per variant, so this file gives 2 items
// and ThreeVariants gives 4. The item count thus tells which file a list was built from.
const std::vector<std::string> OneVariant = {"845B E0100; Adobe-Japan1; CID+1481"};
const std::vector<std::string> ThreeVariants = {"845B E0100; Adobe-Japan1; CID+1481",
                                                "845B E0101; Adobe-Japan1; CID+7652",
                                                "845B E0102; Hanyo-Denshi; JA1481"};

class PropertiesBarTest : public PropertiesDialogTest {
protected:
    // A host whose windows show 葛 at the caret, with the sequence file holding one variant.
    void StartWithSequences() {
        // A failed ASSERT in here returns from this helper, not from the test that called it.
        StartHost();
        ASSERT_TRUE(LoadPlugin());
        Store(L"SequencesFilePath", WriteSequenceFile(L"one.txt", OneVariant));
    }
    // Makes a new window per call, so two calls give two windows with a bar apiece. The text is
    // U+845B, the base character of the sequence files, and it is set before the bar opens so that
    // the list has something to show.
    HWND WindowWithOpenBar(HWND* barDialog) {
        HWND main = m_host->CreateMainWindow();
        m_host->SetText(main, L"葛");
        m_host->SetCaret(main, 0, 0);
        *barDialog = OpenBar(main);
        // EXPECT, because ASSERT needs a function that returns void; callers that depend on the
        // handle assert it themselves.
        EXPECT_NE(*barDialog, nullptr) << "the bar did not open";
        return main;
    }
};

TEST_F(PropertiesBarTest, SideUnchangedSendsNothingForTheBar) {
    StartWithSequences();
    HWND bar = nullptr;
    m_main = WindowWithOpenBar(&bar);
    ASSERT_NE(bar, nullptr);
    // RunDialog clears the log before it opens the dialog, so the message that opened the bar
    // above is not counted below.
    RunDialog([](HWND dialog) { Press(dialog, IDOK); });
    EXPECT_EQ(CountMessages(m_host->Messages(), OpenBarMessage), 0u);
    EXPECT_EQ(CountMessages(m_host->Messages(), CloseBarMessage), 0u);
    ASSERT_EQ(m_host->Bars(m_main).size(), 1u);
    EXPECT_EQ(m_host->Bars(m_main)[0].side, 2);
}

TEST_F(PropertiesBarTest, TwoOpenBarsAreBothRebuiltAndOnlyTheOwnOneMoves) {
    StartWithSequences();
    HWND barA = nullptr;
    HWND barB = nullptr;
    m_main = WindowWithOpenBar(&barA);
    HWND other = WindowWithOpenBar(&barB);
    ASSERT_NE(barA, nullptr);
    ASSERT_NE(barB, nullptr);
    EXPECT_EQ(ListCount(barA), 2) << "the base alone and one variant";
    EXPECT_EQ(ListCount(barB), 2);
    // Read before the dialog runs: the move replaces this id, and the close message is checked
    // against the old one.
    const UINT oldId = m_host->Bars(m_main)[0].id;

    const std::wstring three = WriteSequenceFile(L"three.txt", ThreeVariants);
    const auto seen = RunDialog([&three](HWND dialog) {
        // Sides count from 0 as left, top, right, bottom, so this moves the bar from 2 (right) to
        // 1 (top).
        Select(dialog, SideCombo, 1);
        Select(dialog, ArrangeCombo, 0);
        SetText(dialog, PathEdit, three);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(seen.size(), 1u) << "no warning";
    // The handles from before the move are used again, so the bar's dialog window has to survive
    // being moved.
    EXPECT_EQ(ListCount(barA), 4) << "rebuilt from the new file";
    EXPECT_EQ(ListCount(barB), 4) << "rebuilt from the new file";
    EXPECT_TRUE(AlignsLeft(barA));
    EXPECT_TRUE(AlignsLeft(barB));

    const auto check = devhost::CheckMessages(
        m_host->Messages(), {{OpenBarMessage, 0}, {CloseBarMessage, static_cast<WPARAM>(oldId)}},
        devhost::SequenceMode::Contained);
    EXPECT_TRUE(check.ok) << check.report;
    // Two bars are open but one open message is expected: the side applies to the window whose
    // properties were shown.
    EXPECT_EQ(CountMessages(m_host->Messages(), OpenBarMessage), 1u);
    ASSERT_EQ(m_host->Bars(m_main).size(), 1u);
    EXPECT_EQ(m_host->Bars(m_main)[0].side, 1) << "the own bar moved to the top";
    ASSERT_EQ(m_host->Bars(other).size(), 1u);
    EXPECT_EQ(m_host->Bars(other)[0].side, 2) << "the other window's bar stays";

    // Arranged from the top again: the style goes back.
    RunDialog([](HWND dialog) {
        // The path is left alone this time; the arrangement by itself has to reach both lists.
        Select(dialog, ArrangeCombo, 1);
        Press(dialog, IDOK);
    });
    EXPECT_FALSE(AlignsLeft(barA));
    EXPECT_FALSE(AlignsLeft(barB));
}

TEST_F(PropertiesBarTest, FailedLoadWarnsOverTheEndedDialogAndRebuildsNoList) {
    StartWithSequences();
    HWND bar = nullptr;
    m_main = WindowWithOpenBar(&bar);
    HWND other = nullptr;
    HWND otherMain = WindowWithOpenBar(&other);
    static_cast<void>(otherMain);
    ASSERT_NE(bar, nullptr);
    // Just a path; no file is created there.
    const std::wstring missing = PluginFolderFile(L"gone.txt");
    HWND propertiesDialog = nullptr;
    HWND boxOwner = nullptr;
    // Both flags start at the value that fails the test, so a box that does not appear cannot pass
    // for a good result.
    bool dialogVisibleAtBox = true;
    bool dialogStillAWindow = false;
    const auto seen = RunDialog(
        [&](HWND dialog) {
            propertiesDialog = dialog;
            Select(dialog, ArrangeCombo, 0);
            SetText(dialog, PathEdit, missing);
            Press(dialog, IDOK);
        },
        true,
        [&](HWND box) {
            // Sampled while the box is up, because the state of the properties dialog at that
            // moment can't be seen once RunDialog has returned.
            boxOwner = GetWindow(box, GW_OWNER);
            dialogStillAWindow = IsWindow(propertiesDialog) != FALSE;
            dialogVisibleAtBox = IsWindowVisible(propertiesDialog) != FALSE;
            Press(box, IDOK);
        });
    // ASSERT, since the lines below index the second entry.
    ASSERT_EQ(seen.size(), 2u) << "the dialog, then one warning for both bars";
    EXPECT_EQ(seen[1].caption, DisplayNameCaption);
    EXPECT_EQ(seen[1].text, L"ファイルが見つかりませんでした。\n" + missing);
    EXPECT_EQ(seen[1].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(boxOwner, propertiesDialog) << "owned by the properties dialog";
    EXPECT_TRUE(dialogStillAWindow);
    EXPECT_FALSE(dialogVisibleAtBox) << "the dialog had ended";
    EXPECT_EQ(ListCount(bar), 2) << "no list rebuilt";
    // The dialog did choose arrangement 0, which would set the left style, so a clear style shows
    // that the failed load stopped the restyling too.
    EXPECT_FALSE(AlignsLeft(bar)) << "no list restyled";
    EXPECT_EQ(StoredString(L"SequencesFilePath"), missing) << "the path is saved anyway";
}

// Chooses the first item of the context menu that appears on this process's screen: the menu
// loop of the thread that tracks it reads the keys from its queue.
void ChooseFirstMenuItemWhenShown() {
    // Polls for about three seconds (300 tries, 10 ms apart), then returns without sending a key.
    for (int attempt = 0; attempt < 300; ++attempt) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu != nullptr && IsWindowVisible(menu) != FALSE) {
            // Down highlights the first item and Return chooses it; posted messages keep this
            // order.
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
            return;
        }
        Sleep(10);
    }
}

TEST_F(PropertiesBarTest, PanelsContextMenuOpensTheProperties) {
    StartWithSequences();
    HWND bar = nullptr;
    m_main = WindowWithOpenBar(&bar);
    ASSERT_NE(bar, nullptr);
    HWND list = GetDlgItem(bar, 1029);
    // WM_CONTEXTMENU carries screen coordinates, which GetWindowRect gives; the point lies 10
    // pixels inside the list's corner.
    RECT rect{};
    GetWindowRect(list, &rect);
    devhost::ModalAnswerer answerer;
    answerer.Handle(PropertiesCaption, [](HWND dialog) { Press(dialog, IDCANCEL); });
    // The answerer and this thread have to be ready before the message is sent: SendMessage
    // returns when the bar's handler does, so this thread can't work the menu itself.
    std::thread chooser(ChooseFirstMenuItemWhenShown);
    SendMessageW(bar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list),
                 MAKELPARAM(rect.left + 10, rect.top + 10));
    chooser.join();
    m_host->Pump();
    ASSERT_EQ(answerer.Seen().size(), 1u) << "the properties dialog did not appear";
    EXPECT_EQ(answerer.Seen()[0].caption, PropertiesCaption);
}

} // namespace
} // namespace glyphwell::test
