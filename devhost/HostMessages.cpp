// The host's answers to the plug-in's messages and the host commands. Every message is logged
// with its decoded record; a record whose size or reserved fields are wrong is marked invalid.
#include "devhost/HostCore.h"

#include "devhost/TextView.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace devhost {
namespace {

// Always eight lowercase digits, padded with zeros: 0x1F becomes 0000001f. The 16-unit buffer has
// room for them and the terminator.
std::wstring Hex8(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"%08x", static_cast<unsigned>(value));
    return text;
}

// A std::wstring must not be built from a null pointer, so fields that the plug-in may leave null
// go through here before they reach the log.
std::wstring TextOrNull(const wchar_t* text) {
    return text == nullptr ? std::wstring(L"(null)") : std::wstring(text);
}

std::wstring PositionText(const EditorPosition& position) {
    return L"line=" + std::to_wstring(position.line) + L" column=" +
           std::to_wstring(position.column);
}

// Copies text into a buffer of `capacity` units with a terminator; returns the units written,
// terminator included.
size_t CopyTerminated(const std::wstring_view text, wchar_t* buffer, size_t capacity) {
    // Without room for even the terminator nothing is written, and 0 tells the caller so.
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    // One unit is kept back for the terminator. With capacity 4, "abcdef" is cut to "abc" and the
    // answer is 4; "ab" fits and gives 3.
    const size_t count = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
    return count + 1;
}

// Why a settings read gave nothing, in the words a reader of the log needs: on a first run every
// value is simply not stored yet, and the plug-in goes on with its default.
std::wstring ReadFailureText(LONG status, DWORD sizeNeeded) {
    // The size goes into the text only for a value that did not fit the buffer; the other cases
    // ignore it.
    switch (status) {
    case ERROR_FILE_NOT_FOUND:
        return L" nothing stored yet, the default is used";
    case ERROR_MORE_DATA:
        return L" stored value too long (" + std::to_wstring(sizeNeeded) + L" bytes)";
    case ERROR_DATATYPE_MISMATCH:
        return L" stored with another type";
    default:
        return L" failed (error " + std::to_wstring(status) + L")";
    }
}

// Added to the log detail so that a failure made on purpose can be told from a real refusal.
constexpr wchar_t kInjected[] = L" [injected fault]";

// The fault that can make a message of the main window fail; settings reads and writes fail in
// their answers, after their records were checked.
const HostFault* FaultOf(UINT message) {
    // Static, because the function returns their addresses and null has to stay free to mean that
    // no fault applies to the message.
    static constexpr HostFault lineText = HostFault::LineText;
    static constexpr HostFault insertText = HostFault::InsertText;
    static constexpr HostFault caret = HostFault::Caret;
    static constexpr HostFault openBar = HostFault::OpenCustomBar;
    switch (message) {
    case kMsgGetLineText:
        return &lineText;
    case kMsgInsertText:
        return &insertText;
    case kMsgGetCaretPos:
    case kMsgSetCaretPos:
        return &caret;
    case kMsgOpenCustomBar:
        return &openBar;
    default:
        return nullptr;
    }
}

// Exactly one of the two values is accepted; a combination of them or any other bit is rejected.
bool ValidPositionFlags(WPARAM flags) {
    return flags == kPosView || flags == kPosLogicalUtf16;
}

} // namespace

LRESULT HostCore::HandleHostMessage(MainWindowState& state, UINT message, WPARAM wParam,
                                    LPARAM lParam, HWND target) {
    // Each case fills in this entry and the result, and a break leads to the single Log call at
    // the end. The paths that return early log the entry themselves. A result left at 0 is the
    // refusal for most messages.
    LoggedMessage entry;
    entry.target = target;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    LRESULT result = 0;
    bool logged = false; // the close answer logs itself before the notice it causes
    HWND view = state.view;
    NoteProgress();
    if (std::function<void()> action = m_actions.Take(state.main, message)) {
        // The test's action runs before the answer, as a host that does more work inside a
        // message would; it may destroy this very window.
        const HWND main = state.main;
        action();
        // The action may have freed the state, so the handle copied beforehand is used for the
        // lookup, and state is not touched again until the lookup has found the window.
        if (StateOf(main) == nullptr) {
            entry.detail = L"not answered: the window went away in a host action";
            Log(entry);
            return 0;
        }
    }
    // The text must be kept before anything changes it, so this comes ahead of the switch. It also
    // runs for edits that are refused or failed further down. Commands that reach RunCommand by
    // another way than a message do not pass here.
    if (message == kMsgInsertText ||
        (message == kMsgRunCommand &&
         (LOWORD(wParam) == kCmdDeleteAfter || LOWORD(wParam) == kCmdDeleteBefore))) {
        NoteEditStart(state);
    }
    // Injected before the case looks at the record, so the plug-in's output buffers stay untouched
    // and the log entry says nothing about whether the record was valid.
    if (const HostFault* fault = FaultOf(message)) {
        if (m_faults.Take(*fault)) {
            entry.detail = std::wstring(L"answered 0") + kInjected;
            Log(entry);
            return 0;
        }
    }
    switch (message) {
    case kMsgGetCaretPos:
    case kMsgGetSelStart:
    case kMsgGetSelEnd: {
        auto* position = reinterpret_cast<EditorPosition*>(lParam);
        // The record is checked before it is written to; a rejected request leaves the plug-in's
        // position as it was and is answered 0.
        if (position == nullptr || !ValidPositionFlags(wParam)) {
            entry.recordValid = false;
            entry.detail = L"flags=" + std::to_wstring(wParam) + L" rejected";
            break;
        }
        TextPosition answer;
        if (message == kMsgGetCaretPos) {
            answer = ViewCaret(view);
        } else {
            // The selection comes as offsets into the whole text, so the document is fetched to
            // turn the wanted end into a line and column. The caret above is already a position.
            const std::wstring document = ViewDocument(view);
            size_t begin = 0;
            size_t end = 0;
            ViewSelectionRange(view, &begin, &end);
            answer = PositionOf(document, message == kMsgGetSelStart ? begin : end);
        }
        position->line = answer.line;
        position->column = answer.column;
        entry.detail = L"flags=" + std::to_wstring(wParam) + L" " + PositionText(*position);
        result = 1;
        break;
    }
    case kMsgSetCaretPos: {
        const auto* position = reinterpret_cast<const EditorPosition*>(lParam);
        if (position == nullptr || !ValidPositionFlags(wParam)) {
            entry.recordValid = false;
            entry.detail = L"flags=" + std::to_wstring(wParam) + L" rejected";
            break;
        }
        entry.detail = L"flags=" + std::to_wstring(wParam) + L" " + PositionText(*position);
        const TextPosition place{position->line, position->column};
        // The same place as anchor and caret leaves an empty selection, so moving the caret drops
        // what was selected.
        ViewSetSelection(view, place, place);
        result = 1;
        break;
    }
    case kMsgSetSelection: {
        const auto* anchor = reinterpret_cast<const EditorPosition*>(wParam);
        const auto* caret = reinterpret_cast<const EditorPosition*>(lParam);
        // Both parameters carry a position here, which leaves no room for flags, so only null
        // pointers are checked.
        if (anchor == nullptr || caret == nullptr) {
            entry.recordValid = false;
            entry.detail = L"null position";
            break;
        }
        entry.detail = L"anchor " + PositionText(*anchor) + L" caret " + PositionText(*caret);
        ViewSetSelection(view, {anchor->line, anchor->column}, {caret->line, caret->column});
        result = 1;
        break;
    }
    case kMsgRunCommand:
        entry.detail = L"command=" + std::to_wstring(LOWORD(wParam));
        // The read-only check sits here and not in RunCommand, so it binds the plug-in's messages
        // only. Leaving the case at once keeps the result 0 without the log calling the command
        // unknown.
        if (m_refusesEdits &&
            (LOWORD(wParam) == kCmdDeleteAfter || LOWORD(wParam) == kCmdDeleteBefore)) {
            entry.detail += L" refused (read-only document)";
            break;
        }
        // Only the low word names the command; the high word is ignored. The answer 1 means that
        // the command is known, not that it changed something.
        result = RunCommand(state, LOWORD(wParam)) ? 1 : 0;
        if (result == 0) {
            entry.detail += L" unknown";
        }
        break;
    case kMsgGetVersion:
        result = static_cast<LRESULT>(m_version.load());
        break;
    case kMsgQueryState:
        result = m_queryState.load();
        break;
    case kMsgGetSelText: {
        const std::wstring document = ViewDocument(view);
        size_t begin = 0;
        size_t end = 0;
        ViewSelectionRange(view, &begin, &end);
        // A view into document, which therefore has to live until the case ends. The subtraction
        // relies on begin not lying past end.
        const std::wstring_view selected = std::wstring_view(document).substr(begin, end - begin);
        // The plug-in can ask twice: first without a buffer for the size, then with one. For the
        // selection "abc" the query answers 4, terminator included, and a fill with capacity 4
        // answers 4 as well. An empty selection answers 1.
        if (wParam == 0 || lParam == 0) {
            result = static_cast<LRESULT>(selected.size() + 1);
            entry.detail = L"size query length=" + std::to_wstring(selected.size());
        } else {
            result = static_cast<LRESULT>(
                CopyTerminated(selected, reinterpret_cast<wchar_t*>(lParam), wParam));
            // The log gets the whole selection even when the buffer was too small for it.
            entry.detail =
                L"fill capacity=" + std::to_wstring(wParam) + L" text=" + std::wstring(selected);
        }
        break;
    }
    case kMsgGetLineText: {
        const auto* request = reinterpret_cast<const LineTextRequest*>(wParam);
        if (request == nullptr) {
            entry.recordValid = false;
            entry.detail = L"null request";
            break;
        }
        entry.detail = L"line=" + std::to_wstring(request->line) + L" flags=" +
                       std::to_wstring(request->flags);
        // The record is refused unless its flags have the one expected value and its padding is
        // zero, so a request built on uncleared memory shows up in the log.
        if (request->flags != kLineTextFlags || request->padding != 0) {
            entry.recordValid = false;
            entry.detail += L" rejected";
            break;
        }
        const std::wstring document = ViewDocument(view);
        // A missing line answers 0 while an empty one answers 1 to a size query, so the plug-in
        // can tell them apart. The record itself stays valid.
        if (!LineExists(document, request->line)) {
            entry.detail += L" no such line";
            break;
        }
        const std::wstring_view line = LineText(document, request->line);
        // Same two steps as for the selected text, but the capacity comes from the request and the
        // buffer from lParam.
        if (request->bufferLength == 0 || lParam == 0) {
            result = static_cast<LRESULT>(line.size() + 1);
            entry.detail += L" size query length=" + std::to_wstring(line.size());
        } else {
            result = static_cast<LRESULT>(
                CopyTerminated(line, reinterpret_cast<wchar_t*>(lParam), request->bufferLength));
            entry.detail += L" fill capacity=" + std::to_wstring(request->bufferLength);
        }
        break;
    }
    case kMsgGetConfigName: {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (buffer == nullptr) {
            entry.recordValid = false;
            entry.detail = L"null buffer";
            break;
        }
        const std::wstring name = ConfigName();
        // The message carries no capacity, so the plug-in's buffer must hold MAX_PATH units.
        CopyTerminated(name, buffer, MAX_PATH);
        // Counts the name without its terminator, unlike the text messages above: "Text" answers
        // 4, not 5.
        result = static_cast<LRESULT>(name.size());
        entry.detail = L"name=" + name;
        break;
    }
    case kMsgInsertText: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        // The null check has to come first, since the log line below already reads the text and
        // measures its length.
        if (wParam != kInsertAtCaret || text == nullptr) {
            entry.recordValid = false;
            entry.detail = L"flags=" + std::to_wstring(wParam) + L" rejected";
            break;
        }
        entry.detail = L"text=" + std::wstring(text) + L" units=" + std::to_wstring(wcslen(text));
        if (m_refusesEdits) {
            entry.detail += L" refused (read-only document)";
            break;
        }
        ViewReplaceSelection(view, text);
        // The edit is done whatever is answered here. The value is 1 unless SetInsertTextAnswer
        // changed it, which lets a caller have the host report something else about an insertion
        // that took place.
        result = m_insertTextAnswer.load();
        break;
    }
    case kMsgGetFontSlot:
        if (wParam != kFontSlotQuery) {
            entry.recordValid = false;
            entry.detail = L"wParam=" + std::to_wstring(wParam) + L" rejected";
            break;
        }
        // Only the low byte of the slot is sent, joined with the fixed upper bits: slot 3 gives
        // those bits with 3 in the low byte. The plug-in has to mask the answer to get the slot;
        // the log shows it unmasked.
        result = kFontSlotUpperBits | static_cast<LRESULT>(FontSlot() & 0xFF);
        entry.detail = L"slot=" + std::to_wstring(FontSlot());
        break;
    case kMsgOpenCustomBar:
        result = AnswerOpenBar(state, reinterpret_cast<CustomBarOpenInfo*>(lParam), entry);
        break;
    case kMsgCloseCustomBar:
        result = AnswerCloseBar(state, static_cast<UINT>(wParam), entry, &logged);
        break;
    case kMsgWriteProfile:
        result = AnswerProfileWrite(reinterpret_cast<const ProfileWriteInfo*>(lParam), entry);
        break;
    case kMsgReadProfile:
        result = AnswerProfileRead(reinterpret_cast<const ProfileReadInfo*>(lParam), entry);
        break;
    case kMsgGetAccelerators:
        entry.recordValid = false;
        entry.detail = L"sent to the main window; the host answers it at the bar's dialog";
        break;
    default:
        entry.recordValid = false;
        entry.detail = L"unknown host message";
        break;
    }
    entry.result = result;
    if (!logged) {
        Log(entry);
    }
    return result;
}

// Does not look at the message number, so the caller must pass on nothing but the accelerator
// query.
LRESULT HostCore::HandleDialogHostMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    LoggedMessage entry;
    entry.target = dialog;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    // Without a destination, CopyAcceleratorTableW returns the number of entries and copies
    // nothing.
    int count = CopyAcceleratorTableW(m_accelerators, nullptr, 0);
    if (wParam == 0 || lParam == 0) {
        entry.result = count;
        entry.detail = L"count query count=" + std::to_wstring(count);
    } else {
        // Compared as WPARAM before narrowing, so a huge capacity cannot become a negative int.
        // With 12 entries, a capacity of 100 copies 12 and a capacity of 5 copies 5.
        const int wanted = static_cast<int>(std::min<WPARAM>(wParam, static_cast<WPARAM>(count)));
        entry.result =
            CopyAcceleratorTableW(m_accelerators, reinterpret_cast<ACCEL*>(lParam), wanted);
        entry.detail = L"fill capacity=" + std::to_wstring(wParam);
    }
    Log(entry);
    return entry.result;
}

// One record serves three requests: a null value name deletes the subkey, null data deletes the
// value, and anything else stores the data. The answer is 0 or an error code, and what was found
// wrong with the record goes into entry.
LRESULT HostCore::AnswerProfileWrite(const ProfileWriteInfo* info, LoggedMessage& entry) {
    // The size is checked before any other field is read, because a record of another size may not
    // have those fields at the same place.
    if (info == nullptr || info->size != sizeof(ProfileWriteInfo)) {
        entry.recordValid = false;
        entry.detail = L"write record size=" +
                       (info == nullptr ? std::wstring(L"(null)") : std::to_wstring(info->size)) +
                       L" rejected";
        return 0;
    }
    // Reserved fields that are not zero only mark the entry invalid and the request goes on; only
    // the missing subkey ends it below.
    if (info->zero1 != 0 || info->zero2 != 0 || info->zero3 != 0 || info->subkey == nullptr) {
        entry.recordValid = false;
    }
    entry.detail = L"write key=" + Hex8(info->key) + L" subkey=" + TextOrNull(info->subkey);
    if (info->subkey == nullptr) {
        entry.detail += L" rejected";
        return 0;
    }
    if (info->valueName == nullptr) {
        entry.detail = L"delete key=" + Hex8(info->key) + L" subkey=" + info->subkey;
        // Data has no meaning when a whole subkey is deleted. It marks the record invalid, but the
        // deletion is still carried out.
        if (info->data != nullptr || info->dataSize != 0) {
            entry.recordValid = false;
        }
        // Taken after the checks, so the log still tells whether the record was well formed when
        // the write is made to fail.
        if (m_faults.Take(HostFault::SettingsWrite)) {
            entry.detail += kInjected;
            return ERROR_WRITE_FAULT;
        }
        const LONG status = m_store.DeleteSubkey(info->key, info->subkey);
        if (status == ERROR_ACCESS_DENIED) {
            entry.detail += L" refused by the store";
            return status;
        }
        // Deleting a subkey that is not there is no error for the plug-in: the log says absent and
        // the answer is still 0.
        entry.detail += status == ERROR_SUCCESS ? L" deleted" : L" absent";
        return 0;
    }
    entry.detail += L" name=" + std::wstring(info->valueName) + L" type=" +
                    std::to_wstring(info->type) + L" size=" + std::to_wstring(info->dataSize);
    // Handled before the type and size are judged, since neither matters for removing a value.
    if (info->data == nullptr) {
        if (m_store.DeleteValue(info->key, info->subkey, info->valueName) == ERROR_ACCESS_DENIED) {
            entry.detail += L" refused by the store";
            return ERROR_ACCESS_DENIED;
        }
        entry.detail += L" value deleted";
        return 0;
    }
    switch (info->type) {
    case kStoreTypeDword:
        // A wrong size ends the request here, because the line after it reads a whole DWORD
        // through the pointer.
        if (info->dataSize != sizeof(DWORD)) {
            entry.recordValid = false;
            entry.detail += L" rejected";
            return 0;
        }
        entry.detail += L" value=" + std::to_wstring(*static_cast<const DWORD*>(info->data));
        break;
    case kStoreTypeText: {
        const auto* text = static_cast<const wchar_t*>(info->data);
        const size_t units = info->dataSize / sizeof(wchar_t);
        // The units == 0 test guards the index, which would wrap around for empty data. "ab" with
        // its terminator is 6 bytes, so 3 units, and text[2] is the terminator; sent as 4 bytes it
        // ends in b and is marked. The value is still stored.
        if (info->dataSize % sizeof(wchar_t) != 0 || units == 0 || text[units - 1] != L'\0') {
            // The text's byte count includes its terminator.
            entry.recordValid = false;
            entry.detail += L" unterminated";
        }
        // The text may lack its terminator, so the length is bounded by the units that were sent.
        entry.detail += L" value=\"" + std::wstring(text, wcsnlen(text, units)) + L"\"";
        break;
    }
    case kStoreTypeBinary:
        break;
    // Marked in the log but still handed to the store, whose own answer decides.
    default:
        entry.recordValid = false;
        entry.detail += L" unknown type";
        break;
    }
    // Last step before the store, so an injected fault leaves the stored value unchanged.
    if (m_faults.Take(HostFault::SettingsWrite)) {
        entry.detail += kInjected;
        return ERROR_WRITE_FAULT;
    }
    if (m_store.Write(info->key, info->subkey, info->valueName, info->type, info->data,
                      info->dataSize) == ERROR_ACCESS_DENIED) {
        entry.detail += L" refused by the store";
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

// Answers with a Windows error code, ERROR_SUCCESS when the buffer was filled. Malformed records
// get ERROR_INVALID_PARAMETER.
LRESULT HostCore::AnswerProfileRead(const ProfileReadInfo* info, LoggedMessage& entry) {
    if (info == nullptr || info->size != sizeof(ProfileReadInfo)) {
        entry.recordValid = false;
        entry.detail = L"read record size=" +
                       (info == nullptr ? std::wstring(L"(null)") : std::to_wstring(info->size)) +
                       L" rejected";
        return ERROR_INVALID_PARAMETER;
    }
    if (info->zero1 != 0 || info->zero2 != 0 || info->zero3 != 0) {
        entry.recordValid = false;
    }
    // Written before the null checks below, so that a rejected request is logged with its fields;
    // each pointer is therefore tested on its own here.
    entry.detail =
        L"read key=" + Hex8(info->key) + L" subkey=" + TextOrNull(info->subkey) + L" name=" +
        TextOrNull(info->valueName) + L" type=" + std::to_wstring(info->type) + L" size=" +
        (info->byteCount == nullptr ? std::wstring(L"(null)") : std::to_wstring(*info->byteCount));
    if (info->subkey == nullptr || info->valueName == nullptr || info->buffer == nullptr ||
        info->byteCount == nullptr) {
        entry.recordValid = false;
        entry.detail += L" rejected";
        return ERROR_INVALID_PARAMETER;
    }
    if (m_faults.Take(HostFault::SettingsRead)) {
        entry.detail += kInjected;
        return ERROR_READ_FAULT;
    }
    // The store works on a copy of the count, which goes in as the buffer's capacity. The
    // plug-in's own count is changed only on success; after a failure it keeps its value and the
    // size reported by the store appears in the log alone.
    DWORD size = *info->byteCount;
    const LONG status =
        m_store.Read(info->key, info->subkey, info->valueName, info->type, info->buffer, &size);
    if (status == ERROR_SUCCESS) {
        *info->byteCount = size;
        entry.detail += L" read=" + std::to_wstring(size);
    } else {
        entry.detail += ReadFailureText(status, size);
    }
    return status;
}

bool HostCore::DeleteForCommand(MainWindowState& state, bool after) {
    size_t begin = 0;
    size_t end = 0;
    ViewSelectionRange(state.view, &begin, &end);
    // A selection is deleted as it stands, whichever direction was asked for. Only with a bare
    // caret does the direction choose the range next to it.
    if (begin == end) {
        const std::wstring document = ViewDocument(state.view);
        const TextRange range =
            after ? DeletionAfter(document, begin) : DeletionBefore(document, begin);
        begin = range.begin;
        end = range.end;
    }
    // With nothing to delete the view is left alone, and the command still counts as done.
    if (begin != end) {
        ViewDeleteRange(state.view, begin, end);
    }
    return true;
}

// Returns whether the command is known. Commands that find nothing to do, such as switching
// windows when there is only one, return true too.
bool HostCore::RunCommand(MainWindowState& state, UINT command) {
    if (command == kCmdDeleteAfter || command == kCmdDeleteBefore) {
        return DeleteForCommand(state, command == kCmdDeleteAfter);
    }
    if (command == kCmdFocusView) {
        SetFocus(state.view);
        return true;
    }
    if (command == kCmdPreviousWindow || command == kCmdNextWindow) {
        ActivateNeighbour(state, command == kCmdNextWindow);
        return true;
    }
    if (command >= kCmdConfigFirst && command <= kCmdConfigLast) {
        static const wchar_t* const names[] = {L"Text", L"Japanese", L"HTML", L"Program"};
        const UINT index = command - kCmdConfigFirst;
        // The first four commands have names, and later ones get a numbered one: index 0 is Text,
        // index 3 is Program, index 4 becomes "Config 4".
        SetConfigName(index < std::size(names) ? names[index]
                                               : L"Config " + std::to_wstring(index));
        return true;
    }
    if (command >= kCmdFontSlotFirst && command <= kCmdFontSlotLast) {
        // The slot is the distance from the first command of the range, so that command selects
        // slot 0.
        SetFontSlot(command - kCmdFontSlotFirst);
        return true;
    }
    return false;
}

void HostCore::ActivateNeighbour(MainWindowState& state, bool next) {
    const std::vector<HWND> windows = MainWindows();
    const auto it = std::find(windows.begin(), windows.end(), state.main);
    // A window already gone from the list has no neighbour, and a single window would only find
    // itself.
    if (it == windows.end() || windows.size() < 2) {
        return;
    }
    const auto index = static_cast<size_t>(it - windows.begin());
    // Wraps at both ends. With three windows, next from index 2 gives 3 % 3 = 0, and previous from
    // index 0 gives (0 + 3 - 1) % 3 = 2. The size is added before 1 is taken off because the index
    // is unsigned and must not go below zero.
    const size_t target =
        next ? (index + 1) % windows.size() : (index + windows.size() - 1) % windows.size();
    SetForegroundWindow(windows[target]);
}

} // namespace devhost
