// Loading the published sequence file into a table, against the floor of any reader: finding the
// line ends of the same bytes in memory. Google Benchmark shows each on its own; the ratio on the
// last line comes from rounds that run one load and one scan by turns, so that a machine whose
// speed drifts meanwhile weighs on both alike.
#include "database/IvdSequenceTable.h"
#include "portable/FileContents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRealFile =
    std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";

glyphwell::FileContents& File() {
    static glyphwell::FileContents file;
    return file;
}

void SequenceFileLoad(benchmark::State& state) {
    glyphwell::IvdSequenceTable table;
    const glyphwell::WideString path = kRealFile.u16string();
    for (auto _ : state) {
        const glyphwell::ExclusiveLockGuard guard(table.Lock());
        table.Load(path);
        benchmark::DoNotOptimize(table.AllRecords().size());
    }
    state.counters["records"] = static_cast<double>(table.AllRecords().size());
}

void SequenceBytesParse(benchmark::State& state) {
    glyphwell::IvdSequenceTable table;
    const std::string_view bytes = File().Bytes();
    for (auto _ : state) {
        table.LoadFromBytes(bytes, GLYPHWELL_WIDE("memory"));
        benchmark::DoNotOptimize(table.AllRecords().size());
    }
}

std::size_t CountLineEnds(std::string_view bytes) {
    std::size_t lines = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        at = static_cast<const char*>(lineFeed) + 1;
        ++lines;
    }
    return lines;
}

void LineScan(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountLineEnds(File().Bytes()));
    }
}

constexpr int kRepetitions = 5;
BENCHMARK(SequenceFileLoad)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(SequenceBytesParse)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(LineScan)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median microseconds of a load and of a line scan over the same rounds.
std::pair<double, double> InterleavedMedians(int rounds) {
    using Clock = std::chrono::steady_clock;
    const auto microseconds = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    glyphwell::IvdSequenceTable table;
    const glyphwell::WideString path = kRealFile.u16string();
    std::vector<double> loads;
    std::vector<double> scans;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        {
            const glyphwell::ExclusiveLockGuard guard(table.Lock());
            table.Load(path);
        }
        const auto loaded = Clock::now();
        benchmark::DoNotOptimize(CountLineEnds(File().Bytes()));
        const auto scanned = Clock::now();
        loads.push_back(microseconds(loaded - start));
        scans.push_back(microseconds(scanned - loaded));
    }
    return {Median(loads), Median(scans)};
}

} // namespace

int main(int argc, char** argv) {
    if (File().Read(kRealFile.u16string()) != glyphwell::FileReadResult::Read) {
        std::fprintf(stderr, "cannot read %s\n", kRealFile.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int kRounds = 101;
    const auto [load, scan] = InterleavedMedians(kRounds);
    std::printf("%d rounds by turns: load median %.0f us, line scan median %.0f us\n", kRounds,
                load, scan);
    std::printf("sequence file load / line scan: %.2f\n", load / scan);
    return 0;
}
