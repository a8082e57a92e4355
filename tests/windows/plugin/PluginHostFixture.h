// A development host with a private settings store and a private copy of Glyphwell.dll, so that
// every test starts from an unloaded module and an empty store.
#pragma once

#include "devhost/HostTestApi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace glyphwell::test {

inline constexpr DWORD PluginKey = 0x7FFFFF30;
inline constexpr UINT ReadProfileMessage = 0x0856;
inline constexpr UINT WriteProfileMessage = 0x0855;
inline constexpr UINT GetVersionMessage = 0x0828;

// The folder of the test program, where the build puts Glyphwell.dll.
inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder;
}

// The value names of the settings reads in the log, in order, for one subkey.
inline std::vector<std::wstring> ProfileReads(const std::vector<devhost::LoggedMessage>& log,
                                              const std::wstring& subkey) {
    std::vector<std::wstring> names;
    const std::wstring prefix = L"read key=7fffff30 subkey=" + subkey + L" name=";
    for (const auto& entry : log) {
        if (entry.message != ReadProfileMessage || entry.detail.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::wstring rest = entry.detail.substr(prefix.size());
        names.push_back(rest.substr(0, rest.find(L' ')));
    }
    return names;
}

inline size_t CountMessages(const std::vector<devhost::LoggedMessage>& log, UINT message) {
    size_t count = 0;
    for (const auto& entry : log) {
        count += entry.message == message ? 1 : 0;
    }
    return count;
}

class PluginHostTest : public testing::Test {
protected:
    void TearDown() override {
        m_host.reset(); // unloads the plug-in and frees the module before its file goes
        if (!m_pluginPath.empty()) {
            DeleteFileW(m_pluginPath.c_str());
            RemoveDirectoryW(m_folder.c_str());
        }
        if (!m_storeRoot.empty()) {
            RegDeleteTreeW(HKEY_CURRENT_USER, m_storeRoot.c_str());
        }
    }

    // A host with a store of this test's own.
    devhost::Host& StartHost(devhost::HostOptions options = {}) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        m_storeRoot = L"Software\\GlyphwellTests\\" + std::to_wstring(GetCurrentProcessId()) +
                      L"\\" + std::wstring(name.begin(), name.end());
        options.storeRoot = m_storeRoot;
        m_host = std::make_unique<devhost::Host>(options);
        return *m_host;
    }

    // Copies Glyphwell.dll under fileName into a fresh folder and loads it.
    bool LoadPluginAs(const std::wstring& fileName) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int serial = 0;
        m_folder = std::wstring(temp) + L"glyphwell-plugin-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_pluginPath = m_folder + L"\\" + fileName;
        if (!CopyFileW((ProgramFolder() + L"Glyphwell.dll").c_str(), m_pluginPath.c_str(), FALSE)) {
            ADD_FAILURE() << "Glyphwell.dll cannot be copied from the test's folder";
            return false;
        }
        std::wstring error;
        const bool loaded = m_host->LoadPlugin(m_pluginPath, &error);
        EXPECT_TRUE(loaded) << std::string(error.begin(), error.end());
        return loaded;
    }

    bool LoadPlugin() { return LoadPluginAs(L"Glyphwell.dll"); }

    // An export of the loaded copy, for calls the host API does not make.
    template <class Function>
    Function Export(const char* name) const {
        HMODULE module = GetModuleHandleW(m_pluginPath.c_str());
        return module != nullptr ? reinterpret_cast<Function>(
                                       reinterpret_cast<void*>(GetProcAddress(module, name)))
                                 : nullptr;
    }

    std::unique_ptr<devhost::Host> m_host;
    std::wstring m_storeRoot;
    std::wstring m_folder;
    std::wstring m_pluginPath;
};

} // namespace glyphwell::test
