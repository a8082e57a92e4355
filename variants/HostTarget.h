// The target character, asked of the host: caret, selection and line text through host messages,
// decided by the rules of TargetRules.h.
#pragma once

#include "variants/TargetRules.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace glyphwell {

// Replaces target by TargetMode mode; false when the document has no target there (target then
// means nothing). Every message goes to hwndMain.
[[nodiscard]] bool ResolveTarget(HWND hwndMain, std::int32_t mode, TargetSequence& target);

// A line's text (HOSTMSG_GET_LINE_TEXT with flags 1) and the selected text (HOSTMSG_GET_SEL_TEXT),
// without the terminator. None when the host answered the length with 0, which no text has (an
// empty one counts its terminator): the host did not answer, so the text is not known.
[[nodiscard]] std::optional<std::wstring> ReadLineText(HWND hwndMain, std::int64_t line);
[[nodiscard]] std::optional<std::wstring> ReadSelectedText(HWND hwndMain);

} // namespace glyphwell
