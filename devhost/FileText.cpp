/*
 * Moves documents between disk and the view, which holds line breaks as a single LF. ReadTextFile
 * picks the encoding from the leading bytes and turns CR LF into LF; WriteUtf8File does the
 * reverse and writes no BOM. OpenFileInto builds on the reader and touches the window only once
 * the whole file has been read. Failures return false with a message in error.
 */
#include "devhost/FileText.h"

#include "devhost/Handles.h"

#include "devhost/HostCore.h"
#include "devhost/TextView.h"

#include <windows.h>

#include <vector>

namespace devhost {
namespace {

std::wstring ErrorText(const wchar_t* what, const std::wstring& path) {
    return std::wstring(what) + L" " + path + L" (error " + std::to_wstring(GetLastError()) + L")";
}

} // namespace

bool ReadTextFile(const std::wstring& path, std::wstring* document, std::wstring* error) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        *error = ErrorText(L"cannot open", path);
        return false;
    }
    LARGE_INTEGER size{};
    // The 64 MiB limit also keeps the size within the DWORD and int lengths that the calls below
    // take.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 64 * 1024 * 1024) {
        *error = L"cannot read " + path + L" (too large or unreadable)";
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips the read and gives an empty document.
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        *error = ErrorText(L"cannot read", path);
        return false;
    }
    std::wstring text;
    // FF FE marks UTF-16 LE, whose units are copied as they are. The division drops an odd last
    // byte: 7 bytes give 2 units.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    } else {
        size_t start = 0;
        if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
            static_cast<unsigned char>(bytes[1]) == 0xBB &&
            static_cast<unsigned char>(bytes[2]) == 0xBF) {
            start = 3;
        }
        const int length = static_cast<int>(bytes.size() - start);
        if (length > 0) {
            // The first call only measures, the second converts. With flags 0, invalid UTF-8
            // doesn't make the conversion fail.
            const int units =
                MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, nullptr, 0);
            text.assign(static_cast<size_t>(units), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, text.data(), units);
        }
    }
    document->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb\rc" becomes "a\nb\rc".
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            continue;
        }
        document->push_back(text[i]);
    }
    return true;
}

bool WriteUtf8File(const std::wstring& path, const std::wstring& document, std::wstring* error) {
    std::wstring withBreaks;
    for (const wchar_t unit : document) {
        if (unit == L'\n') {
            withBreaks.push_back(L'\r');
        }
        withBreaks.push_back(unit);
    }
    std::string bytes;
    // The conversion rejects a length of 0, so an empty document bypasses it and gives a file of 0
    // bytes.
    if (!withBreaks.empty()) {
        const int length = static_cast<int>(withBreaks.size());
        const int size = WideCharToMultiByte(CP_UTF8, 0, withBreaks.data(), length, nullptr, 0,
                                             nullptr, nullptr);
        bytes.assign(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, withBreaks.data(), length, bytes.data(), size, nullptr,
                            nullptr);
    }
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A write that stores fewer bytes than asked counts as a failure too.
    if (file.Get() == INVALID_HANDLE_VALUE ||
        !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        *error = ErrorText(L"cannot write", path);
        return false;
    }
    return true;
}

bool OpenFileInto(HostCore& core, MainWindowState& state, const std::wstring& path,
                  std::wstring* error) {
    std::wstring document;
    if (!ReadTextFile(path, &document, error)) {
        return false;
    }
    ViewSetDocument(state.view, document);
    core.UpdateStatus(state);
    state.filePath = path;
    // For "C:\docs\a.txt" the last separator is at 7, so the title starts with "a.txt"; a path
    // without one is used whole.
    const size_t slash = path.find_last_of(L"\\/");
    SetWindowTextW(state.main, (path.substr(slash == std::wstring::npos ? 0 : slash + 1) +
                                L" - Glyphwell development host")
                                   .c_str());
    // Sent last, so that a handler finds the new text, path and title in place.
    core.SendEvent(state.view, kEventDocumentOpened);
    return true;
}

} // namespace devhost
