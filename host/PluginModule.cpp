#include "host/PluginModule.h"

#include <atomic>
#include <vector>

namespace glyphwell {

namespace {
std::atomic<HINSTANCE> ModuleHandle{nullptr};
} // namespace

HINSTANCE GetPluginModule() noexcept {
    return ModuleHandle.load();
}
void SetPluginModule(HINSTANCE module) noexcept {
    ModuleHandle.store(module);
}

bool GetPluginModulePath(std::wstring& path) {
    path.clear();
    HINSTANCE module = GetPluginModule();
    return module != nullptr && GetModulePath(module, path);
}

bool GetModulePath(HINSTANCE module, std::wstring& path) {
    path.clear();
    // A path that fills the buffer to its end may have been cut off: the call reports truncation
    // only that way, so the buffer grows until the answer is shorter than it. Paths end at 32767
    // characters.
    constexpr DWORD LargestPath = 32768;
    for (DWORD size = MAX_PATH; size <= LargestPath; size *= 2) {
        std::vector<wchar_t> buffer(size, L'\0');
        const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0) {
            return false;
        }
        if (length < size) {
            path.assign(buffer.data(), length);
            return true;
        }
    }
    return false;
}

} // namespace glyphwell
