// Makes one chosen allocation fail: linking FailingOperatorNew.cpp replaces the global operator
// new, so a program that links it holds only the tests of running out of memory.
#pragma once

namespace glyphwell::test {

// After `allowed` more allocations through operator new, the next one throws std::bad_alloc;
// the ones after it succeed again.
void FailAllocationAfter(long allowed) noexcept;
// Disarms the failure, and tells whether it happened.
[[nodiscard]] bool StopFailingAllocations() noexcept;

} // namespace glyphwell::test
