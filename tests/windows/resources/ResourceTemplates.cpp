/*
 * Turns the raw bytes of dialog, menu, string and bitmap resources into plain structures that
 * tests can compare field by field. Each parser wraps its bytes in a ByteReader, which holds the
 * position and a failure flag, and reads the fields strictly in their stored order. Because a
 * failed read yields zero, the parsers mostly read on and test the flag late, but loops whose
 * length comes from the data test it as they go. Dialog and menu parsers hand the same reader to
 * helpers, so a helper must leave it exactly at the start of the next item.
 */
#include "tests/windows/resources/ResourceTemplates.h"

#include <cstring>

namespace glyphwell::test {
namespace {

// Little-endian reads from a resource. Once a read runs past the end, the reader stays failed and
// every further read yields zero, so a parser checks ok() once at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    size_t offset() const { return m_offset; }
    bool atEnd() const { return m_offset >= m_bytes.size(); }

    template <typename T>
    T read() {
        T value{};
        // Written as a subtraction: m_offset never exceeds the size.
        if (!m_ok || m_bytes.size() - m_offset < sizeof(T)) {
            m_ok = false;
            return value;
        }
        // Copied rather than cast, because a field may lie at an offset that is not aligned for T.
        std::memcpy(&value, m_bytes.data() + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return value;
    }

    // A null-terminated UTF-16 string.
    std::wstring readString() {
        std::wstring text;
        // The m_ok test tells a real terminator from the zero of a failed read. Either ends the
        // loop, and the caller learns from ok() which it was.
        for (WCHAR c = read<WCHAR>(); m_ok && c != 0; c = read<WCHAR>()) {
            text.push_back(c);
        }
        return text;
    }

    // A name-or-ordinal field: 0xFFFF and a WORD ordinal, or a null-terminated string.
    NameOrOrdinal readNameOrOrdinal() {
        NameOrOrdinal field;
        // The first unit decides the form and is already consumed, so it is put back at the front
        // of a name. A zero leaves both name and ordinal unset, which means the field is absent.
        const WCHAR first = read<WCHAR>();
        if (first == 0xFFFF) {
            field.ordinal = read<WORD>();
        } else if (first != 0) {
            field.name.push_back(first);
            field.name += readString();
        }
        return field;
    }

    // Dialog items start on a DWORD boundary of the template.
    void alignToDword() {
        // Rounds up to the next multiple of four, counted from the start of the span: 18 becomes
        // 20, and 20 stays 20.
        const size_t aligned = (m_offset + 3) & ~size_t{3};
        // Padding that would end past the data fails here, which keeps m_offset within the size as
        // the subtractions in read() and skip() require.
        if (aligned > m_bytes.size()) {
            m_ok = false;
            return;
        }
        m_offset = aligned;
    }

    void skip(size_t count) {
        if (!m_ok || m_bytes.size() - m_offset < count) {
            m_ok = false;
            return;
        }
        m_offset += count;
    }

private:
    // A view only: the caller's bytes must outlive the reader.
    std::span<const std::byte> m_bytes;
    size_t m_offset = 0;
    bool m_ok = true;
};

// The predefined window classes that a dialog template may name by ordinal.
NameOrOrdinal ClassName(NameOrOrdinal field) {
    static constexpr const wchar_t* kPredefined[] = {L"Button",  L"Edit",      L"Static",
                                                     L"ListBox", L"ScrollBar", L"ComboBox"};
    // Ordinal 0x82, for example, becomes index 2, "Static". An ordinal outside the range is kept
    // as it is.
    if (field.ordinal && *field.ordinal >= 0x80 && *field.ordinal <= 0x85) {
        return NameOrOrdinal{kPredefined[*field.ordinal - 0x80], std::nullopt};
    }
    return field;
}

// Reads one control and leaves the reader behind its extra bytes. It does not report failure
// itself: ParseDialogTemplate checks the reader and drops the whole dialog. The two formats store
// style and exStyle in opposite order.
DialogControl ReadControl(ByteReader& reader, bool extended) {
    DialogControl control;
    reader.alignToDword();
    if (extended) {
        control.helpId = reader.read<DWORD>();
        control.exStyle = reader.read<DWORD>();
        control.style = reader.read<DWORD>();
    } else {
        control.style = reader.read<DWORD>();
        control.exStyle = reader.read<DWORD>();
    }
    control.x = reader.read<short>();
    control.y = reader.read<short>();
    control.cx = reader.read<short>();
    control.cy = reader.read<short>();
    // Reading the short form as signed makes 0xFFFF widen to -1 instead of 65535.
    control.id = extended ? reader.read<int32_t>() : reader.read<int16_t>();
    control.windowClass = ClassName(reader.readNameOrOrdinal());
    control.text = reader.readNameOrOrdinal();
    control.extraBytes = reader.read<WORD>();
    reader.skip(control.extraBytes);
    return control;
}

} // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    DialogTemplate dialog;
    const WORD version = reader.read<WORD>();
    const WORD signature = reader.read<WORD>();
    // Only this pair of values marks the extended form. Otherwise the two words are the low and
    // high halves of the style: 0x0000 and 0x80C8 give 0x80C80000.
    dialog.extended = version == 1 && signature == 0xFFFF;
    if (dialog.extended) {
        dialog.helpId = reader.read<DWORD>();
        dialog.exStyle = reader.read<DWORD>();
        dialog.style = reader.read<DWORD>();
    } else {
        dialog.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        dialog.exStyle = reader.read<DWORD>();
    }
    const WORD controlCount = reader.read<WORD>();
    dialog.x = reader.read<short>();
    dialog.y = reader.read<short>();
    dialog.cx = reader.read<short>();
    dialog.cy = reader.read<short>();
    dialog.menu = reader.readNameOrOrdinal();
    dialog.windowClass = reader.readNameOrOrdinal();
    dialog.title = reader.readString();
    // The font fields are stored only when the style has this bit. Reading them without it would
    // take the first control's bytes for a font.
    if ((dialog.style & DS_SETFONT) != 0) {
        dialog.pointSize = reader.read<WORD>();
        if (dialog.extended) {
            dialog.weight = reader.read<WORD>();
            dialog.italic = reader.read<BYTE>();
            dialog.charset = reader.read<BYTE>();
        }
        dialog.typeface = reader.readString();
    }
    // Testing ok() stops a short template with a large count from adding thousands of zeroed
    // controls.
    for (WORD i = 0; i < controlCount && reader.ok(); ++i) {
        dialog.controls.push_back(ReadControl(reader, dialog.extended));
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return dialog;
}

namespace {

// Items of one menu level, up to and including the one flagged MF_END.
bool ReadMenuItems(ByteReader& reader, std::vector<MenuItem>& items, int depth) {
    // Bounds the recursion on malformed data: depths 0 to 8 are accepted, so nine levels in all.
    if (depth > 8) {
        return false;
    }
    for (;;) {
        MenuItem item;
        item.flags = reader.read<WORD>();
        // A popup stores no id word; its text follows the flags directly.
        if ((item.flags & MF_POPUP) == 0) {
            item.id = reader.read<WORD>();
        }
        item.text = reader.readString();
        // Must be tested for each item: a failed read gives flags of zero, without MF_END, so the
        // loop would otherwise never end.
        if (!reader.ok()) {
            return false;
        }
        // A popup's children are stored right after its text, before its next sibling. Their own
        // MF_END ends only the nested call.
        if ((item.flags & MF_POPUP) != 0 && !ReadMenuItems(reader, item.children, depth + 1)) {
            return false;
        }
        const bool last = (item.flags & MF_END) != 0;
        items.push_back(std::move(item));
        if (last) {
            return true;
        }
    }
}

} // namespace

std::optional<std::vector<MenuItem>> ParseMenuTemplate(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    const WORD version = reader.read<WORD>();
    const WORD headerSize = reader.read<WORD>();
    if (!reader.ok() || version != 0) {
        return std::nullopt;
    }
    // A header size that runs past the data is noticed by the first item read in ReadMenuItems.
    reader.skip(headerSize);
    std::vector<MenuItem> items;
    if (!ReadMenuItems(reader, items, 0)) {
        return std::nullopt;
    }
    return items;
}

std::optional<std::vector<std::wstring>> ParseStringBlock(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    std::vector<std::wstring> strings(16);
    // Each string is a length word and that many characters, with no terminator. An unused slot
    // still has its length word of zero, so the index in the result is the slot in the block.
    for (std::wstring& text : strings) {
        const WORD length = reader.read<WORD>();
        for (WORD i = 0; i < length && reader.ok(); ++i) {
            text.push_back(reader.read<WCHAR>());
        }
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return strings;
}

// The palette and bits of the result point into the given bytes, which must therefore outlive it.
std::optional<PackedBitmap> ParsePackedBitmap(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    PackedBitmap bitmap;
    bitmap.header = reader.read<BITMAPINFOHEADER>();
    const BITMAPINFOHEADER& h = bitmap.header;
    if (!reader.ok() || h.biSize != sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biCompression != BI_RGB) {
        return std::nullopt;
    }
    size_t paletteEntries = h.biClrUsed;
    // A zero biClrUsed means a full palette at 8 bits or fewer: 4 bits give 16 entries. Above 8
    // bits it means no palette.
    if (paletteEntries == 0 && h.biBitCount <= 8) {
        paletteEntries = size_t{1} << h.biBitCount;
    }
    const size_t paletteOffset = reader.offset();
    reader.skip(paletteEntries * sizeof(RGBQUAD));
    const size_t bitsOffset = reader.offset();
    // Rows are padded to whole DWORDs.
    const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // A negative height marks rows stored top first; only its magnitude counts here, so -2 means
    // two rows.
    const size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // Steps over the pixels to check that they are there. A 5 x 2 bitmap at 24 bits has a stride
    // of 16 and needs 32 bytes.
    reader.skip(stride * rows);
    if (!reader.ok()) {
        return std::nullopt;
    }
    bitmap.palette = {reinterpret_cast<const RGBQUAD*>(bytes.data() + paletteOffset),
                      paletteEntries};
    bitmap.bits = bytes.subspan(bitsOffset, stride * rows);
    return bitmap;
}

} // namespace glyphwell::test
