// The built Glyphwell.dll mapped as a resource image (no code runs), and the raw bytes of its
// resources.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

namespace glyphwell::test {

// Owns a module loaded with LoadLibraryExW and frees it once.
class ResourceModule {
public:
    // Maps the DLL as a data file and image resource; handle() is null on failure.
    explicit ResourceModule(const std::wstring& path);
    ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    HMODULE handle() const { return m_module; }

private:
    HMODULE m_module = nullptr;
};

// The path of the DLL under test, as Windows (Wine) sees it.
std::wstring GlyphwellDllPath();

// Language of every resource of the DLL.
inline constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// The bytes of one resource in one language; empty when it is missing.
std::span<const std::byte> ResourceBytes(HMODULE module, LPCWSTR type, WORD id,
                                         WORD language = kJapanese);

} // namespace glyphwell::test
