/*
 * Maps a DLL for reading its resources, builds the path to that DLL, and finds a resource's bytes
 * by type, id and language.
 */
#include "tests/windows/resources/ResourceModule.h"

namespace glyphwell::test {

ResourceModule::ResourceModule(const std::wstring& path)
    : m_module(LoadLibraryExW(path.c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ResourceModule::~ResourceModule() {
    if (m_module != nullptr) {
        FreeLibrary(m_module);
    }
}

std::wstring GlyphwellDllPath() {
    // The build hands over a host path; under Wine a Unix absolute path lives on drive Z:.
    std::wstring path = L"" GLYPHWELL_DLL_PATH;
    if (!path.empty() && path.front() == L'/') {
        // For example, /out/a.dll becomes Z:\out\a.dll once the slashes are turned below.
        path.insert(0, L"Z:");
    }
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}

std::span<const std::byte> ResourceBytes(HMODULE module, LPCWSTR type, WORD id, WORD language) {
    HRSRC info = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    if (info == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {};
    }
    // The span points into the mapped module and owns nothing, so it must not be used after the
    // ResourceModule is destroyed.
    return {static_cast<const std::byte*>(data), SizeofResource(module, info)};
}

} // namespace glyphwell::test
