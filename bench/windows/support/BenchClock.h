// The clock of the Windows benchmarks.
#pragma once

#include <windows.h>

namespace glyphwell::bench {

// Seconds of run() repeated until at least minSeconds have passed, per run.
template <class Run>
double SecondsPerRun(Run&& run, double minSeconds = 1.0) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long runs = 0;
    double elapsed = 0;
    do {
        run();
        ++runs;
        QueryPerformanceCounter(&now);
        elapsed = static_cast<double>(now.QuadPart - start.QuadPart) /
                  static_cast<double>(frequency.QuadPart);
    } while (elapsed < minSeconds);
    return elapsed / static_cast<double>(runs);
}

} // namespace glyphwell::bench
