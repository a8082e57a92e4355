// The export table of Glyphwell.dll as the host's loader sees it: read from the file itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The DLL sits next to the test program.
std::wstring PluginPath() {
    // The buffer starts zeroed and MAX_PATH bounds the result, so the test program has to run from
    // a path shorter than that.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Everything after the last separator goes, and the separator stays: C:\t\tests.exe becomes
    // C:\t\, ready for the DLL name. With no separator, find_last_of gives npos, npos + 1 wraps to
    // 0, and the whole string is erased, which leaves a relative name.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + L"Glyphwell.dll";
}

// Holds the whole file in memory. The constructor closes its handle itself and reports no error; a
// file that can't be opened, sized or fully read shows up as an empty buffer, which Empty tells
// the caller.
class PeFile {
public:
    explicit PeFile(const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return;
        }
        LARGE_INTEGER size{};
        // The limit is 2^28 bytes, 256 MiB, so the size also fits the DWORD that ReadFile takes. A
        // zero-length file is left as empty as a missing one.
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1 << 28)) {
            m_bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            // A short read counts as a failure too; clearing the buffer keeps half-filled bytes
            // from being parsed as headers.
            if (!ReadFile(file, m_bytes.data(), static_cast<DWORD>(m_bytes.size()), &read,
                          nullptr) ||
                read != m_bytes.size()) {
                m_bytes.clear();
            }
        }
        CloseHandle(file);
    }

    template <class T>
    bool Read(size_t offset, T* out) const {
        // Comparing the offset first keeps the subtraction from wrapping. In a file of 100 bytes,
        // a DWORD at offset 98 has 100 - 98 = 2 bytes left, less than 4, so the read fails and
        // *out keeps its value.
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T)) {
            return false;
        }
        // Copying bytes works at offsets that are not aligned for T.
        std::memcpy(out, m_bytes.data() + offset, sizeof(T));
        return true;
    }

    std::string ReadName(size_t offset) const {
        std::string name;
        // The end of the file ends a name as a null byte does, and an offset past the end gives an
        // empty name.
        while (offset < m_bytes.size() && m_bytes[offset] != '\0') {
            name += m_bytes[offset++];
        }
        return name;
    }

    bool Empty() const { return m_bytes.empty(); }

private:
    std::vector<char> m_bytes;
};

struct Exports {
    WORD machine = 0;
    std::string dllName;
    std::map<std::string, DWORD> rvaByName;
};

// Parses the headers and the export directory; false on anything malformed.
bool ReadExports(const PeFile& file, Exports* exports) {
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    // A negative e_lfanew turns into a huge size_t in the cast, which Read refuses by its bounds
    // check.
    if (!file.Read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !file.Read(static_cast<size_t>(dos.e_lfanew), &nt) || nt.Signature != IMAGE_NT_SIGNATURE) {
        return false;
    }
    // Stored before the check for the 64-bit header, so the field may be filled even when the
    // function returns false.
    exports->machine = nt.FileHeader.Machine;
    if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return false;
    }
    // The section table follows the optional header, whose length comes from the file header
    // rather than from sizeof, since the file may state another size than the structure has.
    const size_t sectionsAt = static_cast<size_t>(dos.e_lfanew) +
                              offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!file.Read(sectionsAt + i * sizeof(IMAGE_SECTION_HEADER), &sections[i])) {
            return false;
        }
    }
    // Turns an address in the loaded image into a position in the file. With a section at address
    // 0x2000 whose data starts at 0x600 in the file, 0x2010 becomes 0x2010 - 0x2000 + 0x600 =
    // 0x610.
    auto fileOffset = [&](DWORD rva, size_t* offset) {
        for (const auto& s : sections) {
            // The range uses the size of the data in the file, so an address in a section's
            // zero-filled tail, which has no bytes on disk, is not found.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData) {
                *offset = rva - s.VirtualAddress + s.PointerToRawData;
                return true;
            }
        }
        return false;
    };
    const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    size_t at = 0;
    IMAGE_EXPORT_DIRECTORY ed{};
    // A zero directory address means the file exports nothing, which counts as a failure here.
    if (dir.VirtualAddress == 0 || !fileOffset(dir.VirtualAddress, &at) || !file.Read(at, &ed)) {
        return false;
    }
    size_t nameAt = 0;
    if (!fileOffset(ed.Name, &nameAt)) {
        return false;
    }
    exports->dllName = file.ReadName(nameAt);
    size_t names = 0;
    size_t ordinals = 0;
    size_t functions = 0;
    if (!fileOffset(ed.AddressOfNames, &names) ||
        !fileOffset(ed.AddressOfNameOrdinals, &ordinals) ||
        !fileOffset(ed.AddressOfFunctions, &functions)) {
        return false;
    }
    for (DWORD i = 0; i < ed.NumberOfNames; ++i) {
        DWORD nameRva = 0;
        WORD ordinal = 0;
        DWORD functionRva = 0;
        size_t name = 0;
        // Names and ordinals run in parallel, and the ordinal is an index into the function table,
        // without the directory's base added: an ordinal of 3 reads the address 3 * 4 = 12 bytes
        // into that table.
        if (!file.Read(names + i * 4, &nameRva) || !file.Read(ordinals + i * 2, &ordinal) ||
            !file.Read(functions + size_t{ordinal} * 4, &functionRva) ||
            !fileOffset(nameRva, &name)) {
            return false;
        }
        exports->rvaByName[file.ReadName(name)] = functionRva;
    }
    return true;
}

class ExportTableTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a fully
    // parsed table.
    void SetUp() override {
        PeFile file(PluginPath());
        ASSERT_FALSE(file.Empty()) << "Glyphwell.dll not found next to the test";
        ASSERT_TRUE(ReadExports(file, &m_exports)) << "malformed PE file";
    }
    Exports m_exports;
};

TEST_F(ExportTableTest, IsA64BitDll) {
    EXPECT_EQ(m_exports.machine, IMAGE_FILE_MACHINE_AMD64);
    // This name comes from the export directory, so it would stay the same if the file were
    // renamed.
    EXPECT_EQ(m_exports.dllName, "Glyphwell.dll");
}

// Comparing whole sets catches an extra name as well as a missing one. An export with an ordinal
// but no name would not show up, since the map is built from the name table.
TEST_F(ExportTableTest, ExportsExactlyTheSevenUndecoratedNames) {
    std::set<std::string> names;
    for (const auto& [name, rva] : m_exports.rvaByName) {
        names.insert(name);
    }
    const std::set<std::string> expected = {"OnEvents",      "OnCommand",          "QueryStatus",
                                            "GetMenuTextID", "GetStatusMessageID", "GetBitmapID",
                                            "PlugInProc"};
    EXPECT_EQ(names, expected);
}

TEST_F(ExportTableTest, StatusMessageIdIsTheMenuTextFunctionUnderASecondName) {
    // Both names must be present before they are compared: operator[] adds a missing key with the
    // value 0, so two missing names would compare as equal.
    ASSERT_TRUE(m_exports.rvaByName.count("GetMenuTextID"));
    ASSERT_TRUE(m_exports.rvaByName.count("GetStatusMessageID"));
    EXPECT_EQ(m_exports.rvaByName["GetMenuTextID"], m_exports.rvaByName["GetStatusMessageID"]);
}

} // namespace
