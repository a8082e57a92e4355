#include "host/SettingsStore.h"

#include "host/HostMessages.h"
#include "host/PluginModule.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace glyphwell {

ReaderWriterLock SettingsLock;
PluginSettingsRecord PluginSettings;
std::atomic<bool> BarSettingsEnabled{true};

namespace {

// The subkey keeps at most this many characters of the name.
constexpr size_t SubkeyLength = MAX_PATH;

// Reads a text value into text, keeping text when the value cannot be read. The buffer holds at
// least minimumCapacity characters and never less than the current text.
void ReadTextSetting(HWND main, const wchar_t* name, std::wstring& text, size_t minimumCapacity) {
    std::vector<wchar_t> buffer(std::max(minimumCapacity, text.size() + 1), L'\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    ReadSettingString(main, name, buffer.data(), buffer.size());
    text.assign(buffer.data());
}

// The DLL's folder joined with "IVD_Sequences.txt"; empty when the module path is unavailable.
// The file name is cut and the new one appended here rather than by the shell's path helpers,
// which refuse results longer than 260 characters.
std::wstring DefaultSequencesFilePath() {
    std::wstring path;
    if (!GetPluginModulePath(path)) {
        return {};
    }
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {};
    }
    path.erase(separator + 1);
    return path + L"IVD_Sequences.txt";
}

} // namespace

bool GetSettingsSubkey(std::wstring& subkey) {
    subkey.clear();
    std::wstring modulePath;
    if (!GetPluginModulePath(modulePath)) {
        return false;
    }
    // Asked with no buffer, the call answers the size it needs, terminator included.
    const DWORD needed = GetFullPathNameW(modulePath.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return false;
    }
    std::vector<wchar_t> fullPath(needed, L'\0');
    wchar_t* fileName = nullptr;
    const DWORD length = GetFullPathNameW(modulePath.c_str(), needed, fullPath.data(), &fileName);
    if (length == 0 || length >= needed || fileName == nullptr) {
        return false;
    }
    std::wstring name(fileName);
    name = name.substr(0, name.find(L'.'));
    // A name with nothing before its first dot leaves no subkey. An empty one would address the
    // root of the plug-in key, which every plug-in shares: a delete there takes all their values.
    if (name.empty()) {
        return false;
    }
    subkey = name.substr(0, SubkeyLength);
    return true;
}

namespace {

// Reads one value of the plug-in's subkey into buffer; false when there is no subkey or the host
// did not read the value.
bool ReadProfileValue(HWND main, const wchar_t* name, DWORD type, void* buffer, DWORD byteCount) {
    std::wstring subkey;
    if (!GetSettingsSubkey(subkey)) {
        return false;
    }
    ProfileReadInfo info;
    info.key = PLUGIN_SETTINGS_KEY;
    info.subkey = subkey.c_str();
    info.valueName = name;
    info.type = type;
    info.buffer = buffer;
    info.byteCount = &byteCount;
    return SendMessageW(main, HOSTMSG_READ_PROFILE, 0, reinterpret_cast<LPARAM>(&info)) == 0;
}

// Writes one value of the plug-in's subkey; with a null name and no data, deletes the subkey.
// Fire and forget: nothing happens without a subkey, and the host's answer is not used.
void WriteProfileValue(HWND main, const wchar_t* name, DWORD type, const void* data,
                       DWORD dataSize) {
    std::wstring subkey;
    if (!GetSettingsSubkey(subkey)) {
        return;
    }
    ProfileWriteInfo info;
    info.key = PLUGIN_SETTINGS_KEY;
    info.subkey = subkey.c_str();
    info.valueName = name;
    info.type = type;
    info.data = data;
    info.dataSize = dataSize;
    SendMessageW(main, HOSTMSG_WRITE_PROFILE, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace

DWORD ReadSettingDword(HWND main, const wchar_t* name, DWORD defaultValue) {
    DWORD value = 0;
    return ReadProfileValue(main, name, PROFILE_TYPE_DWORD, &value, sizeof(value)) ? value
                                                                                   : defaultValue;
}

void ReadSettingString(HWND main, const wchar_t* name, wchar_t* buffer, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    // The host writes into a buffer of our own, so that a failed read leaves the caller's text
    // whole and a full buffer still ends in a terminator.
    const size_t maxCapacity = std::numeric_limits<DWORD>::max() / sizeof(wchar_t);
    const size_t readCapacity = std::min(capacity, maxCapacity);
    std::vector<wchar_t> received(readCapacity, L'\0');
    if (!ReadProfileValue(main, name, PROFILE_TYPE_TEXT, received.data(),
                          static_cast<DWORD>(readCapacity * sizeof(wchar_t)))) {
        return;
    }
    received.back() = L'\0';
    std::copy(received.begin(), received.end(), buffer);
}

void WriteSettingDword(HWND main, const wchar_t* name, DWORD value) {
    WriteProfileValue(main, name, PROFILE_TYPE_DWORD, &value, sizeof(value));
}

void WriteSettingString(HWND main, const wchar_t* name, const wchar_t* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    if (bytes > std::numeric_limits<DWORD>::max()) {
        return;
    }
    WriteProfileValue(main, name, PROFILE_TYPE_TEXT, text, static_cast<DWORD>(bytes));
}

void DeleteAllSettings(HWND main) {
    // No value name, no data: the host deletes everything under the subkey.
    WriteProfileValue(main, nullptr, PROFILE_TYPE_TEXT, nullptr, 0);
}

PluginSettingsRecord CopyPluginSettings() {
    const SharedLockGuard settingsHold(SettingsLock);
    return PluginSettings;
}

void StorePluginSettings(const PluginSettingsRecord& record) {
    // The copy is made before the lock: a failed allocation leaves the record as it was.
    PluginSettingsRecord stored = record;
    const ExclusiveLockGuard settingsHold(SettingsLock);
    PluginSettings = std::move(stored);
}

void LoadPluginSettings(PluginSettingsRecord& record, HWND main) {
    using namespace settings_rules;
    record.TargetMode =
        TargetModeFromStored(ReadSettingDword(main, L"TargetMode", DefaultTargetMode));
    record.IvsListArrange =
        IvsListArrangeFromStored(ReadSettingDword(main, L"IvsListArrange", DefaultIvsListArrange));
    record.AscendingHasGlyph = AscendingHasGlyphFromStored(
        ReadSettingDword(main, L"AscendingHasGlyph", DefaultAscendingHasGlyph));
    record.FontImageSize =
        FontImageSizeFromStored(ReadSettingDword(main, L"FontImageSize", DefaultFontImageSize));
    record.ImageFontMode =
        ImageFontModeFromStored(ReadSettingDword(main, L"ImageFontMode", DefaultImageFontMode));
    ReadTextSetting(main, L"ImageFontFaceName", record.ImageFontFaceName, FaceNameCapacity);
    ApplyFaceNameRule(record);
    ReadTextSetting(main, L"SequencesFilePath", record.SequencesFilePath, PathCapacity);
    if (record.SequencesFilePath.empty()) {
        record.SequencesFilePath = DefaultSequencesFilePath();
    }
}

} // namespace glyphwell
