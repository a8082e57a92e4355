/*
 * Turns logged host messages and events into readable text and compares a log with an expected
 * sequence. CheckMessages and CheckEvents both hand their vectors to the Check template, which
 * walks the two lists with one index each and picks the Matches and Describe overloads by entry
 * type. The walk stops at the first failure, and only then is a report built that lists both
 * sequences in full. MessageName and EventName supply the names used in those lines, and Narrow
 * turns the wide detail text into UTF-8. Nothing here keeps state between calls.
 */
#include "devhost/LogSequence.h"

#include "devhost/EventSchedule.h"
#include "devhost/HostProtocol.h"

#include <cstdio>

namespace devhost {
namespace {

struct MessageNameEntry {
    UINT message;
    const char* name;
};

constexpr MessageNameEntry kMessageNames[] = {
    {kMsgGetCaretPos, "GET_CARET_POS"},       {kMsgSetCaretPos, "SET_CARET_POS"},
    {kMsgRunCommand, "RUN_COMMAND"},          {kMsgGetSelStart, "GET_SEL_START"},
    {kMsgGetSelEnd, "GET_SEL_END"},           {kMsgSetSelection, "SET_SELECTION"},
    {kMsgGetVersion, "GET_VERSION"},          {kMsgQueryState, "QUERY_STATE"},
    {kMsgGetSelText, "GET_SEL_TEXT"},         {kMsgGetLineText, "GET_LINE_TEXT"},
    {kMsgGetConfigName, "GET_CONFIG_NAME"},   {kMsgInsertText, "INSERT_TEXT"},
    {kMsgGetFontSlot, "GET_FONT_SLOT"},       {kMsgOpenCustomBar, "OPEN_CUSTOM_BAR"},
    {kMsgCloseCustomBar, "CLOSE_CUSTOM_BAR"}, {kMsgWriteProfile, "WRITE_PROFILE"},
    {kMsgReadProfile, "READ_PROFILE"},        {kMsgGetAccelerators, "GET_ACCELERATORS"},
};

// The digits argument is a minimum width, not a limit: Hex(0x82F, 4) gives "0x082F", while a value
// with more digits is printed whole. Sixteen hex digits, the prefix and the terminator take 19
// characters, so the buffer suffices for widths up to 16.
std::string Hex(unsigned long long value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
    return text;
}

} // namespace

std::string Describe(const LoggedMessage& m) {
    std::string text = MessageName(m.message) + " wParam=" + std::to_string(m.wParam) +
                       " result=" + std::to_string(m.result);
    if (!m.recordValid) {
        text += " INVALID";
    }
    if (!m.detail.empty()) {
        text += " [" + Narrow(m.detail) + "]";
    }
    return text;
}

namespace {

// Prints only the conditions that Matches will test, so a field left unset does not show up in a
// report as if it had been required.
std::string Describe(const ExpectedMessage& m) {
    std::string text = MessageName(m.message);
    if (m.wParam) {
        text += " wParam=" + std::to_string(*m.wParam);
    }
    if (m.recordValid) {
        text += *m.recordValid ? " valid" : " INVALID";
    }
    if (!m.detailPart.empty()) {
        text += " [..." + Narrow(m.detailPart) + "...]";
    }
    if (m.optional) {
        text += " (optional)";
    }
    return text;
}

} // namespace

std::string Describe(const LoggedEvent& e) {
    std::string text = EventName(e.event);
    // Only these two events print a bar number and flags; for others the fields are left out of
    // the text.
    if (e.event == kEventBarClosed || e.event == kEventBarNotice) {
        text += " bar=" + std::to_string(e.barId) + " flags=" + std::to_string(e.noticeFlags);
    }
    return text;
}

namespace {

std::string Describe(const ExpectedEvent& e) {
    std::string text = EventName(e.event);
    if (e.barId) {
        text += " bar=" + std::to_string(*e.barId);
    }
    if (e.optional) {
        text += " (optional)";
    }
    return text;
}

// An unset optional or an empty detailPart accepts whatever was logged. The detail test is a
// case-sensitive substring search, so L"abc" matches a logged L"xabcx".
bool Matches(const LoggedMessage& actual, const ExpectedMessage& expected) {
    return actual.message == expected.message &&
           (!expected.wParam || *expected.wParam == actual.wParam) &&
           (!expected.recordValid || *expected.recordValid == actual.recordValid) &&
           (expected.detailPart.empty() ||
            actual.detail.find(expected.detailPart) != std::wstring::npos);
}

bool Matches(const LoggedEvent& actual, const ExpectedEvent& expected) {
    return actual.event == expected.event && (!expected.barId || *expected.barId == actual.barId);
}

// Walks both sequences as Wine's ok_sequence does: an expected entry that does not match is
// skipped when optional; in Contained mode an actual entry that does not match is passed over.
template <typename Actual, typename Expected>
SequenceCheck Check(const std::vector<Actual>& actual, const std::vector<Expected>& expected,
                    SequenceMode mode) {
    // Both indexes only move forward and nothing is retried. With expected A, B (optional), C and
    // actual A, C, the walk matches A, drops B at actual entry 1, then matches C there.
    size_t a = 0;
    size_t e = 0;
    std::string failure;
    while (e < expected.size() && failure.empty()) {
        if (a < actual.size() && Matches(actual[a], expected[e])) {
            ++a;
            ++e;
        } else if (expected[e].optional) {
            ++e;
        } else if (mode == SequenceMode::Contained && a < actual.size()) {
            // Running out of actual entries ends this skipping: expected A, B against actual A, X,
            // C passes over X and C, then fails with "expected entry 1 (...) after the last
            // entry".
            ++a;
        } else {
            failure = a < actual.size() ? "expected entry " + std::to_string(e) + " (" +
                                              Describe(expected[e]) + ") but got entry " +
                                              std::to_string(a) + " (" + Describe(actual[a]) + ")"
                                        : "expected entry " + std::to_string(e) + " (" +
                                              Describe(expected[e]) + ") after the last entry";
        }
    }
    // The loop ends once the expected list is used up, so surplus actual entries must be looked
    // for separately. Contained mode allows them.
    if (failure.empty() && mode == SequenceMode::Exact && a < actual.size()) {
        failure = "unexpected entry " + std::to_string(a) + " (" + Describe(actual[a]) + ")";
    }
    SequenceCheck check;
    if (failure.empty()) {
        return check;
    }
    check.ok = false;
    check.report = failure + "\n  expected:\n";
    for (size_t i = 0; i < expected.size(); ++i) {
        check.report += "    " + std::to_string(i) + ": " + Describe(expected[i]) + "\n";
    }
    check.report += "  actual:\n";
    for (size_t i = 0; i < actual.size(); ++i) {
        check.report += "    " + std::to_string(i) + ": " + Describe(actual[i]) + "\n";
    }
    return check;
}

} // namespace

SequenceCheck CheckMessages(const std::vector<LoggedMessage>& actual,
                            const std::vector<ExpectedMessage>& expected, SequenceMode mode) {
    return Check(actual, expected, mode);
}

SequenceCheck CheckEvents(const std::vector<LoggedEvent>& actual,
                          const std::vector<ExpectedEvent>& expected, SequenceMode mode) {
    return Check(actual, expected, mode);
}

std::string MessageName(UINT message) {
    for (const MessageNameEntry& entry : kMessageNames) {
        if (entry.message == message) {
            return Hex(message, 4) + " " + entry.name;
        }
    }
    return Hex(message, 4);
}

std::string EventName(UINT event) {
    for (const ScheduledEvent& entry : kEventSchedule) {
        // The whole value is compared with a single table entry, so a combination of bits that has
        // no entry of its own comes out as bare hex.
        if (entry.bit == event) {
            return Hex(event, 1) + " " + entry.name;
        }
    }
    return Hex(event, 1);
}

std::string Narrow(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // The first call only measures. Because the length is passed explicitly, the size holds no
    // terminator and the string ends exactly at the last converted byte.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

} // namespace devhost
