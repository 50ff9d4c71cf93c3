// Bounded polling: every wait of the end-to-end driver ends after a limit.
#pragma once

#include <windows.h>

#include <chrono>

namespace kestrava::e2e {

// Long enough for a slow CI machine under Wine, short enough that a hung
// program fails the test instead of the test run.
inline constexpr std::chrono::milliseconds kUiWait{10000};
inline constexpr DWORD kPollIntervalMs = 20;

// Polls `done` until it returns true or `limit` has passed; returns its last answer.
template <typename Condition>
bool WaitUntil(Condition&& done, std::chrono::milliseconds limit = kUiWait) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        ::Sleep(kPollIntervalMs);
    }
}

}  // namespace kestrava::e2e
