#include "plugin/FrameMap.h"

#include "plugin/HostEvents.h"
#include "plugin/HostMessages.h"
#include "plugin/PluginModule.h"
#include "plugin/ResourceString.h"
#include "resources/ResourceIds.h"

#include <string>
#include <utility>

namespace glyphwell {

std::unique_ptr<FrameMapEntries> FrameMap;
platform::CriticalSection FrameMapLock;
std::map<HWND, CMyFrame*> FrameRegistry;
ReaderWriterLock FrameRegistryLock;

namespace {

// Hosts older than this send no creation event for the window that loads the plug-in.
constexpr UINT HostVersionWithCreationEvents = 5000;

// A frame is destroyed bar first, then hook, then itself (the frame's destructor keeps that
// order).
void DestroyFrame(std::unique_ptr<CMyFrame> frame) {
    frame.reset();
}

// Removes the frame's registry entry if it is still there, for a route that failed before
// unregistering it.
void Unregister(const CMyFrame& frame) {
    // Lock order: FrameMapLock is held by the caller; FrameRegistryLock comes after it.
    ExclusiveLockGuard registryGuard(FrameRegistryLock);
    auto found = FrameRegistry.find(frame.m_hwndMain);
    if (found != FrameRegistry.end() && found->second == &frame) {
        FrameRegistry.erase(found);
    }
}

// Routes the event that closes a frame about to be freed. A frame that fails to close is freed
// all the same, so it must not stay in the registry, and it must not stop the unload walk.
void RouteClosingEvent(CMyFrame& frame, UINT event, LPARAM lParam) {
    try {
        RouteFrameEvent(frame, event, lParam);
    } catch (...) {
        Unregister(frame);
    }
}

void CreateFrameFor(HWND main, UINT event, LPARAM lParam) {
    // A view without a parent, or a bad one, names no main window. A frame for it would take the
    // first-frame notice, which it cannot act on, and the settings would stay unloaded.
    if (IsWindow(main) == FALSE) {
        return;
    }
    // Lock order: FrameMapLock is the first lock; RouteFrameEvent takes the later ones.
    platform::CriticalSectionGuard mapGuard(FrameMapLock);
    if (!FrameMap) {
        return;
    }
    // A second creation event for a window that has a frame keeps the first frame: a new one
    // would replace the registry's entry and leave it dangling when discarded.
    if (FrameMap->find(main) != FrameMap->end()) {
        return;
    }
    std::unique_ptr<CMyFrame> created = CreateFrame();
    created->m_hwndMain = main;
    CMyFrame& frame = *created;
    FrameMap->emplace(main, std::move(created));
    RouteFrameEvent(frame, event, lParam);
}

void DestroyFrameOf(HWND main, UINT event, LPARAM lParam) {
    std::unique_ptr<CMyFrame> frame;
    {
        // Lock order: FrameMapLock first; RouteFrameEvent takes FrameRegistryLock after it.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (!FrameMap) {
            return;
        }
        auto found = FrameMap->find(main);
        if (found == FrameMap->end()) {
            return;
        }
        RouteClosingEvent(*found->second, event, lParam);
        // The route may have re-entered the exports on this thread; look the entry up again.
        found = FrameMap->find(main);
        if (found == FrameMap->end()) {
            return;
        }
        frame = std::move(found->second);
        FrameMap->erase(found);
    }
    DestroyFrame(std::move(frame));
}

void DestroyEveryFrame() {
    // Lock order: FrameMapLock first; RouteFrameEvent takes FrameRegistryLock after it.
    platform::CriticalSectionGuard mapGuard(FrameMapLock);
    if (!FrameMap) {
        return;
    }
    // Take the map out first, so that a call back into the exports meanwhile finds no frames.
    std::unique_ptr<FrameMapEntries> frames = std::move(FrameMap);
    for (auto& [main, frame] : *frames) {
        RouteClosingEvent(*frame, HOST_EVENT_MAIN_CLOSING, 0);
        DestroyFrame(std::move(frame));
    }
    frames->clear();
}

void ForwardEvent(HWND main, UINT event, LPARAM lParam) {
    CMyFrame* frame = nullptr;
    {
        // Lock order: FrameMapLock only, released before the event is routed.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (!FrameMap) {
            return;
        }
        auto found = FrameMap->find(main);
        if (found != FrameMap->end()) {
            frame = found->second.get();
        }
    }
    if (frame != nullptr) {
        RouteFrameEvent(*frame, event, lParam);
    }
}

} // namespace

std::unique_ptr<CMyFrame> CreateFrame() {
    auto frame = std::make_unique<CMyFrame>();
    std::wstring title;
    static_cast<void>(LoadResourceString(GetPluginModule(), IDS_DISPLAY_NAME, title));
    frame->m_bar = std::make_unique<CMyEditorCustomBar<CMyFrame>>(frame.get(), std::move(title),
                                                                  IDD_CUSTOM_BAR);
    return frame;
}

CMyFrame* FindFrame(HWND window) {
    HWND owner = GetAncestor(window, GA_ROOTOWNER);
    // Lock order: FrameMapLock only; the frame is used after it is released.
    platform::CriticalSectionGuard mapGuard(FrameMapLock);
    if (!FrameMap || owner == nullptr) {
        return nullptr;
    }
    auto found = FrameMap->find(owner);
    return found != FrameMap->end() ? found->second.get() : nullptr;
}

void RouteFrameEvent(CMyFrame& frame, UINT event, LPARAM lParam) {
    if ((event & HOST_EVENT_MAIN_CREATED) != 0) {
        // Lock order: FrameMapLock is held by the caller; FrameRegistryLock comes after it and
        // the first-frame notice takes SettingsLock after both.
        ExclusiveLockGuard registryGuard(FrameRegistryLock);
        FrameRegistry[frame.m_hwndMain] = &frame;
        if (FrameRegistry.size() == 1) {
            frame.OnFrameEvent(HOST_EVENT_LOADED, 0);
        }
    }
    frame.OnFrameEvent(event, lParam);
    if ((event & HOST_EVENT_MAIN_CLOSING) != 0) {
        // Lock order: as above; the last-frame notice takes no lock of its own.
        ExclusiveLockGuard registryGuard(FrameRegistryLock);
        FrameRegistry.erase(frame.m_hwndMain);
        if (FrameRegistry.empty()) {
            frame.OnFrameEvent(HOST_EVENT_UNLOADING, 0);
        }
    }
}

void DispatchHostEvent(HWND view, UINT event, LPARAM lParam) {
    if ((event & HOST_EVENT_LOADED) != 0) {
        {
            // Lock order: FrameMapLock only.
            platform::CriticalSectionGuard mapGuard(FrameMapLock);
            if (!FrameMap) {
                FrameMap = std::make_unique<FrameMapEntries>();
            }
        }
        const auto version = static_cast<UINT>(SendMessageW(view, HOSTMSG_GET_VERSION, 0, 0));
        if (version >= HostVersionWithCreationEvents) {
            return;
        }
        // An old host: the loading window gets its frame now, as on a creation event.
        CreateFrameFor(GetParent(view), HOST_EVENT_MAIN_CREATED, lParam);
        return;
    }
    HWND main = GetParent(view);
    if ((event & HOST_EVENT_MAIN_CREATED) != 0) {
        CreateFrameFor(main, event, lParam);
    } else if ((event & HOST_EVENT_MAIN_CLOSING) != 0) {
        DestroyFrameOf(main, event, lParam);
    } else if ((event & HOST_EVENT_UNLOADING) != 0) {
        DestroyEveryFrame();
    } else {
        ForwardEvent(main, event, lParam);
    }
}

} // namespace glyphwell
