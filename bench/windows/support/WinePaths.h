// Paths of this machine's files as the programs that Wine runs see them.
#pragma once

#include <string>

namespace glyphwell::bench {

// A Unix path as Wine's drive Z: shows it.
std::wstring WinePath(const std::string& unixPath);

} // namespace glyphwell::bench
