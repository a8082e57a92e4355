// The entries of threads into the plug-in's code: the exports, the dialog procedures and the hook
// procedure each hold an EntryScope for their whole run. The unload event waits, bounded, until
// no other thread is inside one, so that it never returns while another thread still runs the
// plug-in's code (the host may free the module as soon as it has returned).
#pragma once

#include <windows.h>

namespace glyphwell::platform {

class EntryScope {
public:
    EntryScope() noexcept;
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;
};

// Waits until every entry of the other threads has returned, or until boundMs has passed, while
// answering what other threads send to this one (they may be waiting for it). True when none is
// left. Takes no lock; call it with none held.
bool WaitForOtherThreadsToLeave(DWORD boundMs);

} // namespace glyphwell::platform
