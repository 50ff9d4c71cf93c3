#include "update/guard/put_back_budget.h"

#include "update/guard/budget_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrava {
namespace {

// The documented limits, written out: five tries within a day make a loop,
// the first stand-down is a day, each one soon after the last twice as
// long, up to a week.
constexpr std::uint64_t kMinute = 60;
constexpr std::uint64_t kHour = 60 * kMinute;
constexpr std::uint64_t kDay = 24 * kHour;
constexpr std::uint64_t kWeek = 7 * kDay;

enum class Op : std::uint8_t {
    Revert,   // the service was reverted at `at`: the guard asks, and tries when allowed
    Busy,     // the same, but its try is refused as busy
    Restart,  // the guard saves at `at` and starts again wallDelta seconds later by the wall clock
};

struct Expect {
    bool bAllowed = true;
    std::uint64_t retryAt = 0;   // when not allowed
    bool bBegins = false;        // a stand-down begins with this question
    std::size_t busyTries = 0;   // when it begins
    std::uint64_t period = 0;    // when it begins
    bool bLogsBusy = false;      // a Busy step that is allowed: its refusal is logged
};

struct Step {
    Op op;
    std::uint64_t at;
    Expect expect{};
    std::int64_t wallDelta = 0;     // Restart
    std::uint64_t resumedAt = 0;    // Restart: the guard's seconds after it
};

Expect Allowed() {
    return {};
}
Expect AllowedLogged() {
    Expect e;
    e.bLogsBusy = true;
    return e;
}
Expect Waits(std::uint64_t retryAt) {
    Expect e;
    e.bAllowed = false;
    e.retryAt = retryAt;
    return e;
}
Expect Begins(std::uint64_t retryAt, std::uint64_t period, std::size_t busyTries = 0) {
    Expect e = Waits(retryAt);
    e.bBegins = true;
    e.period = period;
    e.busyTries = busyTries;
    return e;
}

// Five tries `every` seconds apart from `from`, all allowed.
void AddLoop(std::vector<Step>& steps, std::uint64_t from, std::uint64_t every, Op op = Op::Revert) {
    for (std::uint64_t i = 0; i < 5; ++i) {
        steps.push_back({op, from + i * every, op == Op::Busy && i == 0 ? AllowedLogged() : Allowed()});
    }
}

constexpr std::uint64_t kSavedWall = 13'400'000'000;  // seconds since 1601: in 2025

void RunSteps(const std::vector<Step>& steps) {
    PutBackBudget budget;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.at));
        if (step.op == Op::Restart) {
            BudgetRecord saved{budget.State(), step.at, kSavedWall};
            const std::vector<std::uint8_t> bytes = EncodeBudgetRecord(saved);
            const std::optional<BudgetRecord> read = DecodeBudgetRecord(bytes.data(), bytes.size());
            ASSERT_TRUE(read.has_value());
            const std::uint64_t wallNow = static_cast<std::uint64_t>(static_cast<std::int64_t>(kSavedWall) +
                                                                     step.wallDelta);
            EXPECT_EQ(ResumeBudgetSeconds(read->savedAt, read->savedWallSeconds, wallNow), step.resumedAt);
            budget = PutBackBudget(read->state);
            continue;
        }
        const PutBackVerdict verdict = budget.Ask(step.at);
        ASSERT_EQ(verdict.bAllowed, step.expect.bAllowed);
        if (!verdict.bAllowed) {
            EXPECT_EQ(verdict.retryAt, step.expect.retryAt);
            ASSERT_EQ(verdict.begun.has_value(), step.expect.bBegins);
            if (verdict.begun) {
                EXPECT_EQ(verdict.begun->until, step.expect.retryAt);
                EXPECT_EQ(verdict.begun->lengthSeconds, step.expect.retryAt - step.at);
                EXPECT_EQ(verdict.begun->tries, 5u);
                EXPECT_EQ(verdict.begun->busyTries, step.expect.busyTries);
                EXPECT_EQ(verdict.begun->periodSeconds, step.expect.period);
            }
            continue;
        }
        if (step.op == Op::Busy) {
            EXPECT_EQ(budget.ShouldLogBusy(), step.expect.bLogsBusy);
            if (budget.ShouldLogBusy()) {
                budget.NoteBusyLogged();
            }
        }
        budget.NoteTry(step.at, step.op == Op::Busy ? TryOutcome::Busy : TryOutcome::Made);
    }
}

std::vector<Step> FastLoop() {
    // Five a minute: stood down at the sixth, for a day; then the count
    // begins afresh.
    std::vector<Step> steps;
    AddLoop(steps, 0, 12);
    steps.push_back({Op::Revert, 60, Begins(60 + kDay, 12)});
    steps.push_back({Op::Revert, 72, Waits(60 + kDay)});
    steps.push_back({Op::Revert, 60 + kDay - 1, Waits(60 + kDay)});
    steps.push_back({Op::Revert, 60 + kDay, Allowed()});
    return steps;
}

std::vector<Step> SlowLoop() {
    // One every ninety minutes: stood down after seven and a half hours,
    // well within a day.
    std::vector<Step> steps;
    AddLoop(steps, 1000, 90 * kMinute);
    steps.push_back({Op::Revert, 1000 + 5 * 90 * kMinute, Begins(1000 + 5 * 90 * kMinute + kDay, 90 * kMinute)});
    return steps;
}

std::vector<Step> Period(std::uint64_t every, bool bLoop) {
    // The sixth revert comes when the first try is five periods old: a loop
    // only while that is less than a day.
    std::vector<Step> steps;
    AddLoop(steps, 0, every);
    steps.push_back({Op::Revert, 5 * every, bLoop ? Begins(5 * every + kDay, every) : Allowed()});
    return steps;
}

std::vector<Step> OnceADay(std::uint64_t every) {
    // Thirty days of it, every revert put back.
    std::vector<Step> steps;
    for (std::uint64_t at = 0; at < 30 * kDay; at += every) {
        steps.push_back({Op::Revert, at, Allowed()});
    }
    return steps;
}

std::vector<Step> BusyRefusals() {
    // The lock held throughout, retried every eight seconds (its wait and
    // the retry timer): each refusal counts, only the first is logged; the
    // next stand-down may log one again.
    std::vector<Step> steps;
    AddLoop(steps, 0, 8, Op::Busy);
    steps.push_back({Op::Busy, 40, Begins(40 + kDay, 8, 5)});
    steps.push_back({Op::Busy, 40 + kDay, AllowedLogged()});
    steps.push_back({Op::Busy, 48 + kDay, Allowed()});
    return steps;
}

std::vector<Step> BusyAndPutBacksTogether() {
    std::vector<Step> steps = {
        {Op::Revert, 0, Allowed()},       {Op::Busy, 100, AllowedLogged()}, {Op::Revert, 200, Allowed()},
        {Op::Busy, 300, Allowed()},       {Op::Revert, 400, Allowed()},
        {Op::Revert, 500, Begins(500 + kDay, 100, 2)},
    };
    return steps;
}

std::vector<Step> OldTriesLeaveTheWindow() {
    // Each try older than a day leaves the count as a new one comes: the
    // loop is counted from kDay + 5 on.
    std::vector<Step> steps = {
        {Op::Revert, 0, Allowed()},        {Op::Revert, 10, Allowed()},       {Op::Revert, 20, Allowed()},
        {Op::Revert, 30, Allowed()},       {Op::Revert, kDay + 5, Allowed()}, {Op::Revert, kDay + 15, Allowed()},
        {Op::Revert, kDay + 25, Allowed()}, {Op::Revert, kDay + 35, Allowed()},
        {Op::Revert, kDay + 45, Allowed()},
        {Op::Revert, kDay + 55, Begins(kDay + 55 + kDay, 10)},
    };
    return steps;
}

std::vector<Step> Escalation() {
    // A loop each time a stand-down ends: one day, two, four, then a week
    // at most; a loop that comes a day or more after the last ended is met
    // with one day again.
    std::vector<Step> steps;
    std::uint64_t at = 0;
    for (const std::uint64_t length : {kDay, 2 * kDay, 4 * kDay, kWeek, kWeek}) {
        AddLoop(steps, at, 10);
        steps.push_back({Op::Revert, at + 50, Begins(at + 50 + length, 10)});
        at += 50 + length;
    }
    at += kDay;
    AddLoop(steps, at, 10);
    steps.push_back({Op::Revert, at + 50, Begins(at + 50 + kDay, 10)});
    return steps;
}

std::vector<Step> ClockStepBack() {
    // The wall clock goes back an hour while the guard is stopped, once
    // mid-count and once mid-stand-down: no time is taken to have passed,
    // so the count goes on and the stand-down ends when it would have, not
    // an hour later (nor any earlier).
    std::vector<Step> steps = {
        {Op::Revert, 0, Allowed()},
        {Op::Revert, 10, Allowed()},
        {Op::Revert, 20, Allowed()},
        {Op::Restart, 25, {}, -static_cast<std::int64_t>(kHour), 25},
        {Op::Revert, 30, Allowed()},
        {Op::Revert, 40, Allowed()},
        {Op::Revert, 50, Begins(50 + kDay, 10)},
        {Op::Restart, 60, {}, -static_cast<std::int64_t>(kHour), 60},
        {Op::Revert, 70, Waits(50 + kDay)},
        {Op::Revert, 50 + kDay, Allowed()},
    };
    return steps;
}

std::vector<Step> RestartWithStoredState() {
    // Ten minutes stopped (or a reboot): the count and the stand-down go on
    // by the wall clock's gap.
    std::vector<Step> steps = {
        {Op::Revert, 0, Allowed()},
        {Op::Revert, 100, Allowed()},
        {Op::Revert, 200, Allowed()},
        {Op::Restart, 250, {}, 600, 850},
        {Op::Revert, 900, Allowed()},
        {Op::Revert, 1000, Allowed()},
        {Op::Revert, 1100, Begins(1100 + kDay, 220)},
        {Op::Restart, 1200, {}, static_cast<std::int64_t>(kHour), 1200 + kHour},
        {Op::Revert, 1200 + kHour, Waits(1100 + kDay)},
        // Stopped for two days: the stand-down is over when it starts.
        {Op::Restart, 1300 + kHour, {}, static_cast<std::int64_t>(2 * kDay), 1300 + kHour + 2 * kDay},
        {Op::Revert, 1300 + kHour + 2 * kDay, Allowed()},
    };
    return steps;
}

std::vector<Step> LongStopsCountAsAWeekAndADay() {
    // A wall clock far ahead (years) counts as a week and a day: no wrap,
    // and nothing older matters by then.
    return {
        {Op::Revert, 0, Allowed()},
        {Op::Restart, 5, {}, static_cast<std::int64_t>(40 * 365 * kDay), 5 + kWeek + kDay},
        {Op::Revert, 5 + kWeek + kDay, Allowed()},
    };
}

TEST(PutBackBudgetTest, RevertLoopsOfAnyPeriodEndInAStandDownWithinADayAndNothingElseDoes) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"fast loop, five a minute", FastLoop()},
        {"slow loop, one every 90 minutes", SlowLoop()},
        {"a period a second under a fifth of a day is a loop", Period(kDay / 5 - 1, true)},
        {"a period of a fifth of a day is none: the first try is a day old", Period(kDay / 5, false)},
        {"one revert a day is no loop", OnceADay(kDay)},
        {"one revert every 20 hours is no loop", OnceADay(20 * kHour)},
        {"busy refusals count, one logged per stand-down", BusyRefusals()},
        {"busy refusals and put-backs count together", BusyAndPutBacksTogether()},
        {"tries older than a day leave the count", OldTriesLeaveTheWindow()},
        {"stand-downs soon after the last double, up to a week", Escalation()},
        {"a wall-clock step back changes nothing", ClockStepBack()},
        {"restart with stored state", RestartWithStoredState()},
        {"a gap of years counts as a week and a day", LongStopsCountAsAWeekAndADay()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunSteps(c.steps);
    }
}

TEST(PutBackBudgetTest, AWallClockThatWentBackMeansNoTimePassed) {
    EXPECT_EQ(ResumeBudgetSeconds(500, kSavedWall, kSavedWall - 3600), 500u);
    EXPECT_EQ(ResumeBudgetSeconds(500, kSavedWall, kSavedWall), 500u);
    EXPECT_EQ(ResumeBudgetSeconds(500, kSavedWall, kSavedWall + 7), 507u);
}

// A record the guard wrote: standing down, three tries, a busy one logged.
BudgetRecord StandingDownRecord() {
    BudgetRecord record;
    record.state.tries = {100, 110, 120, 0, 0};
    record.state.count = 3;
    record.state.busyMask = 0b010;
    record.state.bStandingDown = true;
    record.state.standDownUntil = 200 + kDay;
    record.state.lastStandDownEnd = 200 + kDay;
    record.state.standDowns = 2;
    record.state.bBusyLogged = true;
    record.savedAt = 300;
    record.savedWallSeconds = kSavedWall;
    return record;
}

TEST(BudgetRecordTest, ReadsBackWhatWasWritten) {
    const BudgetRecord written = StandingDownRecord();
    const std::vector<std::uint8_t> bytes = EncodeBudgetRecord(written);
    const std::optional<BudgetRecord> read = DecodeBudgetRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->savedAt, written.savedAt);
    EXPECT_EQ(read->savedWallSeconds, written.savedWallSeconds);
    EXPECT_EQ(read->state.tries, written.state.tries);
    EXPECT_EQ(read->state.count, written.state.count);
    EXPECT_EQ(read->state.busyMask, written.state.busyMask);
    EXPECT_EQ(read->state.bStandingDown, written.state.bStandingDown);
    EXPECT_EQ(read->state.standDownUntil, written.state.standDownUntil);
    EXPECT_EQ(read->state.lastStandDownEnd, written.state.lastStandDownEnd);
    EXPECT_EQ(read->state.standDowns, written.state.standDowns);
    EXPECT_EQ(read->state.bBusyLogged, written.state.bBusyLogged);
}

TEST(BudgetRecordTest, ARecordTheGuardCouldNotHaveWrittenIsNotBelieved) {
    const std::vector<std::uint8_t> good = EncodeBudgetRecord(StandingDownRecord());
    ASSERT_EQ(good.size(), 80u);
    // Byte offsets: 0 version, 4 count, 5 busy mask, 6 stand-downs, 7 flags,
    // 8 saved at, 16 wall, 24 stand-down end, 32 the tries, 72 last end.
    const auto withByte = [&good](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const auto withNumber = [&good](std::size_t at, std::uint64_t value, std::vector<std::uint8_t> bytes = {}) {
        if (bytes.empty()) {
            bytes = good;
        }
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return bytes;
    };
    std::vector<std::uint8_t> shorter = good;
    shorter.pop_back();
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short", shorter},
        {"one byte long", longer},
        {"another version", withByte(0, 2)},
        {"six tries", withByte(4, 6)},
        {"a busy try beyond the count", withByte(5, 0b1000)},
        {"a flag it does not know", withByte(7, 0x81)},
        {"standing down without a stand-down", withByte(6, 0)},
        {"tries out of order", withNumber(32 + 8, 90)},
        {"a try after the save (from the future)", withNumber(32 + 16, 301)},
        {"a stand-down ending over a week after the save",
         withNumber(72, 300 + kWeek + 1, withNumber(24, 300 + kWeek + 1))},
        {"saved at centuries of seconds", withNumber(8, ~std::uint64_t{0} - 5)},
        {"all ones", std::vector<std::uint8_t>(80, 0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeBudgetRecord(c.bytes.data(), c.bytes.size()).has_value());
    }
    EXPECT_TRUE(DecodeBudgetRecord(good.data(), good.size()).has_value());
    // A wall clock saved ahead of now is believed, as no time passed.
    const std::vector<std::uint8_t> ahead = withNumber(16, kSavedWall + 10 * kDay);
    const std::optional<BudgetRecord> read = DecodeBudgetRecord(ahead.data(), ahead.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ResumeBudgetSeconds(read->savedAt, read->savedWallSeconds, kSavedWall), 300u);
}

}  // namespace
}  // namespace kestrava
