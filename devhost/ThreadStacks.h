// The host's deadlock report: every thread of the process but the caller, each suspended for a
// moment, with its instruction pointer and the return addresses that unwinding its stack finds,
// each as module+offset.
#pragma once

#include <string>

namespace devhost {

std::wstring DescribeAllThreadStacks();

} // namespace devhost
