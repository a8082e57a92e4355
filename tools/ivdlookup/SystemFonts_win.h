// The installed fonts through GDI and DirectWrite, by the plug-in's own functions: the font list's
// enumeration and filter, and BuildFontCoverage, whose verdict decides whether a face is the
// image font.
#pragma once

#include "tools/ivdlookup/SystemFonts.h"

namespace glyphwell::tools {

class InstalledFonts : public SystemFontSource {
public:
    [[nodiscard]] bool Collect(SystemFontReport& report, std::string& error) const override;
};

} // namespace glyphwell::tools
