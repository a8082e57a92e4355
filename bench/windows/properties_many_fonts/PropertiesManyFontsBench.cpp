// The properties dialog on a machine with many fonts: 300 Japanese families made by the tests'
// font writer, half of them with a format 14 'cmap' subtable that lists a variation sequence,
// installed for the prefix while this program runs (before DirectWrite starts here) and removed
// at the end. The first opening reads every font; a reopening, the system's fonts unchanged,
// reuses what the first learned, and is set against the system creating template 125 and its
// controls with a dialog procedure that does nothing. The dialog is the plug-in's own, linked in.
#include "bench/windows/support/BenchClock.h"
#include "bench/windows/support/EmptyDialog.h"
#include "host/PluginModule.h"
#include "plugin/FrameMap.h"
#include "properties/PropDialog.h"

#include "tests/windows/properties/TestFontWriter.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using glyphwell::bench::Median;
using glyphwell::bench::Milliseconds;
constexpr int kFonts = 300;
constexpr int kRuns = 11;
const wchar_t* const kFontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::wstring Family(int i) {
    wchar_t name[40];
    swprintf(name, 40, L"GlyphwellMany%03d", i);
    return name;
}

std::wstring FontFilePath(const std::wstring& family) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Fonts\\" + family + L".ttf";
}

// Even fonts list 葛 with U+E0100 in a format 14 subtable; odd ones have none.
std::vector<uint8_t> FontBytes(int i) {
    using namespace glyphwell::test;
    if (i % 2 == 0) {
        TableBuilder mapping;
        mapping.U32(1).U24(0x845B).U16(1);
        return TestFont(Family(i), TestCmap(Format14(1, {{0xE0100, 0, 21}}, mapping.Bytes())));
    }
    return TestFont(Family(i), PlainCmap());
}

class InstalledFonts {
public:
    InstalledFonts() {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr);
        for (int i = 0; i < kFonts; ++i) {
            const std::wstring family = Family(i);
            const std::vector<uint8_t> bytes = FontBytes(i);
            std::ofstream(std::filesystem::path(FontFilePath(family)), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            const std::wstring name = family + L" (TrueType)";
            const std::wstring file = family + L".ttf";
            RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
            m_added += AddFontResourceExW(FontFilePath(family).c_str(), 0, nullptr) > 0 ? 1 : 0;
        }
        RegCloseKey(key);
    }
    ~InstalledFonts() {
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &key);
        for (int i = 0; i < kFonts; ++i) {
            const std::wstring family = Family(i);
            RemoveFontResourceExW(FontFilePath(family).c_str(), 0, nullptr);
            RegDeleteValueW(key, (family + L" (TrueType)").c_str());
            DeleteFileW(FontFilePath(family).c_str());
        }
        RegCloseKey(key);
    }
    InstalledFonts(const InstalledFonts&) = delete;
    InstalledFonts& operator=(const InstalledFonts&) = delete;

    [[nodiscard]] int Added() const noexcept { return m_added; }

private:
    int m_added = 0;
};

void CreateEmptyDialog() {
    glyphwell::bench::CreateAndDestroyEmptyDialog(GetModuleHandleW(nullptr), IDD_PROPERTIES);
}

// Opens and closes the dialog once; the entries of its font list that are test fonts.
size_t OpenDialog(glyphwell::CMyFrame& frame) {
    glyphwell::CPropDialog<glyphwell::CMyFrame> dialog(&frame);
    if (dialog.Create(GetModuleHandleW(nullptr), IDD_PROPERTIES, nullptr) == nullptr) {
        return 0;
    }
    const size_t entries = static_cast<size_t>(
        std::count_if(dialog.m_fontItems.begin(), dialog.m_fontItems.end(),
                      [](const auto& item) { return item->text.rfind(L"GlyphwellMany", 0) == 0; }));
    dialog.DestroyWindow();
    return entries;
}

} // namespace

int main() {
    const InstalledFonts fonts;
    if (fonts.Added() != kFonts) {
        std::printf("skipped: %d of %d test fonts installed\n", fonts.Added(), kFonts);
        return 0;
    }
    glyphwell::SetPluginModule(GetModuleHandleW(nullptr));
    auto frame = glyphwell::CreateFrame();
    CreateEmptyDialog(); // the controls' classes and the dialog font, once
    size_t listed = 0;
    const double first = Milliseconds([&] { listed = OpenDialog(*frame); });
    if (listed != kFonts / 2) {
        std::printf("the first opening listed %zu test fonts, not %d\n", listed, kFonts / 2);
        return 1;
    }
    // Reopenings and empty dialogs take turns, so that a change in the machine's load falls on
    // both.
    std::vector<double> reopens;
    std::vector<double> creations;
    for (int run = 0; run < kRuns; ++run) {
        size_t relisted = 0;
        reopens.push_back(Milliseconds([&] { relisted = OpenDialog(*frame); }));
        creations.push_back(Milliseconds([] { CreateEmptyDialog(); }));
        if (relisted != listed) {
            std::printf("a reopening listed %zu test fonts, not %zu\n", relisted, listed);
            return 1;
        }
    }
    const double reopen = Median(reopens);
    const double creation = Median(creations);
    std::printf("properties open, %d fonts: %.1f ms\n", kFonts, first);
    std::printf("properties reopen, %d fonts: %.2f ms (median of %d)\n", kFonts, reopen, kRuns);
    std::printf("template 125 created and destroyed with an empty procedure: %.2f ms (median of "
                "%d)\n",
                creation, kRuns);
    std::printf("properties reopen, %d fonts / dialog creation: %.2f\n", kFonts, reopen / creation);
    return 0;
}
