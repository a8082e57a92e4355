/*
 * Loads a plug-in DLL and hands it out only once it has proved usable, otherwise giving a readable
 * reason. PluginModule::Load checks that the path exists, has DescribeNon64BitDll read the headers
 * from disk, loads the library and then resolves the exports by name. A failure at any stage
 * returns null with the error text filled in. The resulting object owns the module handle, so the
 * resolved functions may be called only while it lives.
 */
#include "devhost/PluginModule.h"

#include "devhost/Handles.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace devhost {
namespace {

// A short read counts as failure, so a truncated file is turned down instead of leaving a header
// half filled.
bool ReadAt(HANDLE file, LONG offset, void* buffer, DWORD size) {
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return false;
    }
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

std::wstring Hex(unsigned value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%x", value);
    return text;
}

// Leaves *function untouched on failure and appends the name to missing, separated by a comma.
// Widening char by char is enough for the plain ASCII names passed here.
template <typename F>
bool Resolve(HMODULE module, const char* name, F* function, std::wstring* missing) {
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        if (!missing->empty()) {
            *missing += L", ";
        }
        for (const char* c = name; *c != '\0'; ++c) {
            missing->push_back(static_cast<wchar_t>(*c));
        }
        return false;
    }
    *function = reinterpret_cast<F>(reinterpret_cast<void*>(address));
    return true;
}

} // namespace

// Empty for a 64-bit DLL; otherwise a phrase that Load puts behind "plug-in <path> ". Only headers
// are read, so none of the DLL's code runs yet.
std::wstring DescribeNon64BitDll(const std::wstring& path) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        return L"cannot be opened (error " + std::to_wstring(GetLastError()) + L")";
    }
    IMAGE_DOS_HEADER dos{};
    if (!ReadAt(file.Get(), 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) {
        return L"is not a 64-bit DLL (no executable header)";
    }
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    // e_lfanew is the file offset of the four-byte PE signature, with the file header right behind
    // it: at 0x80 the signature, at 0x84 the header.
    if (!ReadAt(file.Get(), dos.e_lfanew, &signature, sizeof signature) ||
        signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(file.Get(), dos.e_lfanew + 4, &header, sizeof header)) {
        return L"is not a 64-bit DLL (no PE header)";
    }
    // A 32-bit x86 DLL, for example, is reported as machine 0x14c.
    if (header.Machine != IMAGE_FILE_MACHINE_AMD64) {
        return L"is not a 64-bit DLL (machine " + Hex(header.Machine) + L")";
    }
    if ((header.Characteristics & IMAGE_FILE_DLL) == 0) {
        return L"is not a 64-bit DLL (a 64-bit program, not a DLL)";
    }
    return {};
}

std::unique_ptr<PluginModule> PluginModule::Load(const std::wstring& path, std::wstring* error) {
    // Stands in when the caller passes no error string, so the code below can write through error
    // without checking.
    std::wstring ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = L"plug-in " + path + L" is missing";
        return nullptr;
    }
    if (const std::wstring problem = DescribeNon64BitDll(path); !problem.empty()) {
        *error = L"plug-in " + path + L" " + problem;
        return nullptr;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        *error = L"plug-in " + path + L" cannot be loaded (error " +
                 std::to_wstring(GetLastError()) + L")";
        return nullptr;
    }
    PluginExports exports;
    std::wstring missing;
    // Results are ignored on purpose: all seven names are tried, and missing then lists every
    // absent one in a single message.
    Resolve(module, "OnEvents", &exports.onEvents, &missing);
    Resolve(module, "OnCommand", &exports.onCommand, &missing);
    Resolve(module, "QueryStatus", &exports.queryStatus, &missing);
    Resolve(module, "GetMenuTextID", &exports.getMenuTextId, &missing);
    Resolve(module, "GetStatusMessageID", &exports.getStatusMessageId, &missing);
    Resolve(module, "GetBitmapID", &exports.getBitmapId, &missing);
    Resolve(module, "PlugInProc", &exports.plugInProc, &missing);
    if (!missing.empty()) {
        // No PluginModule owns the handle yet, so it has to be released by hand here.
        FreeLibrary(module);
        *error = L"plug-in " + path + L" lacks the export" +
                 (missing.find(L',') != std::wstring::npos ? L"s " : L" ") + missing;
        return nullptr;
    }
    error->clear();
    // From here on the object owns the handle and its destructor releases it.
    return std::unique_ptr<PluginModule>(new PluginModule(module, path, exports));
}

PluginModule::PluginModule(HMODULE module, std::wstring path, const PluginExports& exports)
    : m_module(module), m_path(std::move(path)), m_exports(exports) {}

// Unloading invalidates the function pointers in m_exports and any copies made of them.
PluginModule::~PluginModule() {
    FreeLibrary(m_module);
}

std::wstring PluginModule::LoadText(UINT id) const {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the string inside the module's
    // resources and returns its length. That string need not end in a null, so the length delimits
    // the copy, which stays valid after the module is unloaded.
    const int length = LoadStringW(m_module, id, reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || text == nullptr) {
        return {};
    }
    return std::wstring(text, static_cast<size_t>(length));
}

} // namespace devhost
