// The event bits that the host passes to OnEvents, as far as the frame acts on them.
#pragma once

namespace glyphwell {

inline constexpr unsigned HOST_EVENT_LOADED = 0x400;         // plug-in loaded; first-frame notice
inline constexpr unsigned HOST_EVENT_UNLOADING = 0x800;      // plug-in unloading; last-frame notice
inline constexpr unsigned HOST_EVENT_MAIN_CREATED = 0x10000; // a main window was created
inline constexpr unsigned HOST_EVENT_MAIN_CLOSING = 0x20000; // a main window is going away
inline constexpr unsigned HOST_EVENT_BAR_CLOSED = 0x400000;  // the host closed a custom bar
inline constexpr unsigned HOST_EVENT_BAR_NOTICE = 0x800000;  // a notice about a custom bar

} // namespace glyphwell
