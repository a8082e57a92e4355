// ivdlookup check over a 100 MB text full of variation sequences, against reading the same file
// and counting its lines: how much the decoding and the two lookups per sequence add to the read.
//
// Both sides read the file from disk (the page cache, after the first run) into memory inside the
// timed loop; the check then decodes every code point and looks each sequence up in the hashed
// set of registered sequences, the line count runs std::count over the bytes. The sequences are
// the real file's (cycled through in a scattered order), or made-up ones when it is absent.
// The last line is "check / line count: R", R the ratio of the median times.
#include "database/IvdSequenceTable.h"
#include "portable/FileContents.h"
#include "portable/Utf8.h"
#include "tools/ivdlookup/SequenceChecker.h"
#include "tools/ivdlookup/SequenceSet.h"
#include "variants/IvsSelector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace glyphwell::bench {
namespace {

constexpr std::size_t kTextSize = 100u << 20;

struct Sequence {
    std::uint32_t base;
    std::uint32_t selector;
};

// The registered sequences with an IVS selector, from the real file or made up.
std::vector<Sequence> RegisteredSequences() {
    std::vector<Sequence> sequences;
    const std::filesystem::path path =
        std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";
    if (std::filesystem::exists(path)) {
        IvdSequenceTable table;
        const ExclusiveLockGuard guard(table.Lock());
        table.Load(path.u16string());
        for (const IvdSequenceRecord& record : table.AllRecords()) {
            if (IsIvsSelector(record.key.selector)) {
                sequences.push_back({record.key.base, record.key.selector});
            }
        }
    }
    if (sequences.empty()) {
        std::printf("%s is absent: made-up sequences\n", path.string().c_str());
        for (std::uint32_t base = 0x4E00; base < 0x4E00 + 10000; ++base) {
            for (std::uint32_t selector = 0; selector < 4; ++selector) {
                sequences.push_back({base, kFirstIvsSelector + selector});
            }
        }
    }
    return sequences;
}

const std::vector<Sequence>& Sequences() {
    static const std::vector<Sequence> sequences = RegisteredSequences();
    return sequences;
}

// Lines of 24 sequences with a space after every fourth and a full stop at the end: the way a
// list of names in a register reads. About 180 bytes a line.
const std::filesystem::path& TextFile() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "glyphwell-check-bench.txt";
        const std::vector<Sequence>& sequences = Sequences();
        std::string text;
        text.reserve(kTextSize + 256);
        std::size_t next = 0;
        while (text.size() < kTextSize) {
            for (int i = 0; i < 24; ++i) {
                next = (next + 7919) % sequences.size(); // a prime stride scatters the lookups
                AppendUtf8(text, sequences[next].base);
                AppendUtf8(text, sequences[next].selector);
                if (i % 4 == 3) {
                    text += ' ';
                }
            }
            text += "\xE3\x80\x82\n"; // 。
        }
        std::ofstream(file, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return file;
    }();
    return path;
}

class CountingSink : public tools::FindingSink {
public:
    void OnFinding(const tools::Finding&) override { ++findings; }
    std::uint64_t findings = 0;
};

void Check(benchmark::State& state) {
    tools::SequenceSet registered;
    for (const Sequence& sequence : Sequences()) {
        registered.Insert(sequence.base, sequence.selector);
    }
    const WideString path = TextFile().u16string();
    std::uint64_t sequences = 0;
    for (auto _ : state) {
        FileContents contents;
        if (contents.Read(path) != FileReadResult::Read) {
            state.SkipWithError("the text cannot be read");
            return;
        }
        CountingSink sink;
        const tools::CheckOutcome outcome =
            tools::CheckText(contents.Bytes(), registered, nullptr, sink);
        sequences = outcome.counts.sequences;
        if (sink.findings != 0 || outcome.decode.fault != tools::DecodeFault::None) {
            state.SkipWithError("the generated text has findings");
            return;
        }
    }
    state.counters["sequences"] = static_cast<double>(sequences);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(TextFile())));
}

// The decoder alone, over the same bytes in memory: what the check adds to it is the lookups.
class CountingVisitor {
public:
    void OnCodePoint(std::uint32_t codePoint, std::uint64_t, std::uint64_t) {
        selectors += IsIvsSelector(codePoint) ? 1u : 0u;
    }
    void OnLineEnd() {}
    std::uint64_t selectors = 0;
};

void DecodeInMemory(benchmark::State& state) {
    FileContents contents;
    if (contents.Read(TextFile().u16string()) != FileReadResult::Read) {
        state.SkipWithError("the text cannot be read");
        return;
    }
    for (auto _ : state) {
        CountingVisitor visitor;
        benchmark::DoNotOptimize(tools::DecodeText(contents.Bytes(), visitor));
        benchmark::DoNotOptimize(visitor.selectors);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(contents.Bytes().size()));
}

void LineCount(benchmark::State& state) {
    const WideString path = TextFile().u16string();
    std::size_t lines = 0;
    for (auto _ : state) {
        FileContents contents;
        if (contents.Read(path) != FileReadResult::Read) {
            state.SkipWithError("the text cannot be read");
            return;
        }
        const std::string_view bytes = contents.Bytes();
        lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(TextFile())));
}

BENCHMARK(Check)->Unit(benchmark::kMillisecond)->Repetitions(11)->Iterations(2);
BENCHMARK(DecodeInMemory)->Unit(benchmark::kMillisecond)->Repetitions(11)->Iterations(2);
BENCHMARK(LineCount)->Unit(benchmark::kMillisecond)->Repetitions(11)->Iterations(2);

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
} // namespace glyphwell::bench

int main(int argc, char** argv) {
    using glyphwell::bench::MedianReporter;
    // Interleaved repetitions, so that a change in the machine's load falls on both sides.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments;
    arguments.push_back(argv[0]);
    arguments.push_back(interleave);
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    std::printf(
        "text: %s, %ju bytes\n", glyphwell::bench::TextFile().string().c_str(),
        static_cast<std::uintmax_t>(std::filesystem::file_size(glyphwell::bench::TextFile())));
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(glyphwell::bench::TextFile(), ignored);
    const double check = reporter.Median("Check");
    const double lineCount = reporter.Median("LineCount");
    std::printf("check: %.1f ms (median)\n", check);
    std::printf("decoding alone, in memory: %.1f ms (median)\n", reporter.Median("DecodeInMemory"));
    std::printf("line count: %.1f ms (median)\n", lineCount);
    std::printf("check / line count: %.2f\n", lineCount > 0 ? check / lineCount : 0.0);
    return 0;
}
