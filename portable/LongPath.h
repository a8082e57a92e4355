// The form in which Windows opens a path of any length. CreateFileW and its kin refuse a path of
// MAX_PATH (260) characters or more unless it is written in the extended-length form, "\\?\C:\..."
// or "\\?\UNC\server\share\...", which the system takes as it stands: so only a full path,
// already normalised (GetFullPathNameW), may be turned into it.
#pragma once

#include "portable/WideString.h"

#include <cstddef>

namespace glyphwell {

// The longest path in characters that the system takes without the extended-length form.
inline constexpr std::size_t kShortPathLength = 259;

// fullPath in the extended-length form: a drive path gets "\\?\", a UNC path "\\?\UNC\" in place
// of its leading "\\". A path already in that form or in the device form ("\\.\"), and any path
// that is neither a drive path nor a UNC path, comes back unchanged.
[[nodiscard]] WideString ExtendedLengthPath(WideStringView fullPath);

} // namespace glyphwell
