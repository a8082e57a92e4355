// The locale a Windows test program runs in. CTest runs some programs a second time under a
// Japanese locale (LANG and LC_ALL ja_JP.UTF-8, from locale files that a setup step makes under
// LOCPATH); Wine takes the locale from that environment as it starts. GLYPHWELL_TEST_LOCALE names
// the locale a run asks for, so a run that did not get it fails instead of passing in another.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace glyphwell::test {

inline std::wstring EnvironmentText(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// The locale the run asks for ("ja-JP"), or empty for the machine's own.
inline std::wstring RequestedTestLocale() {
    return EnvironmentText(L"GLYPHWELL_TEST_LOCALE");
}

inline std::wstring UserLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    return GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0 ? name : L"";
}

// Whether the machine could make the locale files: the setup step leaves its folder empty when
// it could not (no localedef, or no locale sources).
inline bool RequestedLocaleIsAvailable() {
    const std::wstring unixFolder = EnvironmentText(L"LOCPATH");
    if (unixFolder.empty()) {
        return true; // the system's own locales
    }
    std::wstring folder = L"Z:" + unixFolder + L"/ja_JP.UTF-8/LC_CTYPE";
    for (wchar_t& c : folder) {
        c = c == L'/' ? L'\\' : c;
    }
    return GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Skips a test of a run whose locale the machine cannot make; fails one that did not get it.
#define GLYPHWELL_EXPECT_TEST_LOCALE()                                                             \
    do {                                                                                           \
        const std::wstring requested_ = ::glyphwell::test::RequestedTestLocale();                  \
        if (!requested_.empty()) {                                                                 \
            if (!::glyphwell::test::RequestedLocaleIsAvailable()) {                                \
                GTEST_SKIP() << "the locale files could not be made on this machine (is "          \
                                "localedef there, and the package locales?)";                      \
            }                                                                                      \
            ASSERT_EQ(::glyphwell::test::UserLocaleName(), requested_)                             \
                << "Wine did not take the locale from LANG / LC_ALL";                              \
        }                                                                                          \
    } while (false)

} // namespace glyphwell::test
