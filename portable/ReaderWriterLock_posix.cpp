/*
 * Maps the lock's four operations onto std::shared_mutex, so each unlock must match the mode that
 * was acquired.
 */
#include "ReaderWriterLock.h"

namespace glyphwell {

void ReaderWriterLock::LockShared() noexcept {
    m_mutex.lock_shared();
}
void ReaderWriterLock::UnlockShared() noexcept {
    m_mutex.unlock_shared();
}
void ReaderWriterLock::LockExclusive() noexcept {
    m_mutex.lock();
}
void ReaderWriterLock::UnlockExclusive() noexcept {
    m_mutex.unlock();
}

} // namespace glyphwell
