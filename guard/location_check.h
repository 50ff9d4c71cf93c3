// Whether KestravaGuard.exe and its folder are safe to run as SYSTEM from:
// their owner and permissions as the file system keeps them, judged by
// update/guard/guard_location_rule.h against the account the guard runs as.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kestrava {

struct LocationProblem {
    // "C:\Tools\Kestrava\KestravaGuard.exe: BUILTIN\Users may write, delete",
    // or the path whose permissions could not be read.
    std::string text;
    DWORD dwError = 0;  // why they could not be read; 0 when they were
};

// The program's file first, then its folder; nothing when both are safe.
std::optional<LocationProblem> CheckOwnLocation();

}  // namespace kestrava
