// Counts the allocations of a test program: linking CountingOperatorNew.cpp replaces the global
// operator new, so a program that links it holds only the tests that count.
#pragma once

namespace glyphwell::test {

// Allocations through operator new since the program started.
[[nodiscard]] long AllocationCount() noexcept;

} // namespace glyphwell::test
