// From a font file's bytes to its (code point, IVS selector) pairs: ReadIvsCoverage against
// HarfBuzz on HanaMinA, and CoveredSelectors for one base.
//
// Both sides start from the same file bytes in memory and end with fresh containers of pairs, all
// inside the timed loop: ours finds 'cmap' in the table directory and builds a CoverageList (sorted
// by code point); HarfBuzz makes a blob and a face over the bytes, collects the face's variation
// selectors and, per IVS selector, its code points into a vector of pairs (left in HarfBuzz's
// order, by selector: the sort that ours does is not charged to HarfBuzz).
// The last line is "cmap coverage / harfbuzz: R", R the ratio of the median times.
#include "tests/native/cmap/FontFile.h"
#include "tests/native/cmap/HarfBuzzPairs.h"
#include "variants/CmapCoverage.h"
#include "variants/SfntTableDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace glyphwell::test {
namespace {

const std::vector<std::uint8_t>& HanaMinA() {
    static const std::vector<std::uint8_t> bytes =
        ReadFontFile(kHanaMinAPath).value_or(std::vector<std::uint8_t>{});
    return bytes;
}

void CmapCoverageFromFile(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = HanaMinA();
    std::size_t pairs = 0;
    for (auto _ : state) {
        opentype::Bytes table;
        if (!opentype::FindSfntTable(file, 0, opentype::Tag("cmap"), table)) {
            state.SkipWithError("HanaMinA.ttf has no 'cmap' table here");
            return;
        }
        CoverageList coverage;
        ReadIvsCoverage(table, coverage);
        pairs = coverage.Count();
        benchmark::DoNotOptimize(coverage.Pairs().data());
    }
    state.counters["pairs"] = static_cast<double>(pairs);
}

void HarfBuzzFromFile(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = HanaMinA();
    std::size_t count = 0;
    for (auto _ : state) {
        const HbBlob blob = BlobOver(file);
        const HbFace face(hb_face_create(blob.get(), 0));
        std::vector<CoveragePair> pairs;
        CollectHarfBuzzIvsPairs(face.get(), pairs, false);
        count = pairs.size();
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = static_cast<double>(count);
}

void CoveredSelectorsOfOneBase(benchmark::State& state) {
    opentype::Bytes table;
    if (!opentype::FindSfntTable(HanaMinA(), 0, opentype::Tag("cmap"), table)) {
        state.SkipWithError("HanaMinA.ttf has no 'cmap' table here");
        return;
    }
    CoverageList coverage;
    ReadIvsCoverage(table, coverage);
    std::u32string selectors;
    for (auto _ : state) {
        CoveredSelectors(0x845B, coverage, selectors); // 葛
        benchmark::DoNotOptimize(selectors.data());
    }
    state.counters["selectors"] = static_cast<double>(selectors.size());
}

BENCHMARK(CmapCoverageFromFile)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(HarfBuzzFromFile)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(CoveredSelectorsOfOneBase)->Unit(benchmark::kNanosecond)->Repetitions(15);

// The console report, keeping the median real time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] double Median(const std::string& name) const {
        const auto found = m_medians.find(name);
        return found != m_medians.end() ? found->second : 0.0;
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace
} // namespace glyphwell::test

int main(int argc, char** argv) {
    using glyphwell::test::MedianReporter;
    // The repetitions of the two sides are interleaved, so that a change in the machine's load
    // falls on both; a flag given on the command line comes later and wins.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments;
    arguments.reserve(static_cast<std::size_t>(argc) + 2);
    arguments.push_back(argv[0]);
    arguments.push_back(interleave);
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (glyphwell::test::HanaMinA().empty()) {
        std::printf("%s is not installed\n", glyphwell::test::kHanaMinAPath);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.Median("CmapCoverageFromFile");
    const double harfBuzz = reporter.Median("HarfBuzzFromFile");
    std::printf("ReadIvsCoverage from the file bytes: %.1f us (median)\n", ours);
    std::printf("HarfBuzz from the file bytes: %.1f us (median)\n", harfBuzz);
    std::printf("CoveredSelectors of U+845B: %.1f ns (median)\n",
                reporter.Median("CoveredSelectorsOfOneBase"));
    std::printf("cmap coverage / harfbuzz: %.2f\n", harfBuzz > 0 ? ours / harfBuzz : 0.0);
    return 0;
}
