// A second, plain reading of a text file's bytes, one rule at a time, for comparing with the
// checker's decoder: the same code points, positions and first fault for any bytes. UTF-8 goes
// through the portable core's DecodeUtf8, which knows nothing of the decoder's fast path.
#pragma once

#include "portable/Utf8.h"
#include "tools/ivdlookup/TextDecoder.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace glyphwell::test {

struct ReferenceReading {
    std::vector<std::uint32_t> codePoints; // LF included
    tools::DecodeOutcome outcome;
};

inline ReferenceReading ReadReference(std::string_view bytes) {
    ReferenceReading reading;
    const tools::TextStart start = tools::DetectTextStart(bytes);
    std::size_t at = start.markSize;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    const auto stop = [&](tools::DecodeFault fault) {
        reading.outcome = {fault, line, column, at};
        return reading;
    };
    while (at < bytes.size()) {
        std::uint32_t codePoint = 0;
        std::size_t length = 0;
        if (start.encoding == tools::TextEncoding::Utf8) {
            if (!DecodeUtf8(bytes.substr(at), codePoint, length)) {
                return stop(tools::DecodeFault::BrokenUtf8);
            }
        } else {
            const bool big = start.encoding == tools::TextEncoding::Utf16BigEndian;
            const auto unit = [&](std::size_t i) -> std::uint32_t {
                const auto first = static_cast<unsigned char>(bytes[i]);
                const auto second = static_cast<unsigned char>(bytes[i + 1]);
                return big ? (std::uint32_t{first} << 8 | second)
                           : (std::uint32_t{second} << 8 | first);
            };
            if (bytes.size() - at < 2) {
                return stop(tools::DecodeFault::OddUtf16Length);
            }
            codePoint = unit(at);
            length = 2;
            if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                return stop(tools::DecodeFault::UnpairedSurrogate);
            }
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                if (bytes.size() - at < 4 || unit(at + 2) < 0xDC00 || unit(at + 2) > 0xDFFF) {
                    return stop(tools::DecodeFault::UnpairedSurrogate);
                }
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
                length = 4;
            }
        }
        if (codePoint == 0) {
            return stop(tools::DecodeFault::NulCharacter);
        }
        reading.codePoints.push_back(codePoint);
        if (codePoint == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        at += length;
    }
    return stop(tools::DecodeFault::None);
}

// The decoder's reading in the same form.
class CodePointList {
public:
    void OnCodePoint(std::uint32_t codePoint, std::uint64_t, std::uint64_t) {
        codePoints.push_back(codePoint);
    }
    void OnLineEnd() { codePoints.push_back('\n'); }
    std::vector<std::uint32_t> codePoints;
};

// True when the decoder reads bytes exactly as the reference does.
inline bool DecoderAgreesWithReference(std::string_view bytes) {
    CodePointList list;
    const tools::DecodeOutcome outcome = tools::DecodeText(bytes, list);
    const ReferenceReading reference = ReadReference(bytes);
    return list.codePoints == reference.codePoints && outcome.fault == reference.outcome.fault &&
           outcome.line == reference.outcome.line && outcome.column == reference.outcome.column &&
           outcome.offset == reference.outcome.offset;
}

} // namespace glyphwell::test
