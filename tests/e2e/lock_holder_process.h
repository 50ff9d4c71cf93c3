// Runs change_lock_holder.exe (beside the test program): a process of its
// own holding the machine-wide change lock, which the test can kill while
// it holds it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "framework/kernel_handle.h"

namespace kestrava::e2e {

class LockHolderProcess {
public:
    LockHolderProcess() = default;
    ~LockHolderProcess() { Kill(); }
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

    // Starts it and returns once it holds the lock.
    ::testing::AssertionResult Start();
    // Ends it at once, holding the lock: the lock is left abandoned.
    void Kill();

private:
    KernelHandle m_process;
};

}  // namespace kestrava::e2e
