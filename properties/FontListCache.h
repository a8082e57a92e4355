// What an opening of the properties dialog learned of each installed Japanese font, for the
// next opening to reuse while the system's fonts are unchanged: whether the font's 'cmap' lists
// an IVS selector and how its entry measures, under the font's face name and charset, with the
// font's file and the stamp of that file (its write time, size and id, portable/FileStamps.h). An
// answer serves the next opening only while the file has that stamp, so that a file replaced in
// place under an old write time is read again; otherwise DirectWrite is asked which file the face
// is in now, and the font is read again unless it is the same file, unchanged. Every opening
// replaces the whole cache with what it saw, so that fonts that are gone leave it.
#pragma once

#include "portable/ReaderWriterLock.h"
#include "variants/FontTableAccess.h"

#include <windows.h>

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace glyphwell {

// The fields of an enumerated LOGFONTW that DirectWrite matches a face by.
struct LearnedFontKey {
    std::wstring faceName;
    BYTE charSet = 0;
    LONG weight = 0;
    BYTE italic = 0;

    friend auto operator<=>(const LearnedFontKey&, const LearnedFontKey&) = default;
    friend bool operator==(const LearnedFontKey&, const LearnedFontKey&) = default;
};

struct LearnedFont {
    FontFileIdentity file;
    bool listsSelector = false;
    LONG measuredHeight = 0; // the height the entry was measured at; 0 while not measured
    SIZE textSize{};
    int32_t textOffset = 0;
    int32_t textWidth = -1;
};

using LearnedFontMap = std::map<LearnedFontKey, LearnedFont>;

// Held only to copy or replace the map, never while a font is read.
extern ReaderWriterLock FontListCacheLock;
extern LearnedFontMap FontListCache;

} // namespace glyphwell
