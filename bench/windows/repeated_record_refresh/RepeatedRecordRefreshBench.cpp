// A forced refresh of 葛 U+845B with a font whose 'cmap' repeats a platform 0 / encoding 5
// record 65,532 times, against the same refresh with HanaMinA: a table that names one subtable
// again and again must cost a list rebuild no more than any other font. The font, made by the
// tests' font writer, gives 葛 a glyph for every registered selector in a format 14 subtable
// named by the last 0/5 record, after the repeated ones, which name a subtable for 'A' alone;
// it is installed for the prefix while this program runs, before DirectWrite starts here, and
// removed at the end.
#include "bench/windows/support/VariantBench.h"

#include "tests/windows/properties/TestFontWriter.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace glyphwell;

namespace {

constexpr uint32_t kBase = 0x845B;
constexpr uint32_t kRepeats = 65532;
const wchar_t* const kFamily = L"GlyphwellRepeatedRecords";
const wchar_t* const kFontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::wstring FontFilePath() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Fonts\\" + kFamily + L".ttf";
}

// One selector record per selector of 葛, each with a non-default mapping of base to glyph 1.
std::vector<uint8_t> Format14For(const std::u32string& selectors, uint32_t base) {
    std::vector<test::SelectorRecord> records;
    test::TableBuilder mappings;
    const auto count = static_cast<uint32_t>(selectors.size() - 1); // without the 0 in front
    const uint32_t headerSize = 10 + 11 * count;
    for (size_t i = 1; i < selectors.size(); ++i) {
        records.push_back({static_cast<uint32_t>(selectors[i]), 0, headerSize + mappings.Size32()});
        mappings.U32(1).U24(base).U16(1);
    }
    return test::Format14(count, records, mappings.Bytes());
}

// Installed as a person would: the file in the font folder, its registry entry, and the font
// added to the session.
class InstalledFont {
public:
    explicit InstalledFont(const std::vector<uint8_t>& bytes) {
        std::ofstream(std::filesystem::path(FontFilePath()), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr);
        const std::wstring name = std::wstring(kFamily) + L" (TrueType)";
        const std::wstring file = std::wstring(kFamily) + L".ttf";
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                       static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        m_added = AddFontResourceExW(FontFilePath().c_str(), 0, nullptr) > 0;
    }
    ~InstalledFont() {
        RemoveFontResourceExW(FontFilePath().c_str(), 0, nullptr);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, (std::wstring(kFamily) + L" (TrueType)").c_str());
            RegCloseKey(key);
        }
        DeleteFileW(FontFilePath().c_str());
    }
    InstalledFont(const InstalledFont&) = delete;
    InstalledFont& operator=(const InstalledFont&) = delete;

    [[nodiscard]] bool Added() const noexcept { return m_added; }

private:
    bool m_added = false;
};

size_t ItemCount(HWND list) {
    return static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

} // namespace

int main() {
    bench::VariantBench fixture;
    if (!fixture.Start()) {
        return 0;
    }
    const std::u32string selectors = bench::RegisteredSelectors(kBase);
    const InstalledFont font(
        test::TestFont(kFamily, test::RepeatedRecordCmap(Format14For(selectors, 'A'),
                                                         Format14For(selectors, kBase), kRepeats)));
    if (!font.Added()) {
        std::printf("skipped: the test font did not install\n");
        return 0;
    }
    fixture.SetDocument(L"\u845B");
    const variants::BarFields bar = fixture.Bar();
    const auto forcedRefresh = [&](const wchar_t* face, size_t& items) {
        bench::VariantBench::UseSettings(face, 32);
        const double seconds = bench::SecondsPerRun(
            [&] {
                variants::PrepareFontCoverage(bar);
                variants::RefreshVariantList(bar, true);
            },
            0.1);
        items = ItemCount(fixture.Bar().hwndList);
        return seconds;
    };
    size_t repeatedItems = 0;
    size_t hanaItems = 0;
    // Once outside the timing: the cache entries are built, and the system loads each face for
    // GDI (with this table, Wine's font loader takes more than a second over it, once).
    (void)forcedRefresh(kFamily, repeatedItems);
    (void)forcedRefresh(L"HanaMinA", hanaItems);
    // The fonts take turns, so that a change in the machine's load falls on both.
    std::vector<double> repeatedRuns;
    std::vector<double> hanaRuns;
    for (int round = 0; round < 11; ++round) {
        repeatedRuns.push_back(forcedRefresh(kFamily, repeatedItems));
        hanaRuns.push_back(forcedRefresh(L"HanaMinA", hanaItems));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double repeated = median(repeatedRuns);
    const double hana = median(hanaRuns);
    if (repeatedItems == 0 || hanaItems == 0) {
        std::printf("the list stayed empty (%zu and %zu items)\n", repeatedItems, hanaItems);
        return 1;
    }
    std::printf("U+845B, %zu items: forced refresh, %u repeated records %.3f ms; HanaMinA (%zu "
                "items) %.3f ms (medians of 11 rounds by turns)\n",
                repeatedItems, kRepeats, repeated * 1e3, hanaItems, hana * 1e3);
    std::printf("forced refresh, repeated-record font / forced refresh, HanaMinA: %.2f\n",
                repeated / hana);
    return 0;
}
