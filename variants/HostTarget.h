// The target character, asked of the host: caret, selection and line text through host messages,
// decided by the rules of TargetRules.h.
#pragma once

#include "variants/TargetRules.h"

#include <windows.h>

#include <cstdint>

namespace glyphwell {

// Replaces target by TargetMode mode; false when the document has no target there (target then
// means nothing). Every message goes to hwndMain.
[[nodiscard]] bool ResolveTarget(HWND hwndMain, std::int32_t mode, TargetSequence& target);

} // namespace glyphwell
