/*
 * Turns the image font setting into a FontKey. A named face comes from the settings alone, while
 * the display and print choices send the host three messages in order: the configuration name, the
 * profile value read under that name, then the font slot. FontKeyFromHostBlock combines the block
 * with the slot answer, and a failed block read ends the lookup before the slot is asked for.
 */
#include "variants/ImageFont.h"

#include "host/HostMessages.h"

#include <array>

namespace glyphwell {
namespace {

constexpr WPARAM kFontSlotQuery = 270;
constexpr std::int32_t kDisplayFont = 0;
constexpr std::int32_t kPrintFont = 1;
constexpr std::int32_t kNamedFace = 2;

bool KeyFromHost(HWND hwndMain, bool printFont, FontKey& key) {
    std::array<std::uint8_t, kHostFontBlockSize> block{};
    if (!ReadHostFontBlock(hwndMain, block)) {
        return false;
    }
    const auto slotAnswer = static_cast<std::uint64_t>(
        SendMessageW(hwndMain, HOSTMSG_GET_FONT_SLOT, kFontSlotQuery, 0));
    return FontKeyFromHostBlock(block, printFont, slotAnswer, key);
}

} // namespace

bool ReadHostFontBlock(HWND hwndMain, std::span<std::uint8_t, kHostFontBlockSize> block) {
    std::array<wchar_t, MAX_PATH> configName{};
    SendMessageW(hwndMain, HOSTMSG_GET_CONFIG_NAME, 0, reinterpret_cast<LPARAM>(configName.data()));
    // Together with the zeroed array, this keeps the name terminated whether the host writes
    // nothing or fills every unit.
    configName.back() = L'\0';
    DWORD size = static_cast<DWORD>(block.size());
    ProfileReadInfo info;
    info.key = CONFIG_SETTINGS_KEY;
    info.subkey = configName.data();
    info.valueName = L"Cust";
    info.type = PROFILE_TYPE_BINARY;
    info.buffer = block.data();
    info.byteCount = &size;
    const LRESULT answer =
        SendMessageW(hwndMain, HOSTMSG_READ_PROFILE, 0, reinterpret_cast<LPARAM>(&info));
    return answer == 0 && size != 0;
}

bool ResolveImageFont(HWND hwndMain, const PluginSettingsRecord& settings, FontKey& key) {
    switch (settings.ImageFontMode) {
    case kDisplayFont:
        return KeyFromHost(hwndMain, false, key);
    case kPrintFont:
        return KeyFromHost(hwndMain, true, key);
    case kNamedFace:
        key.faceName = settings.ImageFontFaceName;
        key.charSet = SHIFTJIS_CHARSET;
        return true;
    // A mode outside 0 to 2 leaves key untouched.
    default:
        return false;
    }
}

} // namespace glyphwell
