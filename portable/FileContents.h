// Reads a whole file into memory in one go. Natively the UTF-16 path is turned into UTF-8; on
// Windows it is opened by its wide path, shared with other readers.
#pragma once

#include "portable/WideString.h"

#include <vector>

namespace glyphwell {

enum class FileReadResult {
    Read,       // bytes holds what could be read; a read failure part way ends the bytes there
    NotFound,   // nothing exists at the path
    CannotOpen, // something exists there (a directory, a file locked against reading) but does not
                // open
};

// Replaces bytes with the content of the file at path.
[[nodiscard]] FileReadResult ReadFileContents(WideStringView path, std::vector<char>& bytes);

} // namespace glyphwell
