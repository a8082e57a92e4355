/*
 * Picks the prefix that lets Windows open a path of any length, judging by the path's first
 * characters alone. The prefixed forms are tested first, since "\\?\" would otherwise have to be
 * told apart from a server name.
 */
#include "portable/LongPath.h"

namespace glyphwell {

namespace {

constexpr WideChar kBackslash = GLYPHWELL_WIDE('\\');

bool IsDriveLetter(WideChar c) {
    return (c >= GLYPHWELL_WIDE('A') && c <= GLYPHWELL_WIDE('Z')) ||
           (c >= GLYPHWELL_WIDE('a') && c <= GLYPHWELL_WIDE('z'));
}

} // namespace

WideString ExtendedLengthPath(WideStringView fullPath) {
    const WideStringView extended = GLYPHWELL_WIDE("\\\\?\\");
    const WideStringView device = GLYPHWELL_WIDE("\\\\.\\");
    if (fullPath.substr(0, 4) == extended || fullPath.substr(0, 4) == device) {
        return WideString(fullPath);
    }
    if (fullPath.size() >= 3 && IsDriveLetter(fullPath[0]) && fullPath[1] == GLYPHWELL_WIDE(':') &&
        fullPath[2] == kBackslash) {
        return WideString(extended) + WideString(fullPath);
    }
    // "\\server\share...": a server name must follow the two backslashes.
    if (fullPath.size() > 2 && fullPath[0] == kBackslash && fullPath[1] == kBackslash &&
        fullPath[2] != kBackslash) {
        // The two leading backslashes are dropped, not doubled: "\\srv\data" becomes
        // "\\?\UNC\srv\data".
        return WideString(GLYPHWELL_WIDE("\\\\?\\UNC\\")) + WideString(fullPath.substr(2));
    }
    return WideString(fullPath);
}

} // namespace glyphwell
