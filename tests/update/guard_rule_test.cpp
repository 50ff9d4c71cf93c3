#include "update/guard/guard_facts.h"

#include "common/civil_time.h"
#include "update/guard/guard_rule.h"
#include "update/guard/put_back_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrava {
namespace {

StoredValue Dword(std::uint32_t number) {
    return {true, kRegDword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

StatusReport Machine(StoredValue noAutoUpdate, ServicePresence presence, std::optional<std::uint32_t> startType) {
    StatusReport machine;
    machine.policy.bKeyExists = noAutoUpdate.bPresent;
    machine.policy.values[0] = std::move(noAutoUpdate);
    machine.service.presence = presence;
    machine.service.startType = startType;
    return machine;
}

TEST(GuardRuleTest, PutsBackOnlyWhenThePolicyTurnsUpdatesOffAndTheServiceIsNotDisabled) {
    struct Row {
        const char* name;
        StoredValue noAutoUpdate;
        ServicePresence presence;
        std::optional<std::uint32_t> startType;
        GuardDecision decision;
    };
    const StoredValue absent{};
    const StoredValue text1{true, kRegSz, {'1', 0, 0, 0}};
    const StoredValue qword1{true, kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}};
    const Row rows[] = {
        {"off, demand start", Dword(1), ServicePresence::Present, kServiceDemandStart, GuardDecision::PutBack},
        {"off, automatic", Dword(1), ServicePresence::Present, kServiceAutoStart, GuardDecision::PutBack},
        {"off as 2, boot start", Dword(2), ServicePresence::Present, 0u, GuardDecision::PutBack},
        {"off, disabled", Dword(1), ServicePresence::Present, kServiceDisabledStart, GuardDecision::AlreadyDisabled},
        {"on, demand start", Dword(0), ServicePresence::Present, kServiceDemandStart, GuardDecision::PolicyNotOff},
        {"absent, automatic", absent, ServicePresence::Present, kServiceAutoStart, GuardDecision::PolicyNotOff},
        {"REG_SZ 1 turns nothing off", text1, ServicePresence::Present, kServiceDemandStart,
         GuardDecision::PolicyNotOff},
        {"REG_QWORD 1 turns nothing off", qword1, ServicePresence::Present, kServiceDemandStart,
         GuardDecision::PolicyNotOff},
        {"off, service missing", Dword(1), ServicePresence::Missing, std::nullopt, GuardDecision::ServiceNotKnown},
        {"off, service unreadable", Dword(1), ServicePresence::Unreadable, std::nullopt,
         GuardDecision::ServiceNotKnown},
        {"off, start type unread", Dword(1), ServicePresence::Present, std::nullopt, GuardDecision::ServiceNotKnown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecideGuardAction(Machine(row.noAutoUpdate, row.presence, row.startType)), row.decision);
    }
}

// One step of a fight with Windows: at second `at`, the guard asks whether
// it may put the service back, and does when allowed.
struct Step {
    std::uint64_t at;
    bool bAllowed;
    std::uint64_t retryAt;  // when refused
    bool bWarn;             // when refused
};

void RunFight(const std::vector<Step>& steps) {
    PutBackBudget budget;
    for (const Step& step : steps) {
        SCOPED_TRACE("at " + std::to_string(step.at));
        const PutBackVerdict verdict = budget.Ask(step.at);
        ASSERT_EQ(verdict.bAllowed, step.bAllowed);
        if (verdict.bAllowed) {
            budget.NotePutBack(step.at);
            continue;
        }
        EXPECT_EQ(verdict.retryAt, step.retryAt);
        EXPECT_EQ(verdict.bWarn, step.bWarn);
        if (verdict.bWarn) {
            budget.NoteWarning(step.at);
        }
    }
}

TEST(PutBackBudgetTest, FiveAnHourThenOneWarningWithTheTimeOfTheNextTry) {
    RunFight({
        {0, true, 0, false},
        {10, true, 0, false},
        {20, true, 0, false},
        {30, true, 0, false},
        {40, true, 0, false},
        {50, false, 3600, true},   // the sixth revert: back off, say so once
        {60, false, 3600, false},  // reverted again while waiting: no second warning
        {3599, false, 3600, false},
        {3600, true, 0, false},    // the first has left the hour
        {3601, false, 3610, false},  // the next leaves at 3610; the warning was within the hour
        {3610, true, 0, false},
        {3650, true, 0, false},    // 20, 30 and 40 have left it
        {3651, true, 0, false},
        {3652, true, 0, false},
        {3653, false, 7200, true},  // five again; the last warning is over an hour old
    });
}

TEST(PutBackBudgetTest, ASustainedFightGivesAtMostFivePutBacksAndOneWarningInAnyHour) {
    // Windows reverts the service every 30 seconds for ten hours.
    PutBackBudget budget;
    std::vector<std::uint64_t> putBacks;
    std::vector<std::uint64_t> warnings;
    for (std::uint64_t now = 0; now < 10 * 3600; now += 30) {
        const PutBackVerdict verdict = budget.Ask(now);
        if (verdict.bAllowed) {
            budget.NotePutBack(now);
            putBacks.push_back(now);
        } else if (verdict.bWarn) {
            budget.NoteWarning(now);
            warnings.push_back(now);
            EXPECT_GT(verdict.retryAt, now);
        }
    }
    for (std::uint64_t start = 0; start < 10 * 3600; start += 30) {
        std::size_t inHour = 0;
        for (const std::uint64_t at : putBacks) {
            inHour += at >= start && at < start + 3600 ? 1 : 0;
        }
        std::size_t warningsInHour = 0;
        for (const std::uint64_t at : warnings) {
            warningsInHour += at >= start && at < start + 3600 ? 1 : 0;
        }
        ASSERT_LE(inHour, kPutBacksPerHour) << "hour from " << start;
        ASSERT_LE(warningsInHour, 1u) << "hour from " << start;
    }
    // It keeps trying: about five an hour over the ten hours, and it warned.
    EXPECT_GE(putBacks.size(), 45u);
    EXPECT_GE(warnings.size(), 9u);
}

TEST(PutBackBudgetTest, AClockThatWentBackWaitsAnHourFromNow) {
    PutBackBudget budget;
    for (std::uint64_t at = 10000; at < 10005; ++at) {
        budget.NotePutBack(at);
    }
    const PutBackVerdict verdict = budget.Ask(500);
    EXPECT_FALSE(verdict.bAllowed);
    EXPECT_EQ(verdict.retryAt, 500 + kPutBackWindowSeconds);
}

TEST(GuardTimeTextTest, FileTimesAsUtcDates) {
    const struct {
        std::uint64_t seconds;  // since 1601-01-01
        const char* text;
    } cases[] = {
        {0, "1601-01-01 00:00:00 UTC"},
        {11644473600, "1970-01-01 00:00:00 UTC"},
        {11644473600 + 951782400, "2000-02-29 00:00:00 UTC"},     // a leap day of a 400th year
        {11644473600 + 4107542399, "2100-02-28 23:59:59 UTC"},    // 2100 has no leap day
        {11644473600 + 1797384612, "2026-12-16 01:30:12 UTC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuardTimeText(c.seconds * kFileTimeTicksPerSecond + 1234567), c.text);
    }
}

}  // namespace
}  // namespace kestrava
