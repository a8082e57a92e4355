// The bar operations on fonts: the image font's coverage prepared before a forced refresh, and the
// font filter of the properties dialog.
#include "variants/VariantBarOperations.h"

#include "host/SettingsStore.h"
#include "variants/FontCoverage.h"
#include "variants/FontTableAccess.h"
#include "variants/ImageFont.h"

#include <new>

namespace glyphwell::variants {

namespace {

template <typename Builder>
void PrepareWith(const BarFields& bar, Builder build) {
    try {
        // A copy: resolving the font asks the host, and an insertion on this thread may be
        // running below this call.
        const PluginSettingsRecord settings = CopyPluginSettings();
        FontKey key;
        if (!ResolveImageFont(bar.hwndMain, settings, key)) {
            return;
        }
        AddFontCoverage(key, build);
    } catch (const std::bad_alloc&) {
        // No entry: the next preparation tries again.
    }
}

} // namespace

void PrepareFontCoverage(const BarFields& bar) {
    PrepareWith(bar, BuildFontCoverageEntry);
}

void PrepareFontCoverage(const BarFields& bar, CoverageBuilder build) {
    PrepareWith(bar, build);
}

bool FilterIvsFonts(const std::vector<LOGFONTW>& fonts, std::vector<LOGFONTW>& output) {
    try {
        return FilterIvsFontList(fonts, output);
    } catch (const std::bad_alloc&) {
        output.clear();
        return false;
    }
}

} // namespace glyphwell::variants
