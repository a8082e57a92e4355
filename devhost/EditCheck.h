// What an edit of the plug-in may do to the document: replace the IVS selectors of one base with
// one (or add one, or remove them), and nothing else. The base itself, the text around it and every other line
// stay as they were.
#pragma once

#include <string>
#include <string_view>

namespace devhost {

// True when after is before with at most the selector of one base changed. Otherwise why says
// what changed, e.g. "U+845B U+E0100 became (nothing) after 3 code points".
bool IsSelectorChangeOnly(std::wstring_view before, std::wstring_view after, std::wstring* why);

} // namespace devhost
