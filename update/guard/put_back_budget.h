// How often Kestrava Guard tries to put the service back. Every try counts,
// whether it put the service back, failed, or was refused as busy (another
// change held the change lock). Five tries within a day are a revert loop,
// whatever its period (five a minute, or one every ninety minutes): at the
// sixth the guard stands down for a day and says so once. A stand-down
// that begins within a day of the last one's end is twice as long as that
// one, up to a week. One revert a day is no loop and is put back each time.
//
// Times are whole seconds on the guard's own clock, which only goes forward
// (a monotonic clock while the guard runs, continued across restarts by
// ResumeBudgetSeconds): the wall clock is no input, so setting it moves
// nothing. Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrava {

inline constexpr std::size_t kLoopTries = 5;
inline constexpr std::uint64_t kLoopWindowSeconds = 24 * 60 * 60;
inline constexpr std::uint64_t kFirstStandDownSeconds = 24 * 60 * 60;
inline constexpr std::uint64_t kLongestStandDownSeconds = 7 * 24 * 60 * 60;
// After a try refused as busy the guard tries again this soon, without
// waiting for the keys to change again.
inline constexpr std::uint64_t kBusyRetrySeconds = 2;

enum class TryOutcome : std::uint8_t {
    Made,  // the change ran: put back, or failed with its own event
    Busy,  // another change held the lock for the whole wait
};

// What the budget keeps, as it is stored between runs.
struct BudgetState {
    // The last tries within the window, oldest first; count of them in use,
    // bit i of busyMask set when tries[i] was refused as busy.
    std::array<std::uint64_t, kLoopTries> tries{};
    std::uint8_t count = 0;
    std::uint8_t busyMask = 0;
    bool bStandingDown = false;
    std::uint64_t standDownUntil = 0;  // while standing down
    // The stand-downs so far, each beginning within a day of the previous
    // one's end, and when the last one ends (or ended).
    std::uint8_t standDowns = 0;
    std::uint64_t lastStandDownEnd = 0;
    // A busy refusal has been logged since the last stand-down began.
    bool bBusyLogged = false;
};

// A stand-down, as its warning reports it.
struct StandDown {
    std::uint64_t until = 0;          // the first second the guard tries again
    std::uint64_t lengthSeconds = 0;  // until - its beginning
    std::size_t tries = 0;            // the tries that made the loop (kLoopTries)
    std::size_t busyTries = 0;        // of them, refused as busy
    std::uint64_t periodSeconds = 0;  // the mean time from one revert to the next
};

struct PutBackVerdict {
    bool bAllowed = true;
    std::uint64_t retryAt = 0;        // when not allowed: the first second a try is allowed again
    std::optional<StandDown> begun;   // a stand-down that began with this question: warn once, now
};

class PutBackBudget {
public:
    PutBackBudget() = default;
    explicit PutBackBudget(const BudgetState& state) : m_State(state) {}

    // May the guard try to put the service back at now? A try asked for
    // while the window already holds kLoopTries begins a stand-down.
    PutBackVerdict Ask(std::uint64_t now);
    // A try was made at now.
    void NoteTry(std::uint64_t now, TryOutcome outcome);

    // Whether a busy refusal is to be logged now: once per stand-down.
    bool ShouldLogBusy() const { return !m_State.bBusyLogged; }
    void NoteBusyLogged() { m_State.bBusyLogged = true; }

    const BudgetState& State() const { return m_State; }

private:
    void Forget(std::uint64_t now);

    BudgetState m_State;
};

// The guard's seconds at a new start: those it had when the state was
// saved, plus the wall-clock time since then. The monotonic clock begins
// again at each boot, so only the wall clock spans a reboot; it is taken
// as a coarse bound only: a clock that went back (or state saved with a
// clock ahead) counts as no time passed, so a stand-down goes on where it
// was and is never cut short, and a gap of more than a week and a day
// counts as that much (everything older has no effect by then).
std::uint64_t ResumeBudgetSeconds(std::uint64_t savedAt, std::uint64_t savedWallSeconds,
                                  std::uint64_t wallSecondsNow);

}  // namespace kestrava
