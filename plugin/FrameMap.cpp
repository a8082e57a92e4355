#include "plugin/FrameMap.h"

#include "host/HostEvents.h"
#include "host/HostMessages.h"
#include "host/PluginModule.h"
#include "host/ResourceString.h"
#include "platform/EntryScope.h"
#include "resources/ResourceIds.h"
#include "variants/FontTableAccess.h"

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
// How long the unload waits for other threads to leave the plug-in, and for a bar's thread to
// take its closing, before it goes on without them.
constexpr DWORD OtherThreadsBoundMs = 10000;
constexpr DWORD WindowThreadBoundMs = 5000;

// Removes the frame's registry entry if it is still there, for a route that failed before
// unregistering it.
void Unregister(const CMyFrame& frame) {
    // Lock order: FrameRegistryLock only (FrameMapLock, if the caller holds it, comes before).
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
    std::shared_ptr<CMyFrame> frame;
    {
        // Lock order: FrameMapLock only, released before the route: the route sends host
        // messages (the settings, a bar that opens at start-up), and whatever the host does in
        // answer, on this thread or another, must not wait on a lock held here.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (!FrameMap) {
            return;
        }
        // A second creation event for a window that has a frame keeps the first frame: a new one
        // would replace the registry's entry and leave it dangling when discarded.
        if (FrameMap->find(main) != FrameMap->end()) {
            return;
        }
        frame = CreateFrame();
        frame->m_hwndMain = main;
        FrameMap->emplace(main, FrameMapEntry{frame, false});
    }
    // The hold outlives an unload that the route may call back into: the walk closes the frame,
    // and it is freed here once the route has returned.
    RouteFrameEvent(*frame, event, lParam);
}

void DestroyFrameOf(HWND main, UINT event, LPARAM lParam) {
    std::shared_ptr<CMyFrame> frame;
    {
        // Lock order: FrameMapLock only, released before the route.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (!FrameMap) {
            return;
        }
        auto found = FrameMap->find(main);
        // A frame that is closing already is finished by the step that closes it.
        if (found == FrameMap->end() || found->second.closing) {
            return;
        }
        found->second.closing = true;
        frame = found->second.frame;
    }
    // Routed without FrameMapLock: the bar's closing sends host messages, and whatever the host
    // does in answer (on this thread or on another) must not wait on a lock held here. The entry
    // stays in the map meanwhile, so the exports still find the frame, and its mark keeps a call
    // back into the exports (a second destroy, the unload walk) from closing it again.
    RouteClosingEvent(*frame, event, lParam);
    {
        // Lock order: FrameMapLock only. The route may have unloaded the plug-in, and even loaded
        // it again: the entry goes only if it still is this frame's.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (FrameMap) {
            auto found = FrameMap->find(main);
            if (found != FrameMap->end() && found->second.frame == frame) {
                FrameMap->erase(found);
            }
        }
    }
    // The frame is freed here unless another route still holds it: bar first, then hook, then
    // the frame itself (its destructor keeps that order).
    frame.reset();
}

// A frame whose bar's thread did not take its closing in time (it does not pump): the bar closes
// itself when that thread pumps again, and until then its dialog still calls the plug-in's code.
// So the frame is let go of for good and the module stays mapped; only the hook is undone here.
void AbandonAtUnload(std::shared_ptr<CMyFrame> frame) {
    Unregister(*frame);
    ReleaseMainWindowHook(frame->m_hook);
    frame->m_bar->PostCloseRequest();
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&AbandonAtUnload), &pinned);
    // Never freed: the bar's thread may use the frame at any later time.
    static_cast<void>(new std::shared_ptr<CMyFrame>(std::move(frame)));
}

// Closes a frame that the unload walk took out of the map, and lets go of it. An open bar's
// dialog belongs to the thread of its main window, and only that thread can destroy it, so the
// closing runs there, through the dialog's own window procedure, given a bounded time to begin;
// a frame without a dialog closes on this thread.
void CloseAtUnload(std::shared_ptr<CMyFrame> frame) {
    const auto close = [&frame] {
        RouteClosingEvent(*frame, HOST_EVENT_MAIN_CLOSING, 0);
        frame.reset();
    };
    CMyEditorCustomBar<CMyFrame>* bar = frame->m_bar.get();
    if (bar == nullptr) {
        close();
        return;
    }
    // The bar may be freed by the closing: nothing of it is used after the call.
    switch (bar->RunOnWindowThread(close, WindowThreadBoundMs)) {
    case platform::CDialogImpl::TaskRun::Ran:
        break;
    case platform::CDialogImpl::TaskRun::NoWindow:
        close();
        break;
    case platform::CDialogImpl::TaskRun::TimedOut:
        AbandonAtUnload(std::move(frame));
        break;
    }
}

void DestroyEveryFrame() {
    std::unique_ptr<FrameMapEntries> frames;
    {
        // Lock order: FrameMapLock only. The map is taken out under it, so that a call back into
        // the exports meanwhile finds no frames, and the frames are closed after it is released:
        // a bar on another thread closes there, and that thread may call into the exports.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        frames = std::move(FrameMap);
    }
    // Another thread may still be inside the plug-in (a window's creation or closing, a click
    // on its bar): the unload goes on once it has left, so that it does not return while plug-in
    // code still runs there.
    static_cast<void>(platform::WaitForOtherThreadsToLeave(OtherThreadsBoundMs));
    if (!frames) {
        return;
    }
    for (auto& [main, entry] : *frames) {
        if (entry.closing) {
            // A destroy step is closing it: on this thread's stack, which frees it, or on a
            // thread that has left by now, and the frame is freed with the map.
            continue;
        }
        CloseAtUnload(std::move(entry.frame));
    }
}

void ForwardEvent(HWND main, UINT event, LPARAM lParam) {
    std::shared_ptr<CMyFrame> frame;
    {
        // Lock order: FrameMapLock only, released before the event is routed.
        platform::CriticalSectionGuard mapGuard(FrameMapLock);
        if (!FrameMap) {
            return;
        }
        auto found = FrameMap->find(main);
        if (found != FrameMap->end()) {
            frame = found->second.frame;
        }
    }
    if (frame) {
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

std::shared_ptr<CMyFrame> FindFrame(HWND window) {
    HWND owner = GetAncestor(window, GA_ROOTOWNER);
    // Lock order: FrameMapLock only; the frame is used after it is released.
    platform::CriticalSectionGuard mapGuard(FrameMapLock);
    if (!FrameMap || owner == nullptr) {
        return nullptr;
    }
    auto found = FrameMap->find(owner);
    return found != FrameMap->end() ? found->second.frame : nullptr;
}

void RouteFrameEvent(CMyFrame& frame, UINT event, LPARAM lParam) {
    if ((event & HOST_EVENT_MAIN_CREATED) != 0) {
        bool first = false;
        {
            // Lock order: FrameRegistryLock only, for the insertion; the first-frame notice loads
            // the settings through host messages after it is released.
            ExclusiveLockGuard registryGuard(FrameRegistryLock);
            FrameRegistry[frame.m_hwndMain] = &frame;
            first = FrameRegistry.size() == 1;
        }
        // A frame created on another thread while the first one still reads the store loads
        // them too, rather than open its bar with a record that was never loaded.
        if (first || !settings_rules::WasLoaded(CopyPluginSettings())) {
            frame.OnFrameEvent(HOST_EVENT_LOADED, 0);
        }
    }
    frame.OnFrameEvent(event, lParam);
    if ((event & HOST_EVENT_MAIN_CLOSING) != 0) {
        bool last = false;
        {
            // Lock order: FrameRegistryLock only, for the removal.
            ExclusiveLockGuard registryGuard(FrameRegistryLock);
            FrameRegistry.erase(frame.m_hwndMain);
            last = FrameRegistry.empty();
        }
        if (last) {
            frame.OnFrameEvent(HOST_EVENT_UNLOADING, 0);
        }
    }
}

void AbandonFramesAtDetach(bool processEnding) {
    // No lock: at the process's end the other threads are gone, perhaps holding one. The frames
    // are never freed: their destruction would destroy windows and pump under the loader lock.
    FrameMapEntries* frames = FrameMap.release();
    if (frames == nullptr || processEnding) {
        return;
    }
    // Freed without the unload event while the process goes on: a hook left in place would call
    // into the unmapped code. Unhooking neither pumps nor calls the host.
    for (auto& [main, entry] : *frames) {
        if (entry.frame) {
            entry.frame->m_hook.ReleaseWithoutPumping();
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
        // The bars are closed: nothing of the plug-in's needs the font system any more.
        ReleaseDirectWrite();
    } else {
        ForwardEvent(main, event, lParam);
    }
}

} // namespace glyphwell
