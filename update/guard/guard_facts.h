// What the machine shows of Kestrava Guard, for kestravac status and the
// window: whether its service is installed and running, and how many times
// it has put the Windows Update service back, when last. Portable: no
// Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrava {

struct GuardFacts {
    bool bInstalled = false;
    std::optional<bool> running;       // unknown when its state could not be read
    std::uint32_t putBacks = 0;        // from its state; 0 when it has none
    std::optional<std::uint64_t> lastPutBack;  // FILETIME (100 ns since 1601, UTC)
};

// "2026-12-16 01:50:12 UTC" for a FILETIME.
std::string GuardTimeText(std::uint64_t fileTime);

}  // namespace kestrava
