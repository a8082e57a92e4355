// The messages that some windows of one thread receive while a piece of work runs, each with the
// time its handling began and ended: a breakdown of work that is reachable only through a DLL's
// export, taken from outside with no change to the code it watches. The windows are subclassed, so
// that the other windows' messages cost nothing extra: the watched ones given, and those of the
// watched classes that the thread creates while it records (seen by a CBT hook, which the system
// calls only for a window's creation, activation and the like, not for every message).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace glyphwell::bench {

// One message's handling: when it arrived, when its window procedure returned (both in ms from the
// start of the recording), and at which window. Nested messages lie inside their sender's span.
struct TimedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    double sent = 0;
    double returned = -1; // -1: the recording ended before it returned
};

// Records from construction until Stop or destruction. One recording per thread at a time.
class MessageTimeline {
public:
    // windows: watched from the start; classes: window classes watched as they are created.
    MessageTimeline(std::vector<HWND> windows, std::vector<std::wstring> classes);
    ~MessageTimeline();
    MessageTimeline(const MessageTimeline&) = delete;
    MessageTimeline& operator=(const MessageTimeline&) = delete;

    // Milliseconds since construction.
    [[nodiscard]] double Now() const noexcept;
    // Ends the recording (the subclasses of windows still alive are removed); the time it ended.
    double Stop() noexcept;
    [[nodiscard]] const std::vector<TimedMessage>& Messages() const noexcept { return m_messages; }

    // The first message from index from on for which match holds; Messages().size() when none.
    template <class Match>
    [[nodiscard]] std::size_t Find(std::size_t from, Match&& match) const {
        for (std::size_t i = from; i < m_messages.size(); ++i) {
            if (match(m_messages[i])) {
                return i;
            }
        }
        return m_messages.size();
    }

private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR self);
    void Subclass(HWND window);

    LARGE_INTEGER m_start{};
    double m_tickMs = 0;
    double m_stopped = -1;
    HHOOK m_cbt = nullptr;
    std::vector<std::wstring> m_classes;
    std::vector<HWND> m_watched;
    std::vector<TimedMessage> m_messages;
};

} // namespace glyphwell::bench
