#include "update/guard/put_back_budget.h"

namespace kestrava {

namespace {

// A time within the hour before now (a clock that went back counts as recent).
bool WithinHour(std::uint64_t at, std::uint64_t now) {
    return at > now || now - at < kPutBackWindowSeconds;
}

}  // namespace

std::size_t PutBackBudget::RecentPutBacks(std::uint64_t now) const {
    std::size_t recent = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        recent += WithinHour(m_recent[i], now) ? 1 : 0;
    }
    return recent;
}

PutBackVerdict PutBackBudget::Ask(std::uint64_t now) const {
    PutBackVerdict verdict;
    if (RecentPutBacks(now) < kPutBacksPerHour) {
        return verdict;
    }
    verdict.bAllowed = false;
    // All five are within the hour: the oldest leaves it first. A clock that
    // went back waits a whole hour from now rather than for a time long past.
    const std::uint64_t oldest = m_recent[0];
    verdict.retryAt = oldest > now ? now + kPutBackWindowSeconds : oldest + kPutBackWindowSeconds;
    verdict.bWarn = !m_lastWarning || !WithinHour(*m_lastWarning, now);
    return verdict;
}

void PutBackBudget::NotePutBack(std::uint64_t now) {
    if (m_count == m_recent.size()) {
        for (std::size_t i = 1; i < m_count; ++i) {
            m_recent[i - 1] = m_recent[i];
        }
        --m_count;
    }
    m_recent[m_count++] = now;
}

}  // namespace kestrava
