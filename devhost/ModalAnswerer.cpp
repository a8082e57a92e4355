// Answers message boxes and modal dialogs of this process from a thread of its own.
#include "devhost/HostTestApi.h"

#include "devhost/Handles.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace devhost {
namespace {

// A control id that GetDlgItem looks up in a dialog; one without such a control yields an empty
// text, so it matches only rules whose textPart is empty.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0440;
// Serves twice: as the pause between two scans and as the settling time before a dialog is read. A
// lone new dialog is thus read roughly 25 to 50 ms after it becomes visible, and further dialogs
// found in the same scan add 25 ms each.
constexpr DWORD kPollMs = 25;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The MB_ICON style whose system icon the dialog shows, or 0 without an icon or with an unknown
// one. LoadIconW hands out shared handles for system icons, so equal handles mean the same icon.
UINT IconOf(HWND dialog) {
    HWND icon = GetDlgItem(dialog, kMessageBoxIconId);
    if (icon == nullptr) {
        return 0;
    }
    const auto handle = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    if (handle == nullptr) {
        return 0;
    }
    const std::pair<LPCWSTR, UINT> icons[] = {{IDI_HAND, MB_ICONERROR},
                                              {IDI_EXCLAMATION, MB_ICONWARNING},
                                              {IDI_QUESTION, MB_ICONQUESTION},
                                              {IDI_ASTERISK, MB_ICONINFORMATION}};
    for (const auto& [resource, style] : icons) {
        if (LoadIconW(nullptr, resource) == handle) {
            return style;
        }
    }
    return 0;
}

// A match needs the caption to be equal and textPart to occur in the text, an empty textPart
// fitting every text. A set action takes the place of pressing buttonId.
struct Rule {
    std::wstring caption;
    std::wstring textPart;
    int buttonId = 0;
    std::function<void(HWND)> action;
};

// Top-level windows of other processes are enumerated too, hence the process check; L"#32770" is
// the system's window class for dialogs and message boxes.
BOOL CALLBACK CollectDialogs(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<std::vector<HWND>*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        ClassOf(window) == L"#32770") {
        found->push_back(window);
    }
    return TRUE;
}

// Posted instead of sent, so the answering thread does not wait while the dialog's own thread
// handles the command.
void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

} // namespace

// One thread runs the loop while callers add rules and read results; mutex guards rules, seen and
// handled between them. No lock is held while a dialog is read or answered, so a slow dialog does
// not block callers.
struct ModalAnswerer::Impl {
    mutable std::mutex mutex;
    mutable std::condition_variable seenChanged;
    std::vector<Rule> rules;
    std::vector<SeenModal> seen;
    // Dialogs already examined, each answered once. A rule added after its dialog entered this set
    // has no effect on that dialog.
    std::set<HWND> handled;
    std::atomic<bool> stop{false};
    std::thread thread;

    void Run() {
        while (!stop.load()) {
            std::vector<HWND> dialogs;
            EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
            for (HWND dialog : dialogs) {
                Examine(dialog);
            }
            std::unique_lock lock(mutex);
            // The wait ends early only for stop. A notification meant for WaitForSeen wakes it as
            // well, but the predicate sends it back to waiting. The lock is held again afterwards,
            // as the erase below needs.
            seenChanged.wait_for(lock, std::chrono::milliseconds(kPollMs),
                                 [this] { return stop.load(); });
            // Forget windows that are gone, so a reused handle counts as a new modal.
            std::erase_if(handled, [](HWND window) { return !IsWindow(window); });
        }
    }

    void Examine(HWND dialog) {
        {
            // Checking here and inserting further down under a second lock is enough, because only
            // this thread touches the set.
            std::lock_guard lock(mutex);
            if (handled.count(dialog) != 0) {
                return;
            }
        }
        // Give the dialog's initialisation a moment to fill its controls.
        Sleep(kPollMs);
        SeenModal modal;
        modal.caption = WindowText(dialog);
        if (HWND text = GetDlgItem(dialog, kMessageBoxTextId)) {
            modal.text = WindowText(text);
        }
        modal.icon = IconOf(dialog);
        std::vector<std::pair<int, std::wstring>> buttons;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
                buttons.emplace_back(GetDlgCtrlID(child), WindowText(child));
                modal.buttons.push_back(WindowText(child));
            }
        }
        Rule matched;
        {
            std::lock_guard lock(mutex);
            handled.insert(dialog);
            // The first fitting rule in the order of adding wins, so a narrow rule has to be added
            // before a broad one with the same caption. The rule is copied, since the vector may
            // grow once the lock is released.
            for (const Rule& rule : rules) {
                if (rule.caption == modal.caption &&
                    (rule.textPart.empty() ||
                     modal.text.find(rule.textPart) != std::wstring::npos)) {
                    matched = rule;
                    modal.answered = true;
                    break;
                }
            }
        }
        // Recorded before it is answered: whoever waits for the modal to end must find it here
        // when it has.
        {
            std::lock_guard lock(mutex);
            seen.push_back(modal);
            seenChanged.notify_all();
        }
        if (modal.answered && matched.action) {
            // Runs on the answering thread without the mutex, so the action may add rules or read
            // Seen. Until it returns no other dialog is examined, including one that the action
            // itself opens.
            matched.action(dialog);
        } else if (modal.answered) {
            Press(dialog, matched.buttonId);
        } else {
            // Nobody expected this one: close it the gentlest way it allows.
            const auto has = [&buttons](int id) {
                return std::any_of(buttons.begin(), buttons.end(),
                                   [id](const auto& b) { return b.first == id; });
            };
            // Cancel is preferred, then No, then a sole button whatever its id. A box with Yes and
            // No gets IDNO; a dialog whose single button has id 1 gets 1.
            const int id = has(IDCANCEL)         ? IDCANCEL
                           : has(IDNO)           ? IDNO
                           : buttons.size() == 1 ? buttons.front().first
                                                 : IDCANCEL;
            Press(dialog, id);
        }
    }
};

ModalAnswerer::ModalAnswerer() : m_impl(std::make_unique<Impl>()) {
    // Impl is complete before the thread starts, and the lambda holds only its raw pointer, which
    // stays valid because the destructor joins before m_impl is released.
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

ModalAnswerer::~ModalAnswerer() {
    // The flag is set before the notification so that the woken predicate sees it. The join lasts
    // until a running Examine, with any action in it, has returned.
    m_impl->stop = true;
    m_impl->seenChanged.notify_all();
    m_impl->thread.join();
}

void ModalAnswerer::Answer(const std::wstring& caption, const std::wstring& textPart,
                           int buttonId) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->rules.push_back(Rule{caption, textPart, buttonId, {}});
}

void ModalAnswerer::Handle(const std::wstring& caption, std::function<void(HWND dialog)> action) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->rules.push_back(Rule{caption, L"", 0, std::move(action)});
}

std::vector<SeenModal> ModalAnswerer::Seen() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen;
}

// Also restarts the count that WaitForSeen compares with; handled is kept, so a dialog still open
// is not recorded again.
void ModalAnswerer::ClearSeen() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->seen.clear();
    m_impl->seen.shrink_to_fit();
}

// Counts the modals recorded since the last ClearSeen, not since this call, and returns at once if
// there are enough already. False means the timeout passed first.
bool ModalAnswerer::WaitForSeen(size_t count, DWORD timeoutMs) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->seenChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [this, count] { return m_impl->seen.size() >= count; });
}

} // namespace devhost
