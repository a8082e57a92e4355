/*
 * Answers for a file from its folder's listing, made at the first question about that folder and
 * kept for the object's life, so later changes on disk go unseen.
 */
#include "portable/FileStamps.h"

#include <utility>

namespace glyphwell {

bool FolderFileStamps::Find(WideStringView path, FileStamp& stamp) {
    const std::size_t slash = path.find_last_of(GLYPHWELL_WIDE("\\/"));
    if (slash == WideStringView::npos) {
        return false;
    }
    WideString folderPath(path.substr(0, slash));
    auto listed = m_folders.find(folderPath);
    if (listed == m_folders.end()) {
        // A folder that cannot be listed is kept too, as an empty one, and is not tried again.
        Folder files{List(folderPath), {}};
        listed = m_folders.emplace(std::move(folderPath), std::move(files)).first;
    }
    Folder& folder = listed->second;
    const WideString name(path.substr(slash + 1));
    if (const auto file = folder.exact.find(name); file != folder.exact.end()) {
        stamp = file->second;
        return true;
    }
    // Built only after an exact lookup misses. Of names that fold alike, emplace keeps the first
    // in the map's order.
    if (folder.folded.empty()) {
        for (const auto& [listedName, listedStamp] : folder.exact) {
            folder.folded.emplace(Folded(listedName), listedStamp);
        }
    }
    const auto file = folder.folded.find(Folded(name));
    if (file == folder.folded.end()) {
        return false;
    }
    stamp = file->second;
    return true;
}

} // namespace glyphwell
