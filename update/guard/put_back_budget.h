// How often Kestrava Guard may put the service back: at most five times in
// any hour. When Windows reverts the service more often than that, the
// guard stops fighting until the oldest of those five is an hour old, and
// says so once (at most one warning an hour), with the time it will try
// again. Times are whole seconds on any one clock. Portable: no Windows
// header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrava {

inline constexpr std::size_t kPutBacksPerHour = 5;
inline constexpr std::uint64_t kPutBackWindowSeconds = 60 * 60;

struct PutBackVerdict {
    bool bAllowed = true;
    std::uint64_t retryAt = 0;  // when not allowed: the first second a put-back is allowed again
    bool bWarn = false;         // when not allowed: write the back-off warning now
};

class PutBackBudget {
public:
    // May the service be put back at now? Changes nothing.
    PutBackVerdict Ask(std::uint64_t now) const;
    // A put-back was made at now.
    void NotePutBack(std::uint64_t now);
    // The back-off warning was written at now.
    void NoteWarning(std::uint64_t now) { m_lastWarning = now; }
    // Put-backs within the hour before now.
    std::size_t RecentPutBacks(std::uint64_t now) const;

private:
    // The last put-backs, oldest first; m_count of them are in use.
    std::array<std::uint64_t, kPutBacksPerHour> m_recent{};
    std::size_t m_count = 0;
    std::optional<std::uint64_t> m_lastWarning;
};

}  // namespace kestrava
