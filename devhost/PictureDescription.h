// What a screenshot of a main window shows, in words: the document and its caret, and each open
// panel with its items, which is checked and which image is only an empty frame. scripts/run.sh
// prints it when it runs the host headless, where nobody sees the window.
#pragma once

#include "devhost/HostTestApi.h"

#include <string>

namespace devhost {

// Lines ending in "\n", the first one naming the window, the others indented under it.
[[nodiscard]] std::wstring DescribePicture(const Host& host, HWND main);

} // namespace devhost
