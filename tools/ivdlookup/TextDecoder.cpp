/*
 * Tells a text's encoding by its byte order mark and puts names to encodings and faults.
 * DecodeText calls DetectTextStart first and skips markSize bytes before it walks the text.
 */
#include "tools/ivdlookup/TextDecoder.h"

namespace glyphwell::tools {

TextStart DetectTextStart(std::string_view bytes) noexcept {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {TextEncoding::Utf8, 3};
    }
    // A UTF-32 little-endian mark (FF FE 00 00) matches here too; the walk then stops at its first
    // unit after the mark, which is NUL.
    if (bytes.starts_with("\xFF\xFE")) {
        return {TextEncoding::Utf16LittleEndian, 2};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return {TextEncoding::Utf16BigEndian, 2};
    }
    return {TextEncoding::Utf8, 0};
}

const char* EncodingName(TextEncoding encoding) noexcept {
    switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
        return "UTF-16LE";
    case TextEncoding::Utf16BigEndian:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

const char* DecodeFaultText(DecodeFault fault) noexcept {
    switch (fault) {
    case DecodeFault::BrokenUtf8:
        return "invalid UTF-8";
    case DecodeFault::UnpairedSurrogate:
        return "unpaired UTF-16 surrogate";
    case DecodeFault::OddUtf16Length:
        return "UTF-16 text ends in the middle of a unit";
    case DecodeFault::NulCharacter:
        return "NUL character (not a text file, or UTF-16 without a byte order mark)";
    case DecodeFault::None:
        break;
    }
    return "well-formed";
}

} // namespace glyphwell::tools
