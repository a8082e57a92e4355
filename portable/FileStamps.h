// What tells one version of a file from another without reading it: its last write time, its size
// and, where the system lists them with the folder, the volume and the file's id on it. A file
// replaced in place keeps its name and may keep an old write time (a copy that preserves times, an
// installer that sets them); its size or its id then tells it apart. Each folder is listed once,
// since asking the file system file by file costs a list of hundreds of fonts far more (under
// Wine, a tenth of a millisecond a file).
#pragma once

#include "portable/WideString.h"

#include <compare>
#include <cstdint>
#include <map>

namespace glyphwell {

struct FileStamp {
    std::uint64_t writeTime = 0;
    std::uint64_t size = 0;
    std::uint64_t volume = 0; // 0 where the listing does not give it
    std::uint64_t fileId = 0; // 0 where the listing does not give it

    friend auto operator<=>(const FileStamp&, const FileStamp&) = default;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FolderFileStamps {
public:
    // The stamp of the file at path (a folder's path, a separator, the file's name); false when
    // the folder cannot be listed or holds no such file. A name is looked up as it is written
    // first, and then as the file system compares names (on Windows without regard to case).
    [[nodiscard]] bool Find(WideStringView path, FileStamp& stamp);

private:
    using Names = std::map<WideString, FileStamp>;
    struct Folder {
        Names exact;
        Names folded; // made when first needed
    };
    // The files (not the sub-folders) of a folder; empty when it cannot be listed.
    static Names List(const WideString& folderPath);
    // A name as the file system compares it.
    static WideString Folded(WideString name);

    std::map<WideString, Folder> m_folders; // by the folder's path as asked
};

} // namespace glyphwell
