// Runs change_lock_holder.exe (beside the test program): a process of its
// own holding the machine-wide change lock, which the test can kill while
// it holds it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "common/win32_handles.h"

namespace kestrava::e2e {

class LockHolderProcess {
public:
    LockHolderProcess() = default;
    ~LockHolderProcess() { Kill(); }
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

    // Starts it and returns once it holds the lock.
    ::testing::AssertionResult Start();
    // Gives this process a handle of its own on the lock's mutex (the
    // holder's, duplicated), as a change waiting for it would hold one: a
    // mutex lives only as long as some handle refers to it, so without one
    // the holder's death would take the mutex, and the news, with it.
    ::testing::AssertionResult KeepTheLockAlive();
    // Ends it at once, holding the lock: the lock is left abandoned.
    void Kill();

private:
    KernelHandle m_process;
    DWORD m_processId = 0;
    KernelHandle m_lockKeptAlive;
};

}  // namespace kestrava::e2e
