// ivdlookup.exe's wildcards: the Windows shell hands "*.txt" to the program as it was typed, so
// the program expands it, as the C runtime's wildcard option would, into the files of the folder
// that match. Only the last part of a path may hold * and ?; folders are not matched.
#pragma once

#include "tools/ivdlookup/IvdlookupTool.h"

namespace glyphwell::tools {

class WildcardPatterns : public FileNamePatterns {
public:
    // The matching files in the order of their names (case ignored), each with the pattern's
    // folder part, as typed, in front.
    [[nodiscard]] std::vector<std::string> Expand(std::string_view pattern) const override;
};

} // namespace glyphwell::tools
