// The two texts that name a variation sequence to the user: the label under its image and the
// description of its info tip.
#pragma once

#include "database/IvdSequenceRecord.h"
#include "database/IvdSequenceTable.h"
#include "portable/WideString.h"

namespace glyphwell {

// "U+845B U+E0100": upper-case hexadecimal, at least four digits; the base alone when the
// selector is 0. Reads no shared state.
[[nodiscard]] WideString FormatSequenceLabel(IvdSequenceKey key);

// "Unicode: " and the label, then "\n<collection>: <identifier>" for each distinct pair that
// registers the key, in file order. Takes the table's lock shared itself, so the caller must not
// hold it in any mode.
[[nodiscard]] WideString
FormatSequenceDescription(IvdSequenceKey key,
                          const IvdSequenceTable& table = ProcessSequenceTable());

} // namespace glyphwell
