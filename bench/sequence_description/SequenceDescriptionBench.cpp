// The info tip's description of one sequence that many lines register, each under a pair of its
// own: the work that grows with the records of the key. Ten times the records should cost about ten
// times the time; the ratio on the last line compares 40,000 records with 4,000, measured in rounds
// that run one of each by turns, so that a machine whose speed drifts weighs on both alike.
#include "database/IvdSequenceTable.h"
#include "database/SequenceText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr glyphwell::IvdSequenceKey kKey{0x845B, 0xE0100};

// A sequence file whose every line registers kKey, with a distinct collection and identifier.
std::string SequenceFile(int records) {
    std::string text;
    for (int i = 0; i < records; ++i) {
        text += "845B E0100; Collection_" + std::to_string(i) + "; Identifier_" +
                std::to_string(i) + "\n";
    }
    return text;
}

class LoadedTable {
public:
    explicit LoadedTable(int records) {
        const glyphwell::ExclusiveLockGuard guard(m_table.Lock());
        m_table.LoadFromBytes(SequenceFile(records), GLYPHWELL_WIDE("memory"));
    }
    const glyphwell::IvdSequenceTable& Table() const { return m_table; }

private:
    glyphwell::IvdSequenceTable m_table;
};

const LoadedTable& TableOf(int records) {
    static const LoadedTable small(4000);
    static const LoadedTable large(40000);
    return records == 4000 ? small : large;
}

void Description(benchmark::State& state) {
    const auto& table = TableOf(static_cast<int>(state.range(0))).Table();
    for (auto _ : state) {
        benchmark::DoNotOptimize(glyphwell::FormatSequenceDescription(kKey, table).size());
    }
}
BENCHMARK(Description)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(const glyphwell::IvdSequenceTable& table) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(glyphwell::FormatSequenceDescription(kKey, table).size());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int kRounds = 21;
    std::vector<double> small;
    std::vector<double> large;
    for (int round = 0; round < kRounds; ++round) {
        small.push_back(Milliseconds(TableOf(4000).Table()));
        large.push_back(Milliseconds(TableOf(40000).Table()));
    }
    std::printf("%d rounds by turns: 4000 records median %.3f ms, 40000 records median %.3f ms\n",
                kRounds, Median(small), Median(large));
    std::printf("description of 40000 records / of 4000: %.2f\n", Median(large) / Median(small));
    return 0;
}
