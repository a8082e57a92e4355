// Makes every allocation of at least a given size fail, as it does for a file too large for
// memory: linking LargeAllocationFailure.cpp replaces the global operator new of the program.
#pragma once

#include <cstddef>

namespace glyphwell::test {

// From now on, operator new throws std::bad_alloc for every request of at least `bytes`.
void FailAllocationsOfAtLeast(std::size_t bytes) noexcept;
// Lets every allocation through again; tells whether one failed meanwhile.
[[nodiscard]] bool StopFailingLargeAllocations() noexcept;

} // namespace glyphwell::test
