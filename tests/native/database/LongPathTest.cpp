// The extended-length form in which the sequence file of a long path is opened on Windows.
#include "portable/LongPath.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {
namespace {

std::string Narrow(const WideString& text) {
    return std::string(text.begin(), text.end());
}

TEST(ExtendedLengthPath, DriveAndUncPathsGetTheirPrefixOthersStayAsTheyAre) {
    struct Case {
        const WideChar* path;
        const WideChar* extended;
    };
    const Case cases[] = {
        {u"C:\\data\\IVD_Sequences.txt", u"\\\\?\\C:\\data\\IVD_Sequences.txt"},
        {u"z:\\x", u"\\\\?\\z:\\x"},
        {u"\\\\server\\share\\IVD_Sequences.txt", u"\\\\?\\UNC\\server\\share\\IVD_Sequences.txt"},
        // Already extended, or a device: as they stand.
        {u"\\\\?\\C:\\data\\x.txt", u"\\\\?\\C:\\data\\x.txt"},
        {u"\\\\?\\UNC\\server\\share\\x", u"\\\\?\\UNC\\server\\share\\x"},
        {u"\\\\.\\pipe\\x", u"\\\\.\\pipe\\x"},
        // Not full paths: the caller makes them full first, so they are left alone.
        {u"C:relative.txt", u"C:relative.txt"},
        {u"relative\\x.txt", u"relative\\x.txt"},
        {u"\\rooted\\x.txt", u"\\rooted\\x.txt"},
        {u"\\\\\\x", u"\\\\\\x"},
        {u"\\\\", u"\\\\"},
        {u"", u""},
        {u"1:\\x", u"1:\\x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendedLengthPath(c.path), WideString(c.extended)) << Narrow(c.path);
    }
}

} // namespace
} // namespace glyphwell::test
