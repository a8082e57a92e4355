/*
 * Maps a key number and subkey to a registry path and runs each operation as a fresh open or
 * create of that path, keeping no key open between calls. PathOf is the one place that builds the
 * path, so readers and writers agree on it. Write, DeleteValue and DeleteSubkey check the refusal
 * flag before they touch the registry; reads ignore it. Win32 codes are passed back unchanged,
 * except in the calls that return bool or nothing.
 */
#include "devhost/SettingsStore.h"

#include "devhost/Handles.h"

#include <cstdio>

namespace devhost {
SettingsStore::SettingsStore(std::wstring root) : m_root(std::move(root)) {}

// Key 0x1F with subkey "View" gives root\0000001f\View; an empty subkey gives the numbered key
// itself, without a trailing backslash.
std::wstring SettingsStore::PathOf(DWORD key, const std::wstring& subkey) const {
    wchar_t number[16];
    swprintf(number, 16, L"%08x", static_cast<unsigned>(key));
    std::wstring path = m_root + L"\\" + number;
    if (!subkey.empty()) {
        path += L"\\" + subkey;
    }
    return path;
}

LONG SettingsStore::Write(DWORD key, const std::wstring& subkey, const std::wstring& name,
                          DWORD type, const void* data, DWORD size) const {
    // Checked before the key is created, so a refused write leaves no empty key behind.
    if (m_refusesWrites) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryKey handle;
    // Creates the missing keys along the path, so a first write needs no preparation.
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, PathOf(key, subkey).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, handle.Out(), nullptr);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    return RegSetValueExW(handle.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size);
}

// Asks for type and size first, so a mismatch or a short buffer is reported before any byte
// reaches buffer. On a type mismatch *size keeps the caller's value.
LONG SettingsStore::Read(DWORD key, const std::wstring& subkey, const std::wstring& name,
                         DWORD type, void* buffer, DWORD* size) const {
    RegistryKey handle;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(key, subkey).c_str(), 0, KEY_QUERY_VALUE,
                                handle.Out());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    DWORD storedType = 0;
    DWORD storedSize = 0;
    result =
        RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &storedType, nullptr, &storedSize);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (storedType != type) {
        return ERROR_DATATYPE_MISMATCH;
    }
    if (storedSize > *size) {
        *size = storedSize;
        return ERROR_MORE_DATA;
    }
    // The query overwrites its size argument, so it works on a copy and *size changes here only on
    // success.
    DWORD readSize = *size;
    result = RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &storedType,
                              static_cast<BYTE*>(buffer), &readSize);
    if (result == ERROR_SUCCESS) {
        *size = readSize;
    }
    return result;
}

LONG SettingsStore::DeleteValue(DWORD key, const std::wstring& subkey,
                                const std::wstring& name) const {
    if (m_refusesWrites) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryKey handle;
    // Opens without creating: deleting from a missing key returns the error of the open and adds
    // nothing to the registry.
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(key, subkey).c_str(), 0, KEY_SET_VALUE,
                                handle.Out());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    return RegDeleteValueW(handle.Get(), name.c_str());
}

LONG SettingsStore::DeleteSubkey(DWORD key, const std::wstring& subkey) const {
    if (m_refusesWrites) {
        return ERROR_ACCESS_DENIED;
    }
    // With an empty subkey this is the numbered key, so all its values and subkeys are deleted.
    const std::wstring path = PathOf(key, subkey);
    const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

// Any failure to open counts as absent, a denied access too.
bool SettingsStore::SubkeyExists(DWORD key, const std::wstring& subkey) const {
    RegistryKey handle;
    return RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(key, subkey).c_str(), 0, KEY_QUERY_VALUE,
                         handle.Out()) == ERROR_SUCCESS;
}

// Takes a value of any type, where Read insists on one. The first query gives type and size, the
// second the bytes. data is left alone when the key or value cannot be found; an empty value gives
// an empty vector.
bool SettingsStore::ReadAll(DWORD key, const std::wstring& subkey, const std::wstring& name,
                            DWORD* type, std::vector<uint8_t>* data) const {
    RegistryKey handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(key, subkey).c_str(), 0, KEY_QUERY_VALUE,
                      handle.Out()) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    if (RegQueryValueExW(handle.Get(), name.c_str(), nullptr, type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    data->assign(size, 0);
    return RegQueryValueExW(handle.Get(), name.c_str(), nullptr, type, data->data(), &size) ==
           ERROR_SUCCESS;
}

void SettingsStore::DeleteRoot() const {
    if (RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str()) == ERROR_SUCCESS) {
        RegDeleteKeyW(HKEY_CURRENT_USER, m_root.c_str());
    }
}

} // namespace devhost
