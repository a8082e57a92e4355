/*
 * Keeps callbacks in a mutex-guarded list in arming order; a lookup moves the first match out, so
 * the caller runs it after the lock is released.
 */
#include "devhost/HostMessageActions.h"

#include <utility>

namespace devhost {

void HostMessageActions::Arm(HWND main, UINT message, int skip, std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    m_armed.push_back(Armed{main, message, skip < 0 ? 0 : skip, std::move(action)});
}

void HostMessageActions::Clear() {
    std::vector<Armed> armed;
    {
        std::lock_guard lock(m_mutex);
        armed.swap(m_armed);
    }
    // The actions are destroyed outside the lock: what they captured may arm again.
}

std::function<void()> HostMessageActions::Take(HWND main, UINT message) {
    std::lock_guard lock(m_mutex);
    for (auto armed = m_armed.begin(); armed != m_armed.end(); ++armed) {
        if (armed->message != message || (armed->main != nullptr && armed->main != main)) {
            continue;
        }
        // The first match settles the call, even when it only counts down: with skip 2, two
        // messages get nothing and the third gets the action.
        if (armed->skip > 0) {
            --armed->skip;
            return {};
        }
        std::function<void()> action = std::move(armed->action);
        m_armed.erase(armed);
        return action;
    }
    return {};
}

} // namespace devhost
