// A lock for data that two threads of the program share, on the system's
// critical section rather than std::mutex, whose MinGW implementation links
// a whole POSIX threads layer into the program.
#pragma once

#include <windows.h>

namespace kestrava {

class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&m_Section); }
    ~CriticalSection() { ::DeleteCriticalSection(&m_Section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { ::EnterCriticalSection(&m_Section); }
    void Unlock() { ::LeaveCriticalSection(&m_Section); }

private:
    CRITICAL_SECTION m_Section;
};

// Holds the lock for one scope.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : m_Section(section) { m_Section.Lock(); }
    ~ScopedLock() { m_Section.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& m_Section;
};

}  // namespace kestrava
