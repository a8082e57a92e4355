// The host's window messages that the plug-in sends, and the plain records passed with them by
// pointer. The layouts are the host's: every offset below is checked at compile time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace glyphwell {

inline constexpr UINT HOSTMSG_GET_CARET_POS = 0x0806;
inline constexpr UINT HOSTMSG_SET_CARET_POS = 0x0812;
inline constexpr UINT HOSTMSG_RUN_COMMAND = 0x0816;
inline constexpr UINT HOSTMSG_GET_SEL_START = 0x081A;
inline constexpr UINT HOSTMSG_GET_SEL_END = 0x081B;
inline constexpr UINT HOSTMSG_SET_SELECTION = 0x0821;
inline constexpr UINT HOSTMSG_GET_VERSION = 0x0828;
inline constexpr UINT HOSTMSG_QUERY_STATE = 0x082D;
inline constexpr UINT HOSTMSG_GET_SEL_TEXT = 0x082E;
inline constexpr UINT HOSTMSG_GET_LINE_TEXT = 0x082F;
inline constexpr UINT HOSTMSG_GET_CONFIG_NAME = 0x0832;
inline constexpr UINT HOSTMSG_INSERT_TEXT = 0x0834;
inline constexpr UINT HOSTMSG_GET_FONT_SLOT = 0x083A;
inline constexpr UINT HOSTMSG_OPEN_CUSTOM_BAR = 0x0849;
inline constexpr UINT HOSTMSG_CLOSE_CUSTOM_BAR = 0x084A;
inline constexpr UINT HOSTMSG_WRITE_PROFILE = 0x0855;
inline constexpr UINT HOSTMSG_READ_PROFILE = 0x0856;
inline constexpr UINT HOSTMSG_GET_ACCELERATORS = 0x0859;

// Key numbers of the settings store.
inline constexpr DWORD PLUGIN_SETTINGS_KEY = 0x7FFFFF30; // the plug-in's own values
inline constexpr DWORD CONFIG_SETTINGS_KEY = 0x7FFFFF20; // the host's current configuration

// Value types of the settings store.
inline constexpr DWORD PROFILE_TYPE_TEXT = 1; // UTF-16 with terminator
inline constexpr DWORD PROFILE_TYPE_BINARY = 3;
inline constexpr DWORD PROFILE_TYPE_DWORD = 4;

// A place in the document.
struct EditorPosition {
    int64_t column = 0;
    int64_t line = 0;
};
static_assert(sizeof(EditorPosition) == 16);
static_assert(offsetof(EditorPosition, column) == 0);
static_assert(offsetof(EditorPosition, line) == 8);

// lParam of HOSTMSG_WRITE_PROFILE. A null valueName with null data and size 0 deletes the whole
// subkey.
struct ProfileWriteInfo {
    uint64_t size = sizeof(ProfileWriteInfo);
    DWORD key = 0;
    DWORD reserved1 = 0;
    const wchar_t* subkey = nullptr;
    const wchar_t* valueName = nullptr;
    DWORD type = 0;
    DWORD reserved2 = 0;
    const void* data = nullptr;
    DWORD dataSize = 0;
    DWORD reserved3 = 0;
};
static_assert(sizeof(ProfileWriteInfo) == 56);
static_assert(offsetof(ProfileWriteInfo, size) == 0);
static_assert(offsetof(ProfileWriteInfo, key) == 8);
static_assert(offsetof(ProfileWriteInfo, subkey) == 16);
static_assert(offsetof(ProfileWriteInfo, valueName) == 24);
static_assert(offsetof(ProfileWriteInfo, type) == 32);
static_assert(offsetof(ProfileWriteInfo, data) == 40);
static_assert(offsetof(ProfileWriteInfo, dataSize) == 48);

// lParam of HOSTMSG_READ_PROFILE. The host answers 0 when the value was read.
struct ProfileReadInfo {
    uint64_t size = sizeof(ProfileReadInfo);
    DWORD key = 0;
    DWORD reserved1 = 0;
    const wchar_t* subkey = nullptr;
    const wchar_t* valueName = nullptr;
    DWORD type = 0;
    DWORD reserved2 = 0;
    void* buffer = nullptr;
    DWORD* byteCount = nullptr; // in: the buffer's size; out: the size read
    uint64_t reserved3 = 0;
};
static_assert(sizeof(ProfileReadInfo) == 64);
static_assert(offsetof(ProfileReadInfo, size) == 0);
static_assert(offsetof(ProfileReadInfo, key) == 8);
static_assert(offsetof(ProfileReadInfo, subkey) == 16);
static_assert(offsetof(ProfileReadInfo, valueName) == 24);
static_assert(offsetof(ProfileReadInfo, type) == 32);
static_assert(offsetof(ProfileReadInfo, buffer) == 40);
static_assert(offsetof(ProfileReadInfo, byteCount) == 48);
static_assert(offsetof(ProfileReadInfo, reserved3) == 56);

// wParam of HOSTMSG_GET_LINE_TEXT.
struct LineTextRequest {
    uint64_t bufferLength = 0; // UTF-16 units with the terminator; 0 asks for the length
    DWORD flags = 1;
    DWORD reserved = 0;
    int64_t line = 0;
};
static_assert(sizeof(LineTextRequest) == 24);
static_assert(offsetof(LineTextRequest, bufferLength) == 0);
static_assert(offsetof(LineTextRequest, flags) == 8);
static_assert(offsetof(LineTextRequest, line) == 16);

// lParam of HOSTMSG_OPEN_CUSTOM_BAR. The host writes the container window; the answer is the
// bar's id, 0 when the host did not open it.
struct CustomBarOpenInfo {
    uint64_t size = sizeof(CustomBarOpenInfo);
    HWND container = nullptr;
    HWND dialog = nullptr;
    const wchar_t* title = nullptr;
    int32_t side = 0; // 0 left, 1 top, 2 right, 3 bottom
    DWORD reserved = 0;
};
static_assert(sizeof(CustomBarOpenInfo) == 40);
static_assert(offsetof(CustomBarOpenInfo, size) == 0);
static_assert(offsetof(CustomBarOpenInfo, container) == 8);
static_assert(offsetof(CustomBarOpenInfo, dialog) == 16);
static_assert(offsetof(CustomBarOpenInfo, title) == 24);
static_assert(offsetof(CustomBarOpenInfo, side) == 32);

// What lParam points to with the host's bar events 0x400000 and 0x800000. Only these fields are
// read; the host's record may be longer.
struct CustomBarNotice {
    UINT barId = 0;
    DWORD reserved = 0;
    BYTE flags = 0; // with 0x400000, bit 0: open the bar at start-up
};
static_assert(offsetof(CustomBarNotice, barId) == 0);
static_assert(offsetof(CustomBarNotice, flags) == 8);

} // namespace glyphwell
