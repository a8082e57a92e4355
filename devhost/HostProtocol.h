// The host side of the plug-in contract: message numbers, event bits, command ids and the byte
// layout of every record the plug-in hands over. Written from the byte tables alone, independent
// of the plug-in's own headers, so that a layout mistake on either side shows up as a mismatch.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace devhost {

// Host messages, sent by the plug-in to a main window (accelerators: to the bar's dialog).
inline constexpr UINT kMsgGetCaretPos = 0x0806;
inline constexpr UINT kMsgSetCaretPos = 0x0812;
inline constexpr UINT kMsgRunCommand = 0x0816;
inline constexpr UINT kMsgGetSelStart = 0x081A;
inline constexpr UINT kMsgGetSelEnd = 0x081B;
inline constexpr UINT kMsgSetSelection = 0x0821;
inline constexpr UINT kMsgGetVersion = 0x0828;
inline constexpr UINT kMsgQueryState = 0x082D;
inline constexpr UINT kMsgGetSelText = 0x082E;
inline constexpr UINT kMsgGetLineText = 0x082F;
inline constexpr UINT kMsgGetConfigName = 0x0832;
inline constexpr UINT kMsgInsertText = 0x0834;
inline constexpr UINT kMsgGetFontSlot = 0x083A;
inline constexpr UINT kMsgOpenCustomBar = 0x0849;
inline constexpr UINT kMsgCloseCustomBar = 0x084A;
inline constexpr UINT kMsgWriteProfile = 0x0855;
inline constexpr UINT kMsgReadProfile = 0x0856;
inline constexpr UINT kMsgGetAccelerators = 0x0859;

// The range the host treats as its own message interface; anything unknown in it is logged.
inline constexpr UINT kHostMessageFirst = 0x0800;
inline constexpr UINT kHostMessageLast = 0x08FF;

// Position flags of the caret and selection queries.
inline constexpr WPARAM kPosView = 0;
inline constexpr WPARAM kPosLogicalUtf16 = 2;
// The only flags value of a line text request.
inline constexpr uint32_t kLineTextFlags = 1;
// wParam of the font slot query.
inline constexpr WPARAM kFontSlotQuery = 270;
// Only the low 8 bits of the slot answer are the slot; the host sets bits above them, so that a
// reader that forgets the mask takes a slot far outside the 20 entries.
inline constexpr LRESULT kFontSlotUpperBits = 0x5A00;
// wParam of the insert text message.
inline constexpr WPARAM kInsertAtCaret = 1;

// Settings store key numbers and value types.
inline constexpr DWORD kPluginSettingsKey = 0x7FFFFF30;
inline constexpr DWORD kConfigSettingsKey = 0x7FFFFF20;
inline constexpr DWORD kStoreTypeText = 1;
inline constexpr DWORD kStoreTypeBinary = 3;
inline constexpr DWORD kStoreTypeDword = 4;

// Event bits passed to OnEvents.
inline constexpr UINT kEventCaretMoved = 0x10;
inline constexpr UINT kEventTextChanged = 0x20;
inline constexpr UINT kEventConfigChanged = 0x100;
inline constexpr UINT kEventCharTyped = 0x200;
inline constexpr UINT kEventPluginLoaded = 0x400;
inline constexpr UINT kEventPluginUnloading = 0x800;
inline constexpr UINT kEventDocumentOpened = 0x8000;
inline constexpr UINT kEventMainCreated = 0x10000;
inline constexpr UINT kEventMainClosing = 0x20000;
inline constexpr UINT kEventFontChanged = 0x40000;
inline constexpr UINT kEventBarClosed = 0x400000;
inline constexpr UINT kEventBarNotice = 0x800000;

// PlugInProc codes the host uses.
inline constexpr UINT kProcShowProperties = 0x901;
inline constexpr UINT kProcDisplayName = 0x903;
inline constexpr UINT kProcUninstall = 0x907;
inline constexpr UINT kProcPreTranslate = 0x90B;

// Host commands (WM_COMMAND ids and HOSTMSG_RUN_COMMAND wParam).
inline constexpr UINT kCmdPreviousWindow = 4124;
inline constexpr UINT kCmdNextWindow = 4125;
inline constexpr UINT kCmdDeleteAfter = 4135;
inline constexpr UINT kCmdDeleteBefore = 4186;
inline constexpr UINT kCmdFocusView = 4409;
// Configuration n of the host's list is command kCmdConfigFirst + n.
inline constexpr UINT kCmdConfigFirst = 4736;
inline constexpr UINT kCmdConfigLast = 4799;
// Font entry n of the current configuration is command kCmdFontSlotFirst + n.
inline constexpr UINT kCmdFontSlotFirst = 8704;
inline constexpr UINT kCmdFontSlotLast = 8724;

// Window classes.
inline constexpr wchar_t kMainWindowClass[] = L"EmEditorMainFrame3";
inline constexpr wchar_t kViewClass[] = L"EmEditorView";

// Position in a document: 64-bit column, then 64-bit line.
struct EditorPosition {
    int64_t column;
    int64_t line;
};
static_assert(sizeof(EditorPosition) == 16);
static_assert(offsetof(EditorPosition, column) == 0 && offsetof(EditorPosition, line) == 8);

// wParam of the line text request.
struct LineTextRequest {
    uint64_t bufferLength; // UTF-16 units with the terminator; 0 asks for the length
    uint32_t flags;        // always 1
    uint32_t padding;
    int64_t line;
};
static_assert(sizeof(LineTextRequest) == 24);
static_assert(offsetof(LineTextRequest, flags) == 8 && offsetof(LineTextRequest, line) == 16);

struct ProfileWriteInfo {
    uint64_t size; // 56
    uint32_t key;
    uint32_t zero1;
    const wchar_t* subkey;
    const wchar_t* valueName; // null: the whole subkey
    uint32_t type;
    uint32_t zero2;
    const void* data; // null when deleting
    uint32_t dataSize;
    uint32_t zero3;
};
static_assert(sizeof(ProfileWriteInfo) == 56);
static_assert(offsetof(ProfileWriteInfo, key) == 8 && offsetof(ProfileWriteInfo, subkey) == 16);
static_assert(offsetof(ProfileWriteInfo, valueName) == 24 &&
              offsetof(ProfileWriteInfo, type) == 32);
static_assert(offsetof(ProfileWriteInfo, data) == 40 && offsetof(ProfileWriteInfo, dataSize) == 48);

struct ProfileReadInfo {
    uint64_t size; // 64
    uint32_t key;
    uint32_t zero1;
    const wchar_t* subkey;
    const wchar_t* valueName;
    uint32_t type;
    uint32_t zero2;
    void* buffer;
    uint32_t* byteCount; // in: buffer size; out: size read
    uint64_t zero3;
};
static_assert(sizeof(ProfileReadInfo) == 64);
static_assert(offsetof(ProfileReadInfo, key) == 8 && offsetof(ProfileReadInfo, subkey) == 16);
static_assert(offsetof(ProfileReadInfo, valueName) == 24 && offsetof(ProfileReadInfo, type) == 32);
static_assert(offsetof(ProfileReadInfo, buffer) == 40 &&
              offsetof(ProfileReadInfo, byteCount) == 48);
static_assert(offsetof(ProfileReadInfo, zero3) == 56);

struct CustomBarOpenInfo {
    uint64_t size;  // 40
    HWND container; // out, written by the host
    HWND dialog;    // the plug-in's dialog window
    const wchar_t* title;
    uint32_t side; // 0 left, 1 top, 2 right, 3 bottom
    uint32_t zero;
};
static_assert(sizeof(CustomBarOpenInfo) == 40);
static_assert(offsetof(CustomBarOpenInfo, container) == 8);
static_assert(offsetof(CustomBarOpenInfo, dialog) == 16 &&
              offsetof(CustomBarOpenInfo, title) == 24);
static_assert(offsetof(CustomBarOpenInfo, side) == 32);

// lParam of events 0x400000 and 0x800000.
struct CustomBarNotice {
    uint32_t barId;
    uint32_t zero;
    uint8_t flags; // bit 0 (0x400000): open the bar at start-up
    uint8_t reserved[7];
};
static_assert(sizeof(CustomBarNotice) == 16);
static_assert(offsetof(CustomBarNotice, flags) == 8);
inline constexpr uint8_t kNoticeOpenAtStartup = 0x01;

// The host's font block, value "Cust" of a configuration.
inline constexpr size_t kFontBlockSize = 6660;
inline constexpr size_t kFontEntries = 20;
inline constexpr size_t kDisplayFontsOffset = 0;
inline constexpr size_t kPrintFontsOffset = 1840;
inline constexpr size_t kPrintUsesDisplayOffset = 4017;
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfCharSet) == 23 && offsetof(LOGFONTW, lfFaceName) == 28);
static_assert(kPrintFontsOffset == kDisplayFontsOffset + kFontEntries * sizeof(LOGFONTW));

// ACCEL as the accelerator answer fills it: 6 bytes.
static_assert(sizeof(ACCEL) == 6);
static_assert(offsetof(ACCEL, key) == 2 && offsetof(ACCEL, cmd) == 4);

} // namespace devhost
