// The open bars as the frame registry knows them, for the hook and the properties dialog. The
// registry's lock is held only to find and hold the frames; they are used after it is released.
#include "custombar/OpenBars.h"

#include "plugin/FrameMap.h"

#include <memory>
#include <vector>

namespace glyphwell {
namespace {

std::shared_ptr<CMyFrame> HoldRegisteredFrame(HWND mainWindow) {
    // Lock order: FrameRegistryLock shared, alone.
    SharedLockGuard registryGuard(FrameRegistryLock);
    auto found = FrameRegistry.find(mainWindow);
    return found != FrameRegistry.end() && found->second != nullptr
               ? found->second->weak_from_this().lock()
               : nullptr;
}

std::vector<std::shared_ptr<CMyFrame>> HoldRegisteredFrames() {
    std::vector<std::shared_ptr<CMyFrame>> frames;
    // Lock order: FrameRegistryLock shared, alone.
    SharedLockGuard registryGuard(FrameRegistryLock);
    frames.reserve(FrameRegistry.size());
    for (const auto& [window, frame] : FrameRegistry) {
        if (frame != nullptr) {
            if (std::shared_ptr<CMyFrame> held = frame->weak_from_this().lock()) {
                frames.push_back(std::move(held));
            }
        }
    }
    return frames;
}

bool IsThisThreadsWindow(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

} // namespace

void RefreshOpenBarOf(HWND mainWindow) {
    const std::shared_ptr<CMyFrame> frame = HoldRegisteredFrame(mainWindow);
    if (!frame || !IsThisThreadsWindow(mainWindow)) {
        return;
    }
    auto& bar = frame->m_bar;
    if (bar && bar->IsOpen()) {
        bar->PrepareFontCoverage();
        bar->RefreshVariantList(true);
    }
}

bool AnyBarIsOpen() {
    for (const auto& frame : HoldRegisteredFrames()) {
        if (frame->m_bar && frame->m_bar->IsOpen()) {
            return true;
        }
    }
    return false;
}

void ApplySettingsToOpenBars() {
    for (const auto& frame : HoldRegisteredFrames()) {
        auto* bar = frame->m_bar.get();
        if (bar == nullptr) {
            continue;
        }
        // A bar of another thread refreshes there, when it gets to it: sending to it from here
        // would wait for that thread, which may be waiting for this one.
        if (IsThisThreadsWindow(frame->m_hwndMain)) {
            bar->ApplyStoredSettings();
        } else {
            bar->PostApplyStoredSettings();
        }
    }
}

} // namespace glyphwell
