// A file checked as it is read, a buffer at a time: whatever the buffer's size and however the
// reads cut the bytes, the findings, counts and outcome are those of the check over the whole
// text, and the bytes a fault's message looks at are the file's own. A file shortened or grown
// while it is read is checked as far as the reads found it.
#include "portable/FileReader.h"
#include "tests/native/database/TempFolder.h"
#include "tests/native/tools/ReferenceChecker.h"
#include "tools/ivdlookup/SequenceChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace glyphwell::test {
namespace {

using namespace std::string_literals;

struct Sets {
    tools::SequenceSet registered;
    tools::SequenceSet covered;
    Sets() {
        registered.Insert(0x845B, 0xE0100);
        registered.Insert(0x20B9F, 0xE0100);
        covered.Insert(0x845B, 0xE0100);
    }
};

// Bytes handed out in reads of the sizes given in turn (the last one repeated).
class PieceSource : public tools::ByteSource {
public:
    PieceSource(std::string_view bytes, std::vector<std::size_t> sizes)
        : m_bytes(bytes), m_sizes(std::move(sizes)) {}
    std::size_t Read(unsigned char* into, std::size_t room) override {
        const std::size_t wanted = m_sizes[std::min(m_reads++, m_sizes.size() - 1)];
        const std::size_t count = std::min({room, wanted, m_bytes.size() - m_at});
        std::memcpy(into, m_bytes.data() + m_at, count);
        m_at += count;
        return count;
    }

private:
    std::string_view m_bytes;
    std::vector<std::size_t> m_sizes;
    std::size_t m_at = 0;
    std::size_t m_reads = 0;
};

bool SameFindings(const std::vector<tools::Finding>& a, const std::vector<tools::Finding>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const tools::Finding& x, const tools::Finding& y) {
                          return std::tie(x.kind, x.line, x.column, x.base, x.selector) ==
                                 std::tie(y.kind, y.line, y.column, y.base, y.selector);
                      });
}

// An empty string when the file checked from its bytes agrees with CheckText over them; what
// differs otherwise.
std::string Disagreement(const tools::CheckedFile& got, const std::vector<tools::Finding>& found,
                         std::string_view bytes, const tools::SequenceSet& registered,
                         const tools::SequenceSet* covered) {
    FindingList want;
    const tools::CheckOutcome whole = tools::CheckText(bytes, registered, covered, want);
    const tools::CheckOutcome& outcome = got.outcome;
    if (!SameFindings(found, want.findings)) {
        return "findings";
    }
    if (std::tie(outcome.counts.sequences, outcome.counts.unregistered, outcome.counts.orphans,
                 outcome.counts.notInFont) !=
        std::tie(whole.counts.sequences, whole.counts.unregistered, whole.counts.orphans,
                 whole.counts.notInFont)) {
        return "counts";
    }
    if (outcome.start.encoding != whole.start.encoding ||
        outcome.start.markSize != whole.start.markSize) {
        return "start";
    }
    if (std::tie(outcome.decode.fault, outcome.decode.line, outcome.decode.column,
                 outcome.decode.offset) !=
        std::tie(whole.decode.fault, whole.decode.line, whole.decode.column, whole.decode.offset)) {
        return "outcome: fault " + std::to_string(static_cast<int>(outcome.decode.fault)) + " at " +
               std::to_string(outcome.decode.offset) + ", want " +
               std::to_string(static_cast<int>(whole.decode.fault)) + " at " +
               std::to_string(whole.decode.offset);
    }
    if (outcome.decode.fault != tools::DecodeFault::None) {
        if (got.restOffset > outcome.decode.offset || got.rest != bytes.substr(got.restOffset)) {
            return "rest";
        }
        const std::string_view before = bytes.substr(0, got.restOffset);
        const bool ascii = outcome.start.markSize == 0 &&
                           std::all_of(before.begin(), before.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (outcome.start.encoding == tools::TextEncoding::Utf8 && got.asciiBeforeRest != ascii) {
            return "ASCII before the rest";
        }
    }
    return {};
}

std::string CheckInPieces(std::string_view bytes, std::size_t bufferSize,
                          std::vector<std::size_t> reads, const Sets& sets) {
    PieceSource source(bytes, std::move(reads));
    tools::StreamChecker checker(bufferSize);
    FindingList found;
    const tools::CheckedFile got = checker.Check(source, sets.registered, &sets.covered, found);
    return Disagreement(got, found.findings, bytes, sets.registered, &sets.covered);
}

const std::vector<std::string>& Units() {
    static const std::vector<std::string> units = {
        "a"s, "\n"s, "\r"s, "\xC3\xA9"s, "\xE8\x91\x9B"s, "\xF0\xA0\xAE\x9F"s, "\xF3\xA0\x84\x80"s,
        "\xF3\xA0\x84\x81"s, "\xF3\xB0\x80\x80"s, "\xCC\x81"s,
        // broken from here on
        "\xFF"s, "\x80"s, "\xF3\xA0\x84"s, "\0"s, "\xE8\x91"s};
    return units;
}
constexpr std::size_t kWellFormedUnits = 10;

// Random texts over buffers of a few blocks and reads of every size: buffer ends fall inside
// characters, between a base and its selector, before a fault and inside it.
TEST(StreamChecker, AgreesWithTheWholeTextCheckHoweverTheReadsCutIt) {
    const Sets sets;
    std::uint32_t state = 2026;
    const auto next = [&](std::size_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        std::string bytes = round % 5 == 0   ? "\xEF\xBB\xBF"s
                            : round % 7 == 0 ? "\xFF\xFE"s // UTF-16, read whole
                                             : ""s;
        const std::size_t size = next(round % 10 == 0 ? 20000 : 1200);
        const bool asciiFirst = round % 3 == 0;
        while (bytes.size() < size) {
            bytes +=
                asciiFirst && bytes.size() < size / 2 ? "ab\n"s : Units()[next(kWellFormedUnits)];
        }
        if (round % 4 == 1) {
            bytes += Units()[kWellFormedUnits + next(Units().size() - kWellFormedUnits)];
            for (int i = 0; i < 40; ++i) {
                bytes += Units()[next(kWellFormedUnits)];
            }
        }
        const std::size_t bufferSize = 64 + next(400);
        const std::vector<std::size_t> reads = {1 + next(70), 1 + next(5), 1 + next(bufferSize)};
        EXPECT_EQ(CheckInPieces(bytes, bufferSize, reads, sets), "")
            << "round " << round << ", " << bytes.size() << " bytes, buffer " << bufferSize;
    }
}

// Every pair of units at every place of a small buffer's end, read a byte at a time and whole.
TEST(StreamChecker, AgreesWithTheWholeTextCheckAtEveryBufferEnd) {
    const Sets sets;
    for (const std::string& first : Units()) {
        for (const std::string& second : Units()) {
            for (std::size_t lead = 40; lead < 72; ++lead) {
                std::string bytes(lead, 'x');
                bytes += "\xE8\x91\x9B" + first + second + "\xF3\xA0\x84\x80" + "\xE8\x91\x9B" +
                         "\xF3\xA0\x84\x81" + std::string(70, 'y');
                EXPECT_EQ(CheckInPieces(bytes, 64, {1}, sets), "") << testing::PrintToString(bytes);
                EXPECT_EQ(CheckInPieces(bytes, 64, {1000}, sets), "")
                    << testing::PrintToString(bytes);
            }
        }
    }
}

// A real file read through FileReader; between the first read and the next one, something is
// done to the file.
class ChangingFile : public tools::ByteSource {
public:
    ChangingFile(FileReader& reader, std::function<void()> change)
        : m_reader(reader), m_change(std::move(change)) {}
    std::size_t Read(unsigned char* into, std::size_t room) override {
        if (m_reads++ == 1) {
            m_change();
        }
        const std::size_t got = m_reader.Read(into, room);
        delivered.append(reinterpret_cast<const char*>(into), got);
        return got;
    }
    std::string delivered;

private:
    FileReader& m_reader;
    std::function<void()> m_change;
    int m_reads = 0;
};

TEST(StreamChecker, AFileShortenedOrGrownWhileItIsReadIsCheckedAsFarAsTheReadsFoundIt) {
    const Sets sets;
    std::string text;
    while (text.size() < 300 * 1024) {
        text += "\xE8\x91\x9B\xF3\xA0\x84\x80\xE3\x81\x82\xF3\xA0\x84\x80 line\n"; // one finding
    }
    constexpr std::size_t kBuffer = 64 * 1024;
    struct Case {
        const char* what;
        std::uintmax_t resizeTo; // 0: grown instead
    };
    const Case cases[] = {
        {"shortened to nothing", 1},
        {"shortened inside the first buffer", kBuffer / 2},
        {"shortened inside a later buffer, in a character", 100 * 1024 + 1},
        {"grown", 0},
    };
    for (const Case& c : cases) {
        const TempFolder folder;
        const std::filesystem::path path = folder.Write("text.txt", text);
        const std::string appended = "\xE3\x81\x82\xF3\xA0\x84\x81 more\n";
        FileReader reader;
        ASSERT_EQ(reader.OpenBytePath(path.string()), FileReadResult::Read);
        ChangingFile source(reader, [&] {
            if (c.resizeTo != 0) {
                std::filesystem::resize_file(path, c.resizeTo);
            } else {
                std::ofstream(path, std::ios::binary | std::ios::app) << appended;
            }
        });
        tools::StreamChecker checker(kBuffer);
        FindingList found;
        const tools::CheckedFile got = checker.Check(source, sets.registered, &sets.covered, found);
        EXPECT_EQ(
            Disagreement(got, found.findings, source.delivered, sets.registered, &sets.covered), "")
            << c.what;
        const std::size_t want = c.resizeTo == 0 ? text.size() + appended.size()
                                                 : std::max<std::size_t>(kBuffer, c.resizeTo);
        EXPECT_EQ(source.delivered.size(), want) << c.what;
        EXPECT_EQ(source.delivered, (text + appended).substr(0, want)) << c.what;
    }
}

} // namespace
} // namespace glyphwell::test
