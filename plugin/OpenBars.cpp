// The open bars as the frame registry knows them, for the hook and the properties dialog.
#include "custombar/OpenBars.h"

#include "plugin/FrameMap.h"

namespace glyphwell {

void RefreshOpenBarOf(HWND mainWindow) {
    // Lock order: FrameRegistryLock shared; the refresh takes SettingsLock and the later locks.
    SharedLockGuard registryGuard(FrameRegistryLock);
    auto found = FrameRegistry.find(mainWindow);
    if (found == FrameRegistry.end() || found->second == nullptr) {
        return;
    }
    auto& bar = found->second->m_bar;
    if (bar && bar->IsOpen()) {
        bar->PrepareFontCoverage();
        bar->RefreshVariantList(true);
    }
}

bool AnyBarIsOpen() {
    SharedLockGuard registryGuard(FrameRegistryLock);
    for (const auto& [window, frame] : FrameRegistry) {
        if (frame != nullptr && frame->m_bar && frame->m_bar->IsOpen()) {
            return true;
        }
    }
    return false;
}

void ApplySettingsToOpenBars() {
    SharedLockGuard registryGuard(FrameRegistryLock);
    for (const auto& [window, frame] : FrameRegistry) {
        auto* bar = frame != nullptr ? frame->m_bar.get() : nullptr;
        if (bar == nullptr || !bar->IsOpen()) {
            continue;
        }
        bar->ApplyListArrangement();
        bar->PrepareFontCoverage();
        bar->RefreshVariantList(true);
    }
}

} // namespace glyphwell
