// One change to Automatic Updates at a time on the whole machine: a named
// mutex that the window and kestravac, 32-bit and 64-bit builds, in any
// session, take around a whole change (before-read to after-read). Status
// reads never take it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/win32_handles.h"

namespace kestrava {

enum class LockState : std::uint8_t {
    Acquired,
    // The holder before ended without releasing it. Seen only while another
    // handle kept the mutex alive (a change waiting for it): once its last
    // handle is closed a mutex is gone, and a later change finds a new one.
    AcquiredAfterAbandon,
    TimedOut,              // still held by another change when the wait ran out
    GaveUp,                // the wait ended early, when the caller's event was signalled
    Unavailable,           // the lock could not be made or opened (Error() says why)
};

// Where the lock's mutex lives.
enum class LockNamespace : std::uint8_t {
    Private,  // a private namespace bound to the Administrators group
    Global,   // Global\, with the owner checked (where private namespaces do not exist)
};

class ChangeLock {
public:
    // Takes the lock, waiting at most dwWaitMs (0: not at all), and no
    // longer than until giveUp (an event, or null) is signalled.
    explicit ChangeLock(DWORD dwWaitMs, HANDLE giveUp = nullptr);
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    LockState State() const { return m_State; }
    bool Held() const { return m_State == LockState::Acquired || m_State == LockState::AcquiredAfterAbandon; }
    DWORD Error() const { return m_dwError; }

    // Releases it now (also done at scope end).
    void Release();

    // Which namespace this system gives the lock.
    static LockNamespace NamespaceInUse();

private:
    // Closed by Release, in order: the mutex, then the namespace (closed with
    // the late-bound ClosePrivateNamespace).
    HANDLE m_hNamespace = nullptr;
    KernelHandle m_mutex;
    LockState m_State = LockState::Unavailable;
    DWORD m_dwError = ERROR_SUCCESS;
};

}  // namespace kestrava
