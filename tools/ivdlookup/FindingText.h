// How findings read: one line "FILE:LINE:COLUMN: message" each, as compilers report, or one JSON
// object a line for scripts. Both name the base's registered selectors for an unregistered
// sequence, so the line says what to write instead.
#pragma once

#include "database/IvdSequenceTable.h"
#include "tools/ivdlookup/SequenceChecker.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphwell::tools {

// "U+845B": upper-case hexadecimal, at least four digits.
[[nodiscard]] std::string CodePointLabel(std::uint32_t codePoint);

// The message part of a finding. The caller holds the table's lock shared.
[[nodiscard]] std::string FindingMessage(const Finding& finding, const IvdSequenceTable& table,
                                         std::string_view fontName);

// "FILE:LINE:COLUMN: message\n".
[[nodiscard]] std::string FindingLine(std::string_view file, const Finding& finding,
                                      const IvdSequenceTable& table, std::string_view fontName);

// {"file":..,"line":..,"column":..,"kind":..,...,"message":..} and "\n".
[[nodiscard]] std::string FindingJson(std::string_view file, const Finding& finding,
                                      const IvdSequenceTable& table, std::string_view fontName);

// A JSON string literal of UTF-8 text, quotes included; a byte that is no part of a UTF-8
// character becomes \udcXX (XX the byte), as Python's surrogateescape writes it.
[[nodiscard]] std::string JsonString(std::string_view text);

} // namespace glyphwell::tools
