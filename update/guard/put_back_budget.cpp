/*
 * Limits how often the service is put back, with a sliding window of recent tries and a stand-down
 * that lengthens when loops recur. Ask answers whether a try is allowed but does not record one;
 * the caller reports it through NoteTry, or the window never fills. Both use Forget to drop old
 * tries before counting. Times passed in must not go back, since ages come from unsigned
 * subtraction.
 */
#include "update/guard/put_back_budget.h"

#include "common/floor_divide.h"

namespace kestrava {

namespace {

// 604800 + 86400 = 691200 seconds: by then even the longest stand-down ended a full window ago, so
// nothing saved still counts.
constexpr std::uint64_t kResumeGapLimit = kLongestStandDownSeconds + kLoopWindowSeconds;

}  // namespace

void PutBackBudget::Forget(std::uint64_t now) {
    // Tries older than the window no longer count.
    std::size_t kept = 0;
    // Rebuilt along with the tries so that each bit follows its try to the new slot: with three
    // tries, mask 6 and the oldest expired, two remain with mask 3.
    std::uint8_t busyMask = 0;
    for (std::size_t i = 0; i < m_State.count; ++i) {
        if (now - m_State.tries[i] < kLoopWindowSeconds) {
            m_State.tries[kept] = m_State.tries[i];
            busyMask |= static_cast<std::uint8_t>(((m_State.busyMask >> i) & 1u) << kept);
            ++kept;
        }
    }
    m_State.count = static_cast<std::uint8_t>(kept);
    m_State.busyMask = busyMask;
}

PutBackVerdict PutBackBudget::Ask(std::uint64_t now) {
    PutBackVerdict verdict;
    if (m_State.bStandingDown) {
        if (now < m_State.standDownUntil) {
            verdict.bAllowed = false;
            verdict.retryAt = m_State.standDownUntil;
            return verdict;
        }
        // Over: the count begins afresh.
        m_State.bStandingDown = false;
        m_State.count = 0;
        m_State.busyMask = 0;
    }
    Forget(now);
    if (m_State.count < kLoopTries) {
        return verdict;
    }

    // Tries at 0, 5400, 10800, 16200 and 21600 and a question at 27000 give a period of 27000 / 5
    // = 5400 seconds.
    StandDown standDown;
    standDown.tries = m_State.count;
    for (std::size_t i = 0; i < m_State.count; ++i) {
        standDown.busyTries += (m_State.busyMask >> i) & 1u;
    }
    // From the first try to this revert: count intervals.
    standDown.periodSeconds =
        static_cast<std::uint64_t>(FloorDivide(static_cast<std::int64_t>(now - m_State.tries[0]), m_State.count).quotient);
    // Testing standDowns keeps the initial end of 0 from passing for a stand-down that has just
    // ended.
    const bool bFollowsTheLast = m_State.standDowns > 0 && now - m_State.lastStandDownEnd < kLoopWindowSeconds;
    m_State.standDowns = bFollowsTheLast && m_State.standDowns < 255 ? m_State.standDowns + 1 : 1;
    std::uint64_t length = kFirstStandDownSeconds;
    // Successive lengths are 1, 2 and 4 days; the fourth doubles to 8 and is cut to 7 below.
    for (std::uint8_t i = 1; i < m_State.standDowns && length < kLongestStandDownSeconds; ++i) {
        length *= 2;
    }
    standDown.lengthSeconds = length < kLongestStandDownSeconds ? length : kLongestStandDownSeconds;
    standDown.until = now + standDown.lengthSeconds;

    m_State.bStandingDown = true;
    m_State.standDownUntil = standDown.until;
    m_State.lastStandDownEnd = standDown.until;
    m_State.bBusyLogged = false;
    verdict.bAllowed = false;
    verdict.retryAt = standDown.until;
    verdict.begun = standDown;
    return verdict;
}

void PutBackBudget::NoteTry(std::uint64_t now, TryOutcome outcome) {
    Forget(now);
    if (m_State.count == kLoopTries) {
        // Only reached when tries are noted without asking: the oldest goes.
        for (std::size_t i = 1; i < kLoopTries; ++i) {
            m_State.tries[i - 1] = m_State.tries[i];
        }
        m_State.busyMask = static_cast<std::uint8_t>(m_State.busyMask >> 1);
        --m_State.count;
    }
    if (outcome == TryOutcome::Busy) {
        m_State.busyMask = static_cast<std::uint8_t>(m_State.busyMask | (1u << m_State.count));
    }
    m_State.tries[m_State.count++] = now;
}

// Saved at 1000 with the wall clock at 5000, a start at 5300 resumes at 1300.
std::uint64_t ResumeBudgetSeconds(std::uint64_t savedAt, std::uint64_t savedWallSeconds,
                                  std::uint64_t wallSecondsNow) {
    if (wallSecondsNow <= savedWallSeconds) {
        return savedAt;
    }
    const std::uint64_t gap = wallSecondsNow - savedWallSeconds;
    return savedAt + (gap < kResumeGapLimit ? gap : kResumeGapLimit);
}

}  // namespace kestrava
