// The bar operations of the variant list, as the custom bar calls them: the list refresh, the
// image font's coverage, the insertion of a chosen sequence, and the font filter of the
// properties dialog. The bar (CMyEditorCustomBar) forwards to these with a view of its own
// fields, so that this folder needs neither the bar nor the frame class.
#pragma once

#include "variants/FontCoverage.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace glyphwell::variants {

// What the list's items were built from. An unforced refresh keeps the items, and only brings the
// check up to date, while every part of it is as the refresh would find it now.
struct ListSource {
    bool built = false; // false: the list is empty, or its origin is unknown
    uint32_t base = 0;
    uint64_t tableLoad = 0;    // IvdSequenceTable::LoadCount
    FontKey font;              // the image font
    int32_t imageSize = 0;     // FontImageSize
    bool coveredFirst = false; // AscendingHasGlyph
    int dotsPerInch = 0;       // of the bar's dialog

    friend bool operator==(const ListSource&, const ListSource&) = default;
};

// The fields of a custom bar that the variant operations read and write. Built afresh for each
// call from the bar: the windows are read at that moment, busy and base are the bar's own.
struct BarFields {
    HWND hwndMain = nullptr;     // the frame's main window: every host message goes here
    HWND hwndDialog = nullptr;   // the bar's dialog window (m_hWnd), null while closed
    HWND hwndList = nullptr;     // list view 1029 of the dialog
    bool* busy = nullptr;        // m_busy
    uint32_t* base = nullptr;    // m_base
    ListSource* shown = nullptr; // what the list shows now (m_listSource)
    // The bar holds the list's painting paused (while it opens): a rebuild neither pauses nor
    // resumes it, so that the list lays itself out and sets its scroll bars once, at the size
    // the host docks it at.
    bool listPaintingHeld = false;
};

// Resolves the image font and, when the coverage cache has no entry for it yet, builds one.
// Copies the settings (SettingsLock shared for the copy), then takes FontCoverageLock exclusive.
void PrepareFontCoverage(const BarFields& bar);
// As above, with build standing in for the DirectWrite build of an absent font.
void PrepareFontCoverage(const BarFields& bar, CoverageBuilder build);

// Brings the list in line with the document, from copies of the settings and of the base's
// selectors (no lock is held across a host message); does nothing while the dialog is not a
// window or busy is set. With force clear and the list built from what the refresh finds now
// (shown: base, table load, settings, image font), only the checked item is brought up to date.
void RefreshVariantList(const BarFields& bar, bool force);

// Replaces the target in the document with base and selector (0: the base alone), by the
// TargetMode setting. Sets busy and pauses the view's painting for the edit.
void InsertSequence(const BarFields& bar, uint32_t base, uint32_t selector);

// Keeps, in input order, every font whose 'cmap' lists an ideographic variation selector. False
// when DirectWrite could not be started (output empty).
[[nodiscard]] bool FilterIvsFonts(const std::vector<LOGFONTW>& fonts,
                                  std::vector<LOGFONTW>& output);

} // namespace glyphwell::variants
