/*
 * Checks how two readings, the policy and the service's start type, become one verdict on
 * automatic updates. Each reading can be true, false or failed, and a failed one never turns the
 * verdict off by itself. The policy comes first: when it reads off, the service need not be asked.
 * The verdict then selects the status line and whether enabling is offered.
 */
#include "update/status/status_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "update/service/service_defaults.h"

namespace kestrava {
namespace {

std::string Describe(StatusRead read) {
    return read ? (*read ? "true" : "false") : "failed";
}

TEST(StatusRuleTest, AllSevenRows) {
    struct Row {
        StatusRead policyOn;
        StatusRead serviceEnabled;
        bool serviceAsked;
        bool on;
    };
    // Three states for each reading make nine pairs. The three with the policy off share one row,
    // which leaves seven; the next test goes through those three one by one.
    const Row rows[] = {
        {std::nullopt, std::nullopt, true, true},
        {std::nullopt, true, true, true},
        {std::nullopt, false, true, false},
        {true, std::nullopt, true, true},
        {true, true, true, true},
        {true, false, true, false},
        {false, std::nullopt, false, false},  // service not asked
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("policy " + Describe(row.policyOn) + ", service " +
                     Describe(row.serviceEnabled));
        EXPECT_EQ(NeedsServiceCheck(row.policyOn), row.serviceAsked);
        EXPECT_EQ(DecideAutoUpdateStatus(row.policyOn, row.serviceEnabled), row.on);
    }
}

TEST(StatusRuleTest, PolicyOffWinsWhateverTheServiceSays) {
    for (const StatusRead service : {StatusRead{}, StatusRead{true}, StatusRead{false}}) {
        SCOPED_TRACE("service " + Describe(service));
        EXPECT_FALSE(DecideAutoUpdateStatus(false, service));
    }
}

TEST(StatusRuleTest, OnlyTheDisabledStartTypeReadsAsDisabled) {
    // Boot, system, automatic, on demand, disabled.
    const bool expected[] = {true, true, true, true, false};
    // The start type is also the index into expected, so the bound must match the array's length.
    for (std::uint32_t startType = 0; startType < 5; ++startType) {
        SCOPED_TRACE(startType);
        EXPECT_EQ(IsServiceStartTypeEnabled(startType), expected[startType]);
    }
}

TEST(StatusRuleTest, VerdictLineAndTheOppositeOffered) {
    EXPECT_STREQ(StatusVerdictLine(true), "Current AutoUpdate Status: ENABLED");
    EXPECT_STREQ(StatusVerdictLine(false), "Current AutoUpdate Status: DISABLED");
    EXPECT_FALSE(OffersEnable(true));
    EXPECT_TRUE(OffersEnable(false));
}

}  // namespace
}  // namespace kestrava
