/*
 * Gives the devhost tests their file paths, host options and a fixture that starts a host. Start
 * makes the host, the optional plugin, the main window and its view in that order, and a test must
 * call it before using host, main or view, or either counter. The counters go through what the
 * host has recorded and count the matching entries.
 */
#include "tests/windows/devhost/TestSupport.h"

#include <algorithm>

namespace devhost::test {

std::wstring BesideTest(const std::wstring& name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing separator, so the name can be appended directly.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

std::wstring TestPluginPath() {
    return BesideTest(L"DevHostTestPlugin.dll");
}

std::wstring WinePath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c != '\0'; ++c) {
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended; "/tmp/a"
        // becomes "Z:\tmp\a".
        path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return path;
}

std::wstring TempFile(const std::wstring& name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test processes running at once from sharing a file; nothing is created
    // here.
    return std::wstring(folder) + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

HostOptions IsolatedOptions() {
    HostOptions options;
    options.storeRoot = Host::FreshStoreRoot();
    options.deleteStoreOnExit = true;
    return options;
}

void HostTest::Start(HostOptions options, bool withPlugin) {
    host = std::make_unique<Host>(options);
    if (withPlugin) {
        std::wstring error;
        ASSERT_TRUE(host->LoadPlugin(TestPluginPath(), &error)) << Narrow(error);
    }
    main = host->CreateMainWindow();
    ASSERT_NE(main, nullptr) << "no main window: is there a display?";
    view = host->ViewOf(main);
    ASSERT_NE(view, nullptr);
    // Pumped before the log is cleared, so that messages still queued from startup don't reach the
    // test's counts.
    host->Pump();
    host->ClearLog();
}

size_t HostTest::CountEvents(UINT event) const {
    const auto events = host->Events();
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [event](const auto& e) { return e.event == event; }));
}

size_t HostTest::CountMessages(UINT message) const {
    const auto messages = host->Messages();
    return static_cast<size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [message](const auto& m) { return m.message == message; }));
}

} // namespace devhost::test
