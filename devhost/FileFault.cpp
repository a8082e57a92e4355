// Sequence files that misbehave between two loads.
#include "devhost/HostTestApi.h"

namespace devhost {

// Vanish renames the file; the other branch holds it open with share mode 0, so further opens fail
// until the destructor closes the handle.
FileFault::FileFault(const std::wstring& path, Kind kind) : m_path(path) {
    if (kind == Kind::Vanish) {
        m_aside = path + L".vanished";
        m_active = MoveFileExW(path.c_str(), m_aside.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        return;
    }
    m_lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    m_active = m_lock != INVALID_HANDLE_VALUE;
}

FileFault::~FileFault() {
    if (m_lock != INVALID_HANDLE_VALUE) {
        CloseHandle(m_lock);
    }
    // Moves the file back only if the rename succeeded, replacing whatever has taken its path
    // since.
    if (m_active && !m_aside.empty()) {
        MoveFileExW(m_aside.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

} // namespace devhost
