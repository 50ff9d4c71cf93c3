/*
 * Checks when DecideGuardAction answers PutBack and how GuardTimeText writes a file time. Each
 * decision row becomes a StatusReport through Machine, built from one policy value, the service's
 * presence and its start type. The policy is off only for a nonzero REG_DWORD; PutBack then also
 * needs a service that is present, with a start type that was read and is not disabled.
 */
#include "update/guard/guard_facts.h"

#include "common/civil_time.h"
#include "update/guard/guard_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrava {
namespace {

// A REG_DWORD is stored lowest byte first: 0x01020304 becomes 04 03 02 01.
StoredValue Dword(std::uint32_t number) {
    return {true, kRegDword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

StatusReport Machine(StoredValue noAutoUpdate, ServicePresence presence, std::optional<std::uint32_t> startType) {
    StatusReport machine;
    // The key counts as existing exactly when the value does. The flag is taken before the move
    // below, so it is not read from a moved-from value.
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
        // No value means the start type was not read, which differs from 0, the boot start type: 0
        // leads to PutBack, no value to ServiceNotKnown.
        std::optional<std::uint32_t> startType;
        GuardDecision decision;
    };
    const StoredValue absent{};
    const StoredValue text1{true, kRegSz, {'1', 0, 0, 0}};
    // Its first four bytes equal those of Dword(1), so only the type tells the two apart.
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

TEST(GuardTimeTextTest, FileTimesAsUtcDates) {
    // 11644473600 is the 134774 days from 1601 to 1970 in seconds, so the later rows add a Unix
    // time to it.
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
        // File times count ticks of 100 nanoseconds, so 1234567 adds 0.1234567 seconds; the text
        // drops the fraction.
        EXPECT_EQ(GuardTimeText(c.seconds * kFileTimeTicksPerSecond + 1234567), c.text);
    }
}

}  // namespace
}  // namespace kestrava
