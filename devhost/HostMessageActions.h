// Actions that a test or the soak run hangs on a host message of the plug-in: each runs once, on
// the thread that answers the message, before the host answers it. Shared by every window thread.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

namespace devhost {

class HostMessageActions {
public:
    // main null: a message to any main window.
    void Arm(HWND main, UINT message, int skip, std::function<void()> action);
    void Clear();
    // The action due for this message to main, taken out so that it runs once; empty when none.
    std::function<void()> Take(HWND main, UINT message);

private:
    struct Armed {
        HWND main = nullptr;
        UINT message = 0;
        int skip = 0;
        std::function<void()> action;
    };
    std::mutex m_mutex;
    std::vector<Armed> m_armed;
};

} // namespace devhost
