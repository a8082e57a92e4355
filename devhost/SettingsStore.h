// The host's settings store: values addressed by key number, subkey, value name and type, kept
// in the registry under HKEY_CURRENT_USER\<root>\<key number as 8 hex digits>\<subkey>.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace devhost {

class SettingsStore {
public:
    explicit SettingsStore(std::wstring root);
    const std::wstring& Root() const { return m_root; }

    // Result codes are Win32 errors: ERROR_SUCCESS when the value was written or read.
    [[nodiscard]] LONG Write(DWORD key, const std::wstring& subkey, const std::wstring& name,
                             DWORD type, const void* data, DWORD size) const;
    // Reads a value of the expected type. size: in, the buffer size; out, the size read (or the
    // size needed, with ERROR_MORE_DATA). A value of another type is ERROR_DATATYPE_MISMATCH.
    [[nodiscard]] LONG Read(DWORD key, const std::wstring& subkey, const std::wstring& name,
                            DWORD type, void* buffer, DWORD* size) const;
    [[nodiscard]] LONG DeleteValue(DWORD key, const std::wstring& subkey,
                                   const std::wstring& name) const;
    // Deletes the subkey with everything under it.
    [[nodiscard]] LONG DeleteSubkey(DWORD key, const std::wstring& subkey) const;
    bool SubkeyExists(DWORD key, const std::wstring& subkey) const;
    bool ReadAll(DWORD key, const std::wstring& subkey, const std::wstring& name, DWORD* type,
                 std::vector<uint8_t>* data) const;
    // Removes the whole root key (tests' isolated stores).
    void DeleteRoot() const;
    // A store that refuses: every write and deletion fails with ERROR_ACCESS_DENIED.
    void SetRefusesWrites(bool refuses) const { m_refusesWrites = refuses; }

private:
    std::wstring PathOf(DWORD key, const std::wstring& subkey) const;
    std::wstring m_root;
    mutable std::atomic<bool> m_refusesWrites{false};
};

} // namespace devhost
