// The image font: its key from the settings and the host's font block, the checks DirectWrite's
// match must pass, and the process-wide coverage cache that the windows share.
#include "tests/windows/variants/VariantFixture.h"

#include "devhost/FontBlock.h"
#include "devhost/LogSequence.h"
#include "host/HostMessages.h"
#include "host/SettingsStore.h"
#include "variants/FontTableAccess.h"
#include "variants/ImageFont.h"
#include "variants/SelectedFontGlyphs.h"

namespace glyphwell::test {
namespace {

int g_builds = 0;

// BuildFontCoverage, counted: a call is a font looked for and its table read.
bool CountedBuild(const FontKey& key, CoverageList& coverage) {
    ++g_builds;
    return BuildFontCoverage(key, coverage);
}

bool CacheHolds(const FontKey& key) {
    const SharedLockGuard hold(FontCoverageLock);
    return FontCoverageCache.find(key) != FontCoverageCache.end();
}

FontKey Named(const wchar_t* face) {
    return {face, SHIFTJIS_CHARSET};
}

TEST(BuildFontCoverageTest, OnlyTheFaceAskedForCounts) {
    struct Case {
        const wchar_t* face;
        bool opens;
        uint8_t charSet = SHIFTJIS_CHARSET;
    };
    const Case cases[] = {
        {kHanaMinA, true},
        {kIpamj, true},
        {kNotoSerifJp, true},
        {kHanaMinA, true, DEFAULT_CHARSET},
        // Letter case aside, as GDI compares face names: GDI draws these as HanaMinA.
        {L"hanamina", true},
        {L"HANAMINA", true},
        // Its Japanese family name, which DirectWrite converts back to the Latin one here.
        {L"IPAmj\u660E\u671D", true},
        {L"IPAmj", false},     // a part of the name is no name of the face
        {L"MS Mincho", false}, // not installed: DirectWrite matches nothing or another face
                               // {L"Glyphwell No Such Face", false}, // not installed
        {L"", false},
        // DirectWrite matches HanaMinA, but GDI draws a request for a charset that HanaMinA lacks
        // in another face (DejaVu Sans, Droid Sans Fallback here): its images would not be
        // HanaMinA's.
        {kHanaMinA, false, ARABIC_CHARSET},
        {kHanaMinA, false, HANGUL_CHARSET},
    };
    for (const Case& c : cases) {
        CoverageList coverage;
        EXPECT_EQ(BuildFontCoverage({c.face, c.charSet}, coverage), c.opens)
            << devhost::Narrow(c.face) << " charset " << int{c.charSet};
        if (!c.opens) {
            EXPECT_TRUE(coverage.Empty());
        }
        FontCoverageEntry entry;
        EXPECT_EQ(BuildFontCoverageEntry({c.face, c.charSet}, entry), c.opens)
            << devhost::Narrow(c.face) << " charset " << int{c.charSet};
        EXPECT_EQ(entry.hasGlyphs, c.opens);
    }
}

TEST(BuildFontCoverageTest, HanaMinAListsItsSequencesSorted) {
    CoverageList coverage;
    ASSERT_TRUE(BuildFontCoverage(Named(kHanaMinA), coverage));
    // The count that the font's own 'cmap' gives, read by a reader of its own.
    EXPECT_EQ(coverage.Count(), 28770u);
    EXPECT_EQ(coverage.Capacity(), coverage.Count());
    EXPECT_TRUE(std::is_sorted(coverage.Pairs().begin(), coverage.Pairs().end()));
}

// The glyph ids that the cache entry keeps are those that the GDI font the images are drawn in
// gives, read from its own 'cmap' table: every sequence of HanaMinA, and bases alone.
TEST(BuildFontCoverageTest, EntryGlyphsAreThoseOfTheDrawnFont) {
    FontCoverageEntry entry;
    ASSERT_TRUE(BuildFontCoverageEntry(Named(kHanaMinA), entry));
    ASSERT_TRUE(entry.hasGlyphs);
    CoverageList coverage;
    ASSERT_TRUE(BuildFontCoverage(Named(kHanaMinA), coverage));
    ASSERT_TRUE(std::equal(coverage.Pairs().begin(), coverage.Pairs().end(),
                           entry.coverage.Pairs().begin(), entry.coverage.Pairs().end()));

    LOGFONTW font = LogFontOfKey(Named(kHanaMinA));
    font.lfHeight = -32;
    const platform::ScopedGetDC screen(nullptr);
    const platform::ScopedMemoryDC memory(screen.Get());
    const platform::ScopedFont gdiFont(CreateFontIndirectW(&font));
    const platform::ScopedSelectObject selected(memory.Get(), gdiFont.Get());
    const SelectedFontGlyphs drawn(memory.Get());
    ASSERT_TRUE(drawn.HasTable());
    size_t withGlyph = 0;
    for (const CoveragePair& pair : entry.coverage.Pairs()) {
        for (const uint32_t selector : {pair.selector, 0u}) {
            uint16_t kept = 0xFFFF;
            WORD expected = 0xFFFF;
            EXPECT_EQ(entry.glyphs.GlyphOf(pair.codePoint, selector, kept),
                      drawn.GlyphOf(pair.codePoint, selector, expected))
                << std::hex << pair.codePoint << " " << selector;
            EXPECT_EQ(kept, expected) << std::hex << pair.codePoint << " " << selector;
            withGlyph += kept != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(withGlyph, entry.coverage.Count());
}

TEST(FilterIvsFontsTest, KeepsFontsWithSelectorsInOrder) {
    const std::vector<LOGFONTW> fonts = {
        devhost::MakeLogFont(L"Tahoma", DEFAULT_CHARSET, 0),
        devhost::MakeLogFont(kNotoSerifJp, SHIFTJIS_CHARSET, 0),
        devhost::MakeLogFont(L"Glyphwell No Such Face", SHIFTJIS_CHARSET, 0),
        devhost::MakeLogFont(kHanaMinA, SHIFTJIS_CHARSET, 0),
        devhost::MakeLogFont(kIpamj, SHIFTJIS_CHARSET, 0),
    };
    std::vector<LOGFONTW> output{fonts[0]};
    ASSERT_TRUE(variants::FilterIvsFonts(fonts, output));
    ASSERT_EQ(output.size(), 3u);
    EXPECT_STREQ(output[0].lfFaceName, kNotoSerifJp);
    EXPECT_STREQ(output[1].lfFaceName, kHanaMinA);
    EXPECT_STREQ(output[2].lfFaceName, kIpamj);
}

TEST_F(VariantTest, FaceNotInstalledGetsNoEntryAndEmptiesTheList) {
    UseSettings(0, 2, L"Glyphwell No Such Face");
    SetDocument(L"\u845B", 0, 0);
    g_builds = 0;
    variants::PrepareFontCoverage(Bar(), CountedBuild);
    variants::RefreshVariantList(Bar(), true);
    EXPECT_FALSE(CacheHolds(Named(L"Glyphwell No Such Face")));
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(m_base, 0x845Bu);
    // A key that failed is tried again.
    variants::PrepareFontCoverage(Bar(), CountedBuild);
    EXPECT_EQ(g_builds, 2);
}

// GDI draws "hanamina" as HanaMinA, so the list shows HanaMinA's sequences.
TEST_F(VariantTest, CaseDifferingFaceIsTakenAsGdiTakesIt) {
    UseSettings(0, 2, L"hanamina");
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    EXPECT_TRUE(CacheHolds(Named(L"hanamina")));
    EXPECT_FALSE(Items().empty());
}

// The same face again, from this window or another, opens no font: one entry serves both.
TEST_F(VariantTest, WindowsShareOneEntryAndAFaceIsOpenedOnce) {
    const FontKey key = Named(kNotoSerifJp);
    const bool cachedBefore = CacheHolds(key);
    UseSettings(0, 2, kNotoSerifJp);
    SetDocument(L"\u908A", 0, 0);
    g_builds = 0;
    variants::PrepareFontCoverage(Bar(), CountedBuild);
    variants::RefreshVariantList(Bar(), true);
    EXPECT_EQ(g_builds, cachedBefore ? 0 : 1);
    EXPECT_TRUE(CacheHolds(key));

    const HWND secondMain = m_host->CreateMainWindow();
    m_host->SetText(secondMain, L"\u908A");
    const HWND secondDialog = CreateWindowExW(0, L"STATIC", L"bar 2", WS_POPUP, 0, 0, 300, 300,
                                              nullptr, nullptr, nullptr, nullptr);
    const HWND secondList =
        CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_ICON, 0, 0, 300, 300, secondDialog,
                        reinterpret_cast<HMENU>(1029), nullptr, nullptr);
    SendMessageW(secondList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    bool secondBusy = false;
    uint32_t secondBase = 0;
    const variants::BarFields second{secondMain, secondDialog, secondList, &secondBusy,
                                     &secondBase};
    g_builds = 0;
    variants::PrepareFontCoverage(second, CountedBuild);
    variants::RefreshVariantList(second, true);
    EXPECT_EQ(g_builds, 0);
    EXPECT_EQ(SendMessageW(secondList, LVM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(Items().size()));

    // Another face and back again: only the new one is opened.
    UseSettings(0, 2, kHanaMinA);
    const bool hanaCached = CacheHolds(Named(kHanaMinA));
    variants::PrepareFontCoverage(Bar(), CountedBuild);
    UseSettings(0, 2, kNotoSerifJp);
    variants::PrepareFontCoverage(Bar(), CountedBuild);
    variants::PrepareFontCoverage(second, CountedBuild);
    EXPECT_EQ(g_builds, hanaCached ? 0 : 1);
    DestroyWindow(secondDialog);
}

struct HostFontCase {
    const char* name;
    int32_t imageFontMode;
    UINT slot;
    bool printUsesDisplay;
    std::optional<std::wstring> face; // none: no image font
};

class HostFontTest : public VariantTest, public testing::WithParamInterface<HostFontCase> {};

// Display entries are IPAmj Mincho, print entries HanaMinA, except slot 3: Noto Serif CJK JP for
// display and print alike.
TEST_P(HostFontTest, KeyFromTheHostsBlock) {
    const HostFontCase& c = GetParam();
    std::vector<uint8_t> block = devhost::DefaultFontBlock();
    const LOGFONTW noto = devhost::MakeLogFont(kNotoSerifJp, SHIFTJIS_CHARSET, -20);
    devhost::SetDisplayFont(&block, 3, noto);
    devhost::SetPrintFont(&block, 3, noto);
    devhost::SetPrintUsesDisplay(&block, c.printUsesDisplay);
    m_host->StoreWriteBinary(CONFIG_SETTINGS_KEY, m_host->ConfigName(), L"Cust", block);
    // Commands 8704 and up choose the host's font entry.
    m_host->RunHostCommand(m_main, 8704 + c.slot);
    ASSERT_EQ(m_host->FontSlot(), c.slot);
    UseSettings(0, c.imageFontMode, L"");
    m_host->ClearLog();

    FontKey key;
    PluginSettingsRecord settings;
    settings.ImageFontMode = c.imageFontMode;
    const bool found = ResolveImageFont(m_main, settings, key);
    ASSERT_EQ(found, c.face.has_value());
    if (found) {
        EXPECT_EQ(key.faceName, *c.face);
        EXPECT_EQ(key.charSet, SHIFTJIS_CHARSET);
    }
    const auto check = devhost::CheckMessages(
        m_host->Messages(), {{HOSTMSG_GET_CONFIG_NAME, 0, L"name=" + m_host->ConfigName()},
                             {HOSTMSG_READ_PROFILE, 0, L"key=7fffff20"},
                             {HOSTMSG_GET_FONT_SLOT, 270}});
    EXPECT_TRUE(check.ok) << check.report;

    // The refresh empties the list exactly when there is no image font.
    SetDocument(L"\u845B", 0, 0);
    Refresh(true);
    EXPECT_EQ(Items().empty(), !found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostFontTest,
    testing::Values(HostFontCase{"display", 0, 0, false, kIpamj},
                    HostFontCase{"print", 1, 0, false, kHanaMinA},
                    HostFontCase{"print_uses_display", 1, 0, true, kIpamj},
                    HostFontCase{"display_ignores_print_byte", 0, 0, true, kIpamj},
                    HostFontCase{"display_slot_3", 0, 3, false, kNotoSerifJp},
                    HostFontCase{"print_slot_3", 1, 3, false, kNotoSerifJp},
                    HostFontCase{"last_slot", 1, 19, false, kHanaMinA},
                    HostFontCase{"slot_20_is_outside_the_block", 0, 20, false, std::nullopt},
                    HostFontCase{"slot_20_print", 1, 20, true, std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(VariantTest, NamedFaceAsksTheHostNothing) {
    FontKey key;
    PluginSettingsRecord settings;
    settings.ImageFontMode = 2;
    settings.ImageFontFaceName = kHanaMinA;
    ASSERT_TRUE(ResolveImageFont(m_main, settings, key));
    EXPECT_EQ(key.faceName, kHanaMinA);
    EXPECT_EQ(key.charSet, SHIFTJIS_CHARSET);
    EXPECT_TRUE(m_host->Messages().empty());
}

TEST_F(VariantTest, MissingFontBlockEmptiesTheList) {
    m_host->StoreDeleteSubkey(CONFIG_SETTINGS_KEY, m_host->ConfigName());
    UseSettings(0, 0, L"");
    SetDocument(L"\u845B", 0, 0);
    FontKey key;
    EXPECT_FALSE(ResolveImageFont(m_main, PluginSettingsRecord{}, key));
    Refresh(true);
    EXPECT_TRUE(Items().empty());
}

} // namespace
} // namespace glyphwell::test
