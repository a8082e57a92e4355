// A bench fixture: the development host with one main window, a list view of our own for the
// bar's list, the real sequence file, and a clock.
#pragma once

#include "bench/windows/support/BenchClock.h"
#include "bench/windows/support/WinePaths.h"
#include "devhost/HostTestApi.h"
#include "variants/FontCoverageCache.h"
#include "variants/VariantBarOperations.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace glyphwell::bench {

class VariantBench {
public:
    // False (with a message printed) when the sequence file is absent or no window appears.
    bool Start();
    ~VariantBench();

    // Settings as the store would load them: image font mode 2 with face, size in points.
    static void UseSettings(const std::wstring& face, int sizePoints);
    void SetDocument(const std::wstring& text);
    // Every field a bar has, the record of what its list shows included: without it no unforced
    // refresh could keep the items.
    variants::BarFields Bar() { return {m_main, m_dialog, m_list, &m_busy, &m_base, &m_shown}; }
    HWND Dialog() const { return m_dialog; }
    devhost::Host& Host() { return *m_host; }
    HWND Main() const { return m_main; }

private:
    std::unique_ptr<devhost::Host> m_host;
    HWND m_main = nullptr;
    HWND m_dialog = nullptr;
    HWND m_list = nullptr;
    bool m_busy = false;
    uint32_t m_base = 0;
    variants::ListSource m_shown;
};

// The Windows path of a file of the shared data (WinePath).
std::wstring SharedFile(const char* relative);

// The refresh's selector list for base: 0 for the base alone, then the registered selectors.
std::u32string RegisteredSelectors(uint32_t base);
// The refresh's covered list for base in the face of key: 0, then the selectors the face covers.
// Prepares the face's coverage for the bar first.
std::u32string CoveredSelectors(const variants::BarFields& bar, const FontKey& key, uint32_t base);

} // namespace glyphwell::bench
