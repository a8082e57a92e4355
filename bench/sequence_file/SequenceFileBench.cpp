// Loading the published sequence file into a table, against the floor of any reader: finding the
// line ends of the same bytes in memory. The last line printed is the ratio of the medians.
#include "database/IvdSequenceTable.h"
#include "portable/FileContents.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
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

void LineScan(benchmark::State& state) {
    const std::string_view bytes = File().Bytes();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* at = bytes.data();
        const char* end = at + bytes.size();
        while (const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            at = static_cast<const char*>(lineFeed) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}

constexpr int kRepetitions = 15;
BENCHMARK(SequenceFileLoad)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(SequenceBytesParse)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(LineScan)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Prints as the console reporter does and keeps each benchmark's median.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    [[nodiscard]] double Median(const std::string& name) const {
        const auto found = m_medians.find(name);
        return found != m_medians.end() ? found->second : 0.0;
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv) {
    if (File().Read(kRealFile.u16string()) != glyphwell::FileReadResult::Read) {
        std::fprintf(stderr, "cannot read %s\n", kRealFile.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double load = reporter.Median("SequenceFileLoad");
    const double scan = reporter.Median("LineScan");
    if (load <= 0.0 || scan <= 0.0) {
        std::fprintf(stderr, "the load or the line scan did not run\n");
        return 1;
    }
    std::fflush(stdout);
    std::printf("sequence file load / line scan: %.2f\n", load / scan);
    return 0;
}
