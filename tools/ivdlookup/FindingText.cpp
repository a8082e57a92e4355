/*
 * Words a finding as a text line or as a JSON object, and supplies the code point labels and JSON
 * quoting that go with it. Both forms take their sentence from FindingMessage, so they cannot
 * drift apart. The table is consulted only for unregistered sequences, to list the selectors that
 * would be valid, and the caller has to keep it readable meanwhile. The font name matters only for
 * a sequence the font lacks.
 */
#include "tools/ivdlookup/FindingText.h"

#include "portable/Utf8.h"
#include "variants/IvsSelector.h"

#include <cstdio>
#include <string>

namespace glyphwell::tools {

namespace {

// The IVS selectors registered for the base, ascending (a line giving the base alone is no
// sequence to suggest).
std::u32string RegisteredSelectors(std::uint32_t base, const IvdSequenceTable& table) {
    std::u32string selectors = table.SelectorsOf(base);
    std::erase_if(selectors, [](char32_t selector) { return !IsIvsSelector(selector); });
    return selectors;
}

// These words are the "kind" values of the JSON output, so programs that read it depend on them.
// The switch has no default, which lets a compiler warn when a new kind is not handled.
const char* KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Orphan:
        return "orphan-selector";
    case FindingKind::NotInFont:
        return "not-in-font";
    case FindingKind::Unregistered:
        break;
    }
    return "unregistered";
}

// Gives the code points beside the characters, because a variation selector cannot be seen by
// itself.
std::string SequenceText(const Finding& finding) {
    std::string text = CodePointLabel(finding.base) + " " + CodePointLabel(finding.selector) + " (";
    AppendUtf8(text, finding.base);
    AppendUtf8(text, finding.selector);
    return text + ")";
}

} // namespace

// Pads to four digits and lets longer values grow: 0x41 gives "U+0041", 0xE0100 gives "U+E0100".
// Even eight digits need only 11 bytes of the buffer with the closing null.
std::string CodePointLabel(std::uint32_t codePoint) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(codePoint));
    return buffer;
}

// An orphan is answered without a look at its base, as it has none.
std::string FindingMessage(const Finding& finding, const IvdSequenceTable& table,
                           std::string_view fontName) {
    switch (finding.kind) {
    case FindingKind::Orphan:
        return "variation selector " + CodePointLabel(finding.selector) +
               " has no base character before it";
    case FindingKind::NotInFont:
        return "sequence " + SequenceText(finding) + " is not in the font " + std::string(fontName);
    case FindingKind::Unregistered:
        break;
    }
    std::string message = "unregistered sequence " + SequenceText(finding) + "; ";
    const std::u32string selectors = RegisteredSelectors(finding.base, table);
    // Also true for a base that the table lists only alone, since such entries were filtered out.
    if (selectors.empty()) {
        return message + CodePointLabel(finding.base) + " has no registered sequences";
    }
    message += "registered selectors of " + CodePointLabel(finding.base) + ":";
    for (const char32_t selector : selectors) {
        message += ' ';
        message += CodePointLabel(selector);
    }
    return message;
}

std::string FindingLine(std::string_view file, const Finding& finding,
                        const IvdSequenceTable& table, std::string_view fontName) {
    return std::string(file) + ":" + std::to_string(finding.line) + ":" +
           std::to_string(finding.column) + ": " + FindingMessage(finding, table, fontName) + "\n";
}

std::string FindingJson(std::string_view file, const Finding& finding,
                        const IvdSequenceTable& table, std::string_view fontName) {
    std::string json = "{\"file\":" + JsonString(file) +
                       ",\"line\":" + std::to_string(finding.line) +
                       ",\"column\":" + std::to_string(finding.column) + ",\"kind\":\"" +
                       KindName(finding.kind) + "\"";
    if (finding.kind != FindingKind::Orphan) {
        json += ",\"base\":\"" + CodePointLabel(finding.base) + "\"";
    }
    json += ",\"selector\":\"" + CodePointLabel(finding.selector) + "\"";
    // The array is written even when it is empty, so "registered":[] tells that the base has no
    // sequences to offer.
    if (finding.kind == FindingKind::Unregistered) {
        json += ",\"registered\":[";
        const std::u32string selectors = RegisteredSelectors(finding.base, table);
        for (std::size_t i = 0; i < selectors.size(); ++i) {
            json += (i == 0 ? "\"" : ",\"") + CodePointLabel(selectors[i]) + "\"";
        }
        json += "]";
    }
    if (finding.kind == FindingKind::NotInFont) {
        json += ",\"font\":" + JsonString(fontName);
    }
    return json + ",\"message\":" + JsonString(FindingMessage(finding, table, fontName)) + "}\n";
}

// Returns the text with its quotes, ready to stand as a JSON value. Characters beyond ASCII that
// are valid UTF-8 are copied as they are, not escaped.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    // Four digits are enough for the values passed, which stay below 0x10000; with the backslash,
    // the u and the null they take 7 of the 8 bytes.
    const auto escape = [&](unsigned value) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
        json += buffer;
    };
    while (!text.empty()) {
        const char c = text.front();
        const auto byte = static_cast<unsigned char>(c);
        std::size_t length = 1;
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            escape(byte);
        } else if (byte < 0x80) {
            json += c;
        } else {
            std::uint32_t codePoint = 0;
            if (DecodeUtf8(text, codePoint, length)) {
                json.append(text.substr(0, length));
            } else {
                // A byte of a name that is not UTF-8 (a POSIX file name is any bytes): the lone
                // surrogate U+DC00 + byte, as Python's surrogateescape reads it, so the line
                // stays JSON and the name can be had back byte for byte.
                length = 1;
                escape(0xDC00u + byte);
            }
        }
        // Takes off one byte, or the whole character when it was decoded, so that its trailing
        // bytes are not looked at again.
        text.remove_prefix(length);
    }
    return json + "\"";
}

} // namespace glyphwell::tools
