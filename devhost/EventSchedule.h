// When the development host calls OnEvents, and with which bit. One call per bit; the view is the
// "EmEditorView" child of the main window concerned.
#pragma once

#include "devhost/HostProtocol.h"

namespace devhost {

// One row of the schedule: the event's bit, its label without the constant's prefix, and the
// occasion in words. The text pointers refer to string literals, so a row owns nothing and can be
// a compile-time constant.
struct ScheduledEvent {
    UINT bit;
    const char* name;
    const char* when;
};

// Row order is not sending order: CARET_MOVED stands above TEXT_CHANGED but comes last in a batch.
// A typed character that moves the caret thus gives TEXT_CHANGED, CHAR_TYPED, then CARET_MOVED.
// The table only describes and sends nothing itself, so a change to when an event is sent needs
// its text changed here too. The array's length follows from its rows, and a new row needs no
// count adjusted.
inline constexpr ScheduledEvent kEventSchedule[] = {
    {kEventPluginLoaded, "PLUGIN_LOADED",
     "LoadPlugin, once, through the hidden loader window's view"},
    {kEventMainCreated, "MAIN_CREATED",
     "a main window and its view exist and are shown; on the window's thread"},
    {kEventCaretMoved, "CARET_MOVED",
     "after a message to the view (key, mouse, EM_SETSEL, a host message's edit) left the caret "
     "or the selection elsewhere; last in a batch"},
    {kEventTextChanged, "TEXT_CHANGED",
     "after a message to the view changed the text: typing, paste, commands 4135 and 4186, "
     "HOSTMSG_INSERT_TEXT; sent synchronously, inside the plug-in's host message"},
    {kEventCharTyped, "CHAR_TYPED", "after TEXT_CHANGED when the change was a typed character"},
    {kEventDocumentOpened, "DOCUMENT_OPENED", "File > Open, OpenFile and SetText"},
    {kEventConfigChanged, "CONFIG_CHANGED",
     "Host > Send configuration event; commands 4736..4799 send no event (the plug-in's hook "
     "watches them)"},
    {kEventFontChanged, "FONT_CHANGED",
     "Host > Display font... stored a new font; commands 8704..8724 send no event"},
    {kEventBarNotice, "BAR_NOTICE", "posted once after a bar was docked, with its id"},
    {kEventBarClosed, "BAR_CLOSED",
     "the bar's close button (open-at-startup 0), sent; HOSTMSG_CLOSE_CUSTOM_BAR (0, posted, "
     "unless noticeOnCloseMessage is off); a main window closing with bars open (1, sent, "
     "before 0x20000)"},
    {kEventMainClosing, "MAIN_CLOSING",
     "a main window is going away, before its view is destroyed; on the window's thread"},
    {kEventPluginUnloading, "PLUGIN_UNLOADING",
     "UnloadPlugin and the host's end, after every main window closed; loader view; sent once "
     "calls of other threads have returned, and no other call reaches the plug-in from then on"},
};

} // namespace devhost
