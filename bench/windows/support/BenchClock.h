// The clocks of the Windows benchmarks.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace glyphwell::bench {

// Milliseconds that one run of work takes.
template <class Work>
double Milliseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The middle value (the upper middle of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of runs runs of work, in milliseconds.
template <class Work>
double MedianMilliseconds(int runs, Work&& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        times.push_back(Milliseconds(work));
    }
    return Median(std::move(times));
}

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
