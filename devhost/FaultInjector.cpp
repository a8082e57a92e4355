/*
 * Keeps one counter set per fault kind under a single mutex, so that threads asking Take at once
 * can't use up the same failure twice.
 */
#include "devhost/FaultInjector.h"

namespace devhost {

void FaultInjector::Arm(HostFault fault, int count, int skip) {
    std::lock_guard lock(m_mutex);
    Armed& armed = m_armed[IndexOf(fault)];
    armed.count = count;
    armed.skip = skip < 0 ? 0 : skip;
}

void FaultInjector::Clear() {
    std::lock_guard lock(m_mutex);
    for (Armed& armed : m_armed) {
        // The injected totals stay, so Injected still reports earlier failures.
        armed.count = 0;
        armed.skip = 0;
    }
}

bool FaultInjector::Take(HostFault fault) {
    std::lock_guard lock(m_mutex);
    Armed& armed = m_armed[IndexOf(fault)];
    if (armed.count == 0) {
        return false;
    }
    // With count 2 and skip 1, four calls return false, true, true, false.
    if (armed.skip > 0) {
        --armed.skip;
        return false;
    }
    if (armed.count > 0) {
        --armed.count;
    }
    ++armed.injected;
    return true;
}

size_t FaultInjector::Injected(HostFault fault) const {
    std::lock_guard lock(m_mutex);
    return m_armed[IndexOf(fault)].injected;
}

} // namespace devhost
