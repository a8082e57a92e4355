/*
 * Forwards the four lock operations to the SRWLOCK calls, using the object's single pointer member
 * as the lock itself.
 */
#include "ReaderWriterLock.h"

#include <windows.h>

namespace glyphwell {

// AsSrw reinterprets the member in place; with a larger SRWLOCK the calls would write past it.
static_assert(sizeof(void*) == sizeof(SRWLOCK), "the lock's storage is one SRWLOCK");

namespace {
PSRWLOCK AsSrw(void** storage) noexcept {
    return reinterpret_cast<PSRWLOCK>(storage);
}
} // namespace

void ReaderWriterLock::LockShared() noexcept {
    AcquireSRWLockShared(AsSrw(&m_srw));
}
void ReaderWriterLock::UnlockShared() noexcept {
    ReleaseSRWLockShared(AsSrw(&m_srw));
}
void ReaderWriterLock::LockExclusive() noexcept {
    AcquireSRWLockExclusive(AsSrw(&m_srw));
}
void ReaderWriterLock::UnlockExclusive() noexcept {
    ReleaseSRWLockExclusive(AsSrw(&m_srw));
}

} // namespace glyphwell
