// Comparing what crossed between host and plug-in with an expected sequence, in the manner of
// Wine's message sequence tests: each expected entry may be optional, and a mismatch reports both
// sequences side by side.
#pragma once

#include "devhost/HostTestApi.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devhost {

struct ExpectedMessage {
    ExpectedMessage(UINT message_, std::optional<WPARAM> wParam_ = {},
                    std::wstring detailPart_ = {}, bool optional_ = false,
                    std::optional<bool> recordValid_ = {})
        : message(message_), wParam(wParam_), detailPart(std::move(detailPart_)),
          optional(optional_), recordValid(recordValid_) {}
    UINT message;
    std::optional<WPARAM> wParam; // unset: any
    std::wstring detailPart;      // the logged detail must contain it; empty: any
    bool optional;
    std::optional<bool> recordValid; // unset: any
};

struct ExpectedEvent {
    ExpectedEvent(UINT event_, bool optional_ = false, std::optional<UINT> barId_ = {})
        : event(event_), optional(optional_), barId(barId_) {}
    UINT event;
    bool optional;
    std::optional<UINT> barId; // bar notices only; unset: any
};

enum class SequenceMode {
    Exact,     // nothing but the expected entries, in order
    Contained, // the expected entries in order, other entries allowed between and around them
};

struct SequenceCheck {
    bool ok = true;
    std::string report; // both sequences, the first mismatch marked; empty when ok
};

[[nodiscard]] SequenceCheck CheckMessages(const std::vector<LoggedMessage>& actual,
                                          const std::vector<ExpectedMessage>& expected,
                                          SequenceMode mode = SequenceMode::Exact);
[[nodiscard]] SequenceCheck CheckEvents(const std::vector<LoggedEvent>& actual,
                                        const std::vector<ExpectedEvent>& expected,
                                        SequenceMode mode = SequenceMode::Exact);

// Host messages and events as readable text, e.g. "0x082F GET_LINE_TEXT".
std::string MessageName(UINT message);
std::string EventName(UINT event);
std::string Narrow(const std::wstring& text);
std::string Describe(const LoggedMessage& message);
std::string Describe(const LoggedEvent& event);

} // namespace devhost
