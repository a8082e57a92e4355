/*
 * Holds one module handle for the whole process in an atomic, null until SetPluginModule stores
 * one.
 */
#include "plugin/PluginModule.h"

#include <atomic>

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

} // namespace glyphwell
