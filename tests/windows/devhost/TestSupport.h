// Shared pieces of the host's tests: paths, the test plug-in's probes and a fixture with a fresh
// settings store.
#pragma once

#include "devhost/HostProtocol.h"
#include "devhost/HostTestApi.h"
#include "devhost/LogSequence.h"
#include "tests/windows/devhost/testplugin/TestPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace devhost::test {

// A file next to the test program (the test plug-ins are built there).
std::wstring BesideTest(const std::wstring& name);
std::wstring TestPluginPath();
// A Unix path of the build as Wine sees it.
std::wstring WinePath(const char* unixPath);
std::wstring TempFile(const std::wstring& name);

template <typename F>
F Probe(const char* name) {
    HMODULE plugin = GetModuleHandleW(L"DevHostTestPlugin.dll");
    return plugin != nullptr
               ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(plugin, name)))
               : nullptr;
}

HostOptions IsolatedOptions();

class HostTest : public ::testing::Test {
protected:
    // A host with the test plug-in loaded and one main window.
    void Start(HostOptions options = IsolatedOptions(), bool withPlugin = true);
    void TearDown() override { host.reset(); }

    size_t CountEvents(UINT event) const;
    size_t CountMessages(UINT message) const;

    std::unique_ptr<Host> host;
    HWND main = nullptr;
    HWND view = nullptr;
};

#define EXPECT_SEQUENCE(check)                                                                     \
    do {                                                                                           \
        const ::devhost::SequenceCheck sequenceCheck_ = (check);                                   \
        EXPECT_TRUE(sequenceCheck_.ok) << sequenceCheck_.report;                                   \
    } while (false)

} // namespace devhost::test
