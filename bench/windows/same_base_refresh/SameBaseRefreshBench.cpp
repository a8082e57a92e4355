// An unforced refresh that finds the base the list already shows (a caret move along 邉 U+9089)
// against a forced one of the same base. The ratio is the refresh's own: the development host's
// caret move, which a real caret move brings with it, is timed beside it and not counted (it
// costs the host the same whatever the plug-in does, and is now most of the unforced figure).
// Then the refresh step by step: every message it sends, from a recording, each with what it
// costs sent alone (the recording's own cost per message, a server call of Wine's subclassing,
// is many times a message's), and the rest, the plug-in's own work (which can come out below zero
// when it is smaller than the spread of the messages' figures).
#include "bench/windows/support/MessageTimeline.h"
#include "bench/windows/support/VariantBench.h"
#include "host/HostMessages.h"

#include <commctrl.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

using namespace glyphwell;
using glyphwell::bench::MessageTimeline;
using glyphwell::bench::TimedMessage;

namespace {

// One kind of message a refresh sends, and the same message sent again, with arguments that
// change nothing (null when it cannot be).
struct MessageKind {
    std::function<bool(const TimedMessage&)> matches;
    std::function<void()> sendAlone;
};

// The kinds in the order of a refresh, each by its name.
std::vector<std::pair<std::string, MessageKind>> KindsOf(const variants::BarFields& bar) {
    const HWND main = bar.hwndMain;
    const HWND list = bar.hwndList;
    const auto to = [](HWND window, UINT message) {
        return [=](const TimedMessage& m) { return m.window == window && m.message == message; };
    };
    const auto lineText = [main](bool fill) {
        return [=](const TimedMessage& m) {
            return m.window == main && m.message == HOSTMSG_GET_LINE_TEXT &&
                   (m.lParam != 0) == fill;
        };
    };
    const auto askLine = [main](bool fill) {
        return [=] {
            std::array<wchar_t, 16> text{};
            LineTextRequest request;
            request.bufferLength = fill ? text.size() : 0;
            SendMessageW(main, HOSTMSG_GET_LINE_TEXT, reinterpret_cast<WPARAM>(&request),
                         fill ? reinterpret_cast<LPARAM>(text.data()) : 0);
        };
    };
    // The focused item is the checked one after a refresh.
    const auto focused = [list] {
        return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    };
    return {
        {"host HOSTMSG_QUERY_STATE",
         {to(main, HOSTMSG_QUERY_STATE),
          [main] { SendMessageW(main, HOSTMSG_QUERY_STATE, 0, 0); }}},
        {"host HOSTMSG_GET_CARET_POS",
         {to(main, HOSTMSG_GET_CARET_POS),
          [main] {
              EditorPosition caret;
              SendMessageW(main, HOSTMSG_GET_CARET_POS, 2, reinterpret_cast<LPARAM>(&caret));
          }}},
        {"host HOSTMSG_GET_LINE_TEXT, the length", {lineText(false), askLine(false)}},
        {"host HOSTMSG_GET_LINE_TEXT, the text", {lineText(true), askLine(true)}},
        {"host, other messages", {[main](const TimedMessage& m) { return m.window == main; }, {}}},
        {"list LVM_GETITEMCOUNT",
         {to(list, LVM_GETITEMCOUNT), [list] { SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }}},
        {"list LVM_GETITEMW",
         {to(list, LVM_GETITEMW),
          [list] {
              LVITEMW item{};
              item.mask = LVIF_PARAM | LVIF_STATE;
              item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
              SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
          }}},
        {"list LVM_SETITEMSTATE, no change",
         {to(list, LVM_SETITEMSTATE),
          [=] {
              // An item that is not selected, left so.
              LVITEMW item{};
              item.stateMask = LVIS_SELECTED;
              SendMessageW(list, LVM_SETITEMSTATE, focused() == 0 ? 1 : 0,
                           reinterpret_cast<LPARAM>(&item));
          }}},
        {"list LVM_SETSELECTIONMARK",
         {to(list, LVM_SETSELECTIONMARK),
          [=] { SendMessageW(list, LVM_SETSELECTIONMARK, 0, focused()); }}},
        {"list LVM_ENSUREVISIBLE",
         {to(list, LVM_ENSUREVISIBLE),
          [=] { SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused()), TRUE); }}},
        {"list, other messages", {[list](const TimedMessage& m) { return m.window == list; }, {}}},
        {"dialog (the list's notifications)",
         {[dialog = bar.hwndDialog](const TimedMessage& m) { return m.window == dialog; }, {}}},
    };
}

// A same-base refresh with the caret left where it is, step by step: the messages it sends to
// the host, the list and the dialog (recorded; those sent while another is handled are its part),
// each kind with its count and its cost sent alone, then the rest of the refresh's time.
void PrintSteps(const variants::BarFields& bar, double refreshMs) {
    constexpr int kRuns = 20;
    const auto kinds = KindsOf(bar);
    std::vector<int> counts(kinds.size());
    {
        MessageTimeline timeline({bar.hwndMain, bar.hwndDialog, bar.hwndList}, {});
        for (int run = 0; run < kRuns; ++run) {
            variants::RefreshVariantList(bar, false);
        }
        timeline.Stop();
        double outerEnd = -1;
        for (const TimedMessage& m : timeline.Messages()) {
            if (m.sent < outerEnd) {
                continue;
            }
            outerEnd = m.returned < 0 ? m.sent : m.returned;
            for (size_t k = 0; k < kinds.size(); ++k) {
                if (kinds[k].second.matches(m)) {
                    ++counts[k];
                    break;
                }
            }
        }
    }
    std::printf("the same-base refresh step by step (%.4f ms): each message it sends, its cost "
                "sent alone\n",
                refreshMs);
    double inMessages = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const int count = counts[k] / kRuns;
        if (count == 0) {
            continue;
        }
        const auto& [name, kind] = kinds[k];
        if (!kind.sendAlone) {
            std::printf("  %-40s %3d sent\n", name.c_str(), count);
            continue;
        }
        // Sent in batches, so that the clock's own reading is not counted in a message's time.
        constexpr int kBatch = 50;
        const double each = bench::SecondsPerRun(
                                [&] {
                                    for (int i = 0; i < kBatch; ++i) {
                                        kind.sendAlone();
                                    }
                                },
                                0.2) *
                            1e3 / kBatch;
        inMessages += count * each;
        std::printf("  %-40s %3d sent  %.4f ms each  %.4f ms\n", name.c_str(), count, each,
                    count * each);
    }
    // Below zero when the plug-in's own work is smaller than the spread of the figures above.
    std::printf("  the rest, the plug-in's own work %32.4f ms\n", refreshMs - inMessages);
}

} // namespace

int main() {
    bench::VariantBench fixture;
    if (!fixture.Start()) {
        return 0;
    }
    bench::VariantBench::UseSettings(L"HanaMinA", 32);
    fixture.SetDocument(L"\u9089\u9089");
    const variants::BarFields bar = fixture.Bar();
    variants::PrepareFontCoverage(bar);
    variants::RefreshVariantList(bar, true);
    const double forced = bench::SecondsPerRun([&] {
        variants::PrepareFontCoverage(bar);
        variants::RefreshVariantList(bar, true);
    });
    int column = 0;
    const double sameBase = bench::SecondsPerRun([&] {
        column ^= 1;
        fixture.Host().SetCaret(fixture.Main(), 0, column);
        variants::RefreshVariantList(bar, false);
    });
    const double caretAlone = bench::SecondsPerRun([&] {
        column ^= 1;
        fixture.Host().SetCaret(fixture.Main(), 0, column);
    });
    // The same refresh with the caret left where it is: it reads the caret, the target and the
    // settings and compares what the list was built from just as after a move.
    const double refreshAlone =
        bench::SecondsPerRun([&] { variants::RefreshVariantList(bar, false); });
    std::printf(
        "forced refresh %.3f ms, same-base unforced refresh %.3f ms (caret move included)\n",
        forced * 1e3, sameBase * 1e3);
    std::printf("  of which the caret move alone %.3f ms\n", caretAlone * 1e3);
    std::printf("same-base unforced refresh without the caret move %.3f ms\n", refreshAlone * 1e3);
    PrintSteps(bar, refreshAlone * 1e3);
    std::printf("same-base refresh with the caret move / forced: %.3f\n", sameBase / forced);
    std::printf("same-base refresh / forced: %.3f\n", refreshAlone / forced);
    return 0;
}
