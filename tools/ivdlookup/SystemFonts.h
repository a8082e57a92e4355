// The installed fonts as the plug-in sees them, for `ivdlookup fonts --system`: what a person on
// Windows runs when the panel stays empty. The Windows program fills SystemFontReport through
// GDI and DirectWrite with the plug-in's own enumeration and acceptance rule; natively there is
// no source and the command says so.
#pragma once

#include "variants/CoverageList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glyphwell::tools {

// One name of a face and whether the plug-in takes a face stored under it as its image font.
struct FaceNameVerdict {
    std::string locale; // UTF-8, as the font gives it ("en-us", "ja-jp")
    std::string name;   // UTF-8
    bool accepted = false;
};

// One installed face that lists IVS selectors.
struct SystemFace {
    std::string listedName;          // the name GDI lists it under (the one the editor stores)
    bool listedNameAccepted = false; // the plug-in's verdict on that name
    std::vector<FaceNameVerdict> gdiNames; // its Win32 family names in every locale
    std::string convertedName; // the name DirectWrite converts the face back to; empty if none
    CoverageList coverage;     // what the plug-in reads from its 'cmap' under the listed name
};

struct SystemFontReport {
    std::string locale;           // the user's locale ("ja-JP")
    std::uint32_t codePage = 0;   // the ANSI code page
    std::uint64_t enumerated = 0; // Shift-JIS faces GDI listed
    std::vector<SystemFace> faces;
};

class SystemFontSource {
public:
    virtual ~SystemFontSource() = default;
    // False, with a reason, when the fonts cannot be looked at (DirectWrite does not start).
    [[nodiscard]] virtual bool Collect(SystemFontReport& report, std::string& error) const = 0;
};

} // namespace glyphwell::tools
