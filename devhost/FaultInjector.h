// Which host messages fail on purpose, as a test or the soak run chose: each armed fault fails
// the next `count` messages of its kind after letting `skip` of them through. Shared by every
// window thread.
#pragma once

#include "devhost/HostTestApi.h"

#include <array>
#include <cstddef>
#include <mutex>

namespace devhost {

class FaultInjector {
public:
    void Arm(HostFault fault, int count, int skip);
    void Clear();
    // Whether this message of the kind fails; counts it when it does.
    bool Take(HostFault fault);
    size_t Injected(HostFault fault) const;

private:
    struct Armed {
        int count = 0; // failures still to come; negative: every one
        int skip = 0;  // messages still to let through first
        size_t injected = 0;
    };
    static size_t IndexOf(HostFault fault) { return static_cast<size_t>(fault); }
    mutable std::mutex m_mutex;
    std::array<Armed, kHostFaultKinds> m_armed{};
};

} // namespace devhost
