// ivdlookup check as a person runs it: the whole process, from its start to its exit, on a 100 MB
// Japanese document, against wc -l of the same file run the same way. Both read the file from the
// page cache (a first run of each warms it); the two take turns, so that a change in the
// machine's load falls on both. The document is made here: lines of about 70 kana and kanji with
// a registered variation sequence every 40 characters or so, and now and then an unregistered
// sequence and a selector without a base, so that the check has findings to write.
// The last line is "check process / wc -l: R", R the ratio of the median times.
#include "database/IvdSequenceTable.h"
#include "portable/Utf8.h"
#include "variants/IvsSelector.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace glyphwell::bench {
namespace {

constexpr std::size_t kDocumentSize = 100u << 20;
constexpr int kRounds = 11;

const std::filesystem::path kSequenceFile =
    std::filesystem::path(GLYPHWELL_SHARED_DIR) / "data" / "IVD_Sequences.txt";

struct Sequence {
    std::uint32_t base;
    std::uint32_t selector;
};

struct Document {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    std::size_t selectors = 0;
};

std::vector<Sequence> RegisteredSequences() {
    std::vector<Sequence> sequences;
    IvdSequenceTable table;
    const ExclusiveLockGuard guard(table.Lock());
    table.Load(kSequenceFile.u16string());
    for (const IvdSequenceRecord& record : table.AllRecords()) {
        if (IsIvsSelector(record.key.selector)) {
            sequences.push_back({record.key.base, record.key.selector});
        }
    }
    return sequences;
}

Document WriteDocument(const std::filesystem::path& file, const std::vector<Sequence>& sequences) {
    std::mt19937 random(20); // the same document every run
    const auto below = [&](std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
    };
    Document document;
    std::string text;
    text.reserve(kDocumentSize + 1024);
    while (text.size() < kDocumentSize) {
        const std::uint32_t characters = 50 + below(46);
        for (std::uint32_t i = 0; i < characters; ++i) {
            const std::uint32_t pick = below(1000);
            if (pick < 24) {
                const Sequence& sequence =
                    sequences[below(static_cast<std::uint32_t>(sequences.size()))];
                AppendUtf8(text, sequence.base);
                AppendUtf8(text, sequence.selector);
                ++document.selectors;
            } else if (pick < 450) {
                AppendUtf8(text, 0x4E00 + below(0x5000)); // kanji
            } else if (pick < 950) {
                AppendUtf8(text, 0x3041 + below(0x53)); // hiragana
            } else {
                AppendUtf8(text, pick < 975 ? 0x3001u : 0x3002u); // 、 。
            }
        }
        if (document.lines % 5000 == 4999) {
            AppendUtf8(text, 0x3042); // あ with a selector: not registered
            AppendUtf8(text, kFirstIvsSelector);
            AppendUtf8(text, kFirstIvsSelector + 1); // a second selector: no base
            document.selectors += 2;
        }
        text += '\n';
        ++document.lines;
    }
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    document.bytes = text.size();
    return document;
}

// Runs the program with its output to /dev/null; the seconds from the start to the exit, or a
// negative value when it could not run or ended by a signal. status gets the exit status.
double RunSeconds(const std::vector<std::string>& arguments, int& status) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int wait = 0;
    if (waitpid(child, &wait, 0) != child || !WIFEXITED(wait)) {
        return -1;
    }
    const auto stop = std::chrono::steady_clock::now();
    status = WEXITSTATUS(wait);
    return std::chrono::duration<double>(stop - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace
} // namespace glyphwell::bench

// An argument names another ivdlookup to time, an earlier build for instance.
int main(int argc, char** argv) {
    using namespace glyphwell::bench;
    if (!std::filesystem::exists(kSequenceFile)) {
        std::printf("skipped: no sequence file at %s\n", kSequenceFile.c_str());
        return 0;
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "glyphwell-check-process-bench.txt";
    const Document document = WriteDocument(file, RegisteredSequences());
    std::printf("document: %zu bytes, %zu selectors in %zu lines\n", document.bytes,
                document.selectors, document.lines);
    const std::string program = argc > 1 ? argv[1] : GLYPHWELL_IVDLOOKUP;
    const std::vector<std::string> check = {program, "check", "--sequences", kSequenceFile.string(),
                                            file.string()};
    const std::vector<std::string> lineCount = {"/usr/bin/wc", "-l", file.string()};
    int checkStatus = 0;
    int countStatus = 0;
    // Warms the page cache and the programs.
    (void)RunSeconds(check, checkStatus);
    (void)RunSeconds(lineCount, countStatus);
    std::vector<double> checks;
    std::vector<double> counts;
    for (int round = 0; round < kRounds; ++round) {
        const double checked = RunSeconds(check, checkStatus);
        const double counted = RunSeconds(lineCount, countStatus);
        if (checked < 0 || counted < 0 || checkStatus != 1 || countStatus != 0) {
            std::printf("a process failed (check exit %d, wc exit %d)\n", checkStatus, countStatus);
            std::filesystem::remove(file);
            return 1;
        }
        checks.push_back(checked);
        counts.push_back(counted);
    }
    std::filesystem::remove(file);
    const double checkMedian = Median(checks);
    const double countMedian = Median(counts);
    std::printf("ivdlookup check, whole process: %.1f ms (median of %d)\n", checkMedian * 1e3,
                kRounds);
    std::printf("wc -l, whole process: %.1f ms (median of %d)\n", countMedian * 1e3, kRounds);
    std::printf("check process / wc -l: %.2f\n", checkMedian / countMedian);
    return 0;
}
