/*
 * Redirects one module's calls of GetProcAddress so that the host decides what a lookup of
 * GetDpiForWindow returns. InterceptDpiLookup finds the import slot in the mapped image and
 * overwrites it, after which calls through that slot reach HostGetProcAddress. Two process-wide
 * atomics hold the chosen answer and are read at each lookup, so SetDpiLookupAnswer works before
 * or after the patch.
 */
#include "devhost/DpiLookup.h"

#include <atomic>
#include <cstring>

namespace devhost {
namespace {

std::atomic<DpiLookupAnswer> g_answer{DpiLookupAnswer::System};
std::atomic<UINT> g_dpi{96};

// Loads the DPI at each call, so a pointer the module kept from an earlier lookup follows later
// changes.
UINT WINAPI FixedDpiForWindow(HWND) {
    return g_dpi.load();
}

FARPROC WINAPI HostGetProcAddress(HMODULE module, LPCSTR name) {
    // Names below 0x10000 are ordinals.
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && std::strcmp(name, "GetDpiForWindow") == 0) {
        switch (g_answer.load()) {
        case DpiLookupAnswer::Missing:
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        case DpiLookupAnswer::Fixed:
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FixedDpiForWindow));
        case DpiLookupAnswer::System:
            break;
        }
    }
    return GetProcAddress(module, name);
}

// The import address slot of function from dll in module's import table, or null.
ULONGLONG* ImportSlot(HMODULE module, const char* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0 || imports.Size == 0) {
        return nullptr;
    }
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
            continue;
        }
        // The loader fills the FirstThunk array with addresses, while the one at
        // OriginalFirstThunk keeps the names. Both run in step, so the position of the matching
        // name is that of the slot to patch.
        const DWORD namesAt =
            entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return &slots->u1.Function;
            }
        }
    }
    return nullptr;
}

} // namespace

bool InterceptDpiLookup(HMODULE module) {
    ULONGLONG* slot = ImportSlot(module, "kernel32.dll", "GetProcAddress");
    DWORD protection = 0;
    // The page of the slot may be read-only, and writing without this change would then fault.
    if (slot == nullptr || !VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) {
        return false;
    }
    *slot = reinterpret_cast<ULONGLONG>(reinterpret_cast<void*>(&HostGetProcAddress));
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

void SetDpiLookupAnswer(DpiLookupAnswer answer, UINT dpi) {
    // The DPI goes first, so a thread that already sees Fixed doesn't get the previous DPI.
    g_dpi = dpi;
    g_answer = answer;
}

} // namespace devhost
