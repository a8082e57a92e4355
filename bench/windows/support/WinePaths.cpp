/*
 * Puts drive Z: in front and turns the slashes, so "/srv/a.txt" becomes "Z:\srv\a.txt".
 */
#include "bench/windows/support/WinePaths.h"

namespace glyphwell::bench {

std::wstring WinePath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (const char c : unixPath) {
        path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return path;
}

} // namespace glyphwell::bench
