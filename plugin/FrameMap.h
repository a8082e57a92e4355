// The two process-wide maps from a host main window to its frame, and the routing of the host's
// events to the frames.
//
// The rule for every lock of the plug-in: none is held across a call into the host (a host
// message or an answer the host waits for), a cross-thread SendMessage, a modal loop or a message
// pump. A lock guards a lookup, an insertion, a removal or a copy, and is released before the
// result is used; work for a bar of another thread is posted to that bar. So a host that calls
// back into the plug-in inside any of its messages, on any thread, never finds a lock held by a
// thread that waits for it.
//
// Lock order, for every thread, should two ever nest: FrameMapLock, FrameRegistryLock,
// SettingsLock, the sequence table's lock, FontCoverageLock. The reader/writer locks are never
// taken twice by one thread.
#pragma once

#include "plugin/MyFrame.h"
#include "platform/ScopeGuards.h"
#include "portable/ReaderWriterLock.h"

#include <windows.h>

#include <map>
#include <memory>

namespace glyphwell {

// A frame of the map. Every route holds the frame as well, so that a call back into the exports
// meanwhile (the unload event above all) cannot free it under the route; the frame is freed when
// the last of them lets go.
struct FrameMapEntry {
    std::shared_ptr<CMyFrame> frame;
    // A destroy step is routing the frame's closing event: every other caller leaves the frame's
    // closing to it.
    bool closing = false;
};
using FrameMapEntries = std::map<HWND, FrameMapEntry>;

// Owns the frames. Exists from event 0x400 to event 0x800; guarded by FrameMapLock, a critical
// section held only to find, add, mark or take out entries.
extern std::unique_ptr<FrameMapEntries> FrameMap;
extern platform::CriticalSection FrameMapLock;

// The same windows and frames, not owned, for the hook and the properties dialog. Exists from
// load to unload; readers take FrameRegistryLock shared to find a frame and hold it
// (weak_from_this), RouteFrameEvent exclusively to add and remove; nobody uses a frame under it.
extern std::map<HWND, CMyFrame*> FrameRegistry;
extern ReaderWriterLock FrameRegistryLock;

// A new frame with no main window yet, an empty hook cell and its custom bar.
std::unique_ptr<CMyFrame> CreateFrame();

// The frame of the root owner of window, or null (also before event 0x400). The caller's hold
// keeps the frame alive while it uses it, even if the plug-in is unloaded meanwhile.
std::shared_ptr<CMyFrame> FindFrame(HWND window);

// Registers the frame on 0x10000 (the first one loads the settings), passes the event on, and
// unregisters it on 0x20000.
void RouteFrameEvent(CMyFrame& frame, UINT event, LPARAM lParam);

// The body of the OnEvents export.
void DispatchHostEvent(HWND view, UINT event, LPARAM lParam);

// DLL_PROCESS_DETACH: the frames left (no unload event came) are let go of without being freed,
// and nothing pumps, destroys a window or calls the host. processEnding: the process exits;
// otherwise the module is freed while the process goes on, and their hooks are undone.
void AbandonFramesAtDetach(bool processEnding);

} // namespace glyphwell
