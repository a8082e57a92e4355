// A reader/writer lock with the rules of a Windows slim reader/writer lock: shared or exclusive,
// never re-entered by a thread that holds it in either mode. On Windows it is an SRWLOCK; natively
// a std::shared_mutex.
#pragma once

#if !defined(_WIN32)
#include <shared_mutex>
#endif

namespace glyphwell {

class ReaderWriterLock {
public:
    ReaderWriterLock() = default;
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    void LockShared() noexcept;
    void UnlockShared() noexcept;
    void LockExclusive() noexcept;
    void UnlockExclusive() noexcept;

private:
#if defined(_WIN32)
    void* m_srw = nullptr; // SRWLOCK: one pointer, zero is SRWLOCK_INIT
#else
    std::shared_mutex m_mutex;
#endif
};

// Holds a ReaderWriterLock shared for its scope.
class SharedLockGuard {
public:
    explicit SharedLockGuard(ReaderWriterLock& lock) noexcept : m_lock(lock) {
        m_lock.LockShared();
    }
    ~SharedLockGuard() { m_lock.UnlockShared(); }
    SharedLockGuard(const SharedLockGuard&) = delete;
    SharedLockGuard& operator=(const SharedLockGuard&) = delete;

private:
    ReaderWriterLock& m_lock;
};

// Holds a ReaderWriterLock exclusively for its scope.
class ExclusiveLockGuard {
public:
    explicit ExclusiveLockGuard(ReaderWriterLock& lock) noexcept : m_lock(lock) {
        m_lock.LockExclusive();
    }
    ~ExclusiveLockGuard() { m_lock.UnlockExclusive(); }
    ExclusiveLockGuard(const ExclusiveLockGuard&) = delete;
    ExclusiveLockGuard& operator=(const ExclusiveLockGuard&) = delete;

private:
    ReaderWriterLock& m_lock;
};

} // namespace glyphwell
