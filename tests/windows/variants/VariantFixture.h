// A development host with one main window, and a list view of our own that stands in for the
// bar's list: the variant operations run against both, the host answers and logs every message.
#pragma once

#include "devhost/HostTestApi.h"
#include "host/PluginSettings.h"
#include "variants/VariantBarOperations.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glyphwell::test {

// One list item as the list view holds it.
struct ShownItem {
    std::wstring label;
    int image = -1;
    uint32_t selector = 0;
    bool checked = false;
    bool selected = false;
};

// The image fonts of the tests, by face name.
inline constexpr const wchar_t* kIpamj = L"IPAmjMincho";
inline constexpr const wchar_t* kHanaMinA = L"HanaMinA";
inline constexpr const wchar_t* kNotoSerifJp = L"Noto Serif CJK JP";

// Windows path of a file under the shared folder; empty when the build gave none.
std::wstring SharedFile(const char* relative);

class VariantTest : public testing::Test {
protected:
    // Loads the real sequence file once for the program; tests that need it skip without it.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static bool SequencesLoaded();

    // Replaces PluginSettings, as a load of the store would.
    static void UseSettings(int32_t targetMode, int32_t imageFontMode, const std::wstring& face,
                            int32_t sizePoints = 32, bool coveredFirst = true);

    variants::BarFields Bar();
    // PrepareFontCoverage first when force is set, as the callers of a forced refresh do.
    void Refresh(bool force);
    std::vector<ShownItem> Items() const;
    HIMAGELIST ImageList() const;
    // A new image list may reuse a freed one's handle; a mark set on the attached list tells
    // whether a later refresh kept it.
    void MarkImageList() const;
    bool ImageListMarked() const;

    void SetDocument(const std::wstring& text, int64_t line, int64_t column);

    std::unique_ptr<devhost::Host> m_host;
    HWND m_main = nullptr;
    HWND m_dialog = nullptr;
    HWND m_list = nullptr;
    bool m_busy = false;
    uint32_t m_base = 0;
    variants::ListSource m_shown;
};

// The labels of items, in order.
std::vector<std::wstring> LabelsOf(const std::vector<ShownItem>& items);
// The label of a sequence as the list shows it: "U+845B" or "U+845B U+E0100".
std::wstring Label(uint32_t base, uint32_t selector = 0);

} // namespace glyphwell::test
