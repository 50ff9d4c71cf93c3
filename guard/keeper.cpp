#include "guard/keeper.h"

#include "common/civil_time.h"
#include "common/floor_divide.h"
#include "guard/budget_store.h"
#include "guard/key_watch.h"
#include "update/change/apply_change.h"
#include "update/change/change_event_log.h"
#include "update/guard/guard_facts.h"
#include "update/guard/guard_facts_reader.h"
#include "update/guard/guard_rule.h"
#include "update/guard/put_back_budget.h"
#include "update/guard/revert_owner.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/policy_store.h"
#include "update/service/update_service_name.h"
#include "update/sources/policy_sources_reader.h"
#include "update/status/machine_facts_reader.h"

namespace kestrava {

namespace {

constexpr char kUpdateServiceKeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\wuauserv";
// The backstop: looked at once a day even when no notification came.
constexpr DWORD kBackstopMs = 24 * 60 * 60 * 1000;
// After a notification, writes that come in a burst (or from a writer in a
// loop) are let settle before the guard reads: it wakes at most twice a
// second, however often the keys change.
constexpr DWORD kSettleMs = 500;
// A change the window or kestravac is making is waited for this long; a
// stop request ends the wait at once.
constexpr DWORD kLockWaitMs = 6000;

std::uint64_t FileTimeNow() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::uint64_t WallSecondsNow() {
    return static_cast<std::uint64_t>(
        FloorDivide(static_cast<std::int64_t>(FileTimeNow()), kFileTimeTicksPerSecond).quotient);
}

// The budget's clock: the tick count since the guard started (it goes on
// through sleep and is untouched by setting the clock), on from the
// seconds the stored record continues.
class BudgetClock {
public:
    explicit BudgetClock(std::uint64_t startSeconds) : m_startSeconds(startSeconds), m_startTicks(::GetTickCount64()) {}
    std::uint64_t Now() const {
        return m_startSeconds + static_cast<std::uint64_t>(
                                    FloorDivide(static_cast<std::int64_t>(::GetTickCount64() - m_startTicks), 1000)
                                        .quotient);
    }

private:
    std::uint64_t m_startSeconds;
    ULONGLONG m_startTicks;
};

// What the loop waits for after a look.
struct NextWait {
    enum class Kind : std::uint8_t { Keys, Retry, StandDown, Stop } kind = Kind::Keys;
    std::uint64_t seconds = 0;  // Retry and StandDown
};

class Keeper {
public:
    explicit Keeper(HANDLE stopEvent) : Keeper(stopEvent, ReadBudgetRecord()) {}

    // Looks at the machine once and puts the service back when it must and
    // may.
    NextWait KeepOnce();

private:
    Keeper(HANDLE stopEvent, const std::optional<BudgetRecord>& record);
    void Save(std::uint64_t now);
    void WarnOfStandDown(const StatusReport& machine, const StandDown& standDown, std::uint64_t now);

    HANDLE m_stopEvent;
    PutBackBudget m_Budget;
    BudgetClock m_Clock;
    bool m_bSaved = false;
};

// A record that is missing or not believable starts the budget afresh.
Keeper::Keeper(HANDLE stopEvent, const std::optional<BudgetRecord>& record)
    : m_stopEvent(stopEvent), m_Budget(record ? record->state : BudgetState{}),
      m_Clock(record ? ResumeBudgetSeconds(record->savedAt, record->savedWallSeconds, WallSecondsNow()) : 0) {}

void Keeper::Save(std::uint64_t now) {
    BudgetRecord record;
    record.state = m_Budget.State();
    record.savedAt = now;
    record.savedWallSeconds = WallSecondsNow();
    m_bSaved = WriteBudgetRecord(record) == ERROR_SUCCESS;
}

void Keeper::WarnOfStandDown(const StatusReport& machine, const StandDown& standDown, std::uint64_t now) {
    GuardBackOff backOff;
    backOff.tries = standDown.tries;
    backOff.busyTries = standDown.busyTries;
    backOff.periodSeconds = standDown.periodSeconds;
    backOff.standDownSeconds = standDown.lengthSeconds;
    // The wall clock only for the words.
    backOff.retryAt = GuardTimeText(FileTimeNow() + (standDown.until - now) * kFileTimeTicksPerSecond);
    // Read once per stand-down, read-only, never over the network.
    backOff.owner = RevertOwnerText(ReadPolicySources(), machine.policy);
    LogGuardBackOffEvent(machine, backOff);
}

NextWait Keeper::KeepOnce() {
    const StatusReport machine = ReadStatusReport();
    const std::uint64_t now = m_Clock.Now();
    NextWait next;
    if (DecideGuardAction(machine) != GuardDecision::PutBack) {
        if (!m_bSaved) {
            Save(now);  // the clock goes on from here after a restart
        }
        return next;
    }
    const PutBackVerdict verdict = m_Budget.Ask(now);
    if (!verdict.bAllowed) {
        if (verdict.begun) {
            WarnOfStandDown(machine, *verdict.begun, now);
        }
        Save(now);
        next.kind = NextWait::Kind::StandDown;
        next.seconds = verdict.retryAt - now;
        return next;
    }

    ChangeRequest request;
    request.kind = ChangeKind::KeepServiceDisabled;
    request.dwWaitMs = kLockWaitMs;
    request.bLogBusy = m_Budget.ShouldLogBusy();
    const ChangeResult result = ApplyChange(request, m_stopEvent);
    if (result.bGaveUp) {
        next.kind = NextWait::Kind::Stop;
        return next;
    }
    if (result.bNothingToKeep) {
        // Another change came first; its writes wake the guard again.
        if (!m_bSaved) {
            Save(now);
        }
        return next;
    }
    const bool bBusy = result.outcome == ChangeOutcome::Busy;
    if (bBusy && request.bLogBusy) {
        m_Budget.NoteBusyLogged();
    }
    m_Budget.NoteTry(now, bBusy ? TryOutcome::Busy : TryOutcome::Made);
    if (result.outcome == ChangeOutcome::Applied) {
        RecordGuardPutBack(FileTimeNow());
    }
    Save(now);
    if (bBusy) {
        next.kind = NextWait::Kind::Retry;
        next.seconds = kBusyRetrySeconds;
    }
    return next;
}

// The error of a failed wait, never ERROR_SUCCESS, which means a stop.
DWORD WaitError() {
    const DWORD dwError = ::GetLastError();
    return dwError != ERROR_SUCCESS ? dwError : ERROR_INVALID_HANDLE;
}

}  // namespace

DWORD RunGuard(HANDLE stopEvent) {
    const REGSAM policyView = Check64bitSystem() ? KEY_WOW64_64KEY : 0;
    KeyWatch policyWatch(kPolicyKeyPath, policyView, true);
    KeyWatch serviceWatch(kUpdateServiceKeyPath, 0, false);
    Keeper keeper(stopEvent);
    for (;;) {
        // Armed before the read, so that a change just after it is not missed.
        policyWatch.Arm();
        serviceWatch.Arm();
        const NextWait next = keeper.KeepOnce();

        DWORD dwWaitMs = kBackstopMs;
        DWORD count = 3;
        switch (next.kind) {
        case NextWait::Kind::Stop:
            return ERROR_SUCCESS;
        case NextWait::Kind::Keys:
            break;
        case NextWait::Kind::Retry:
            dwWaitMs = static_cast<DWORD>(next.seconds * 1000);
            break;
        case NextWait::Kind::StandDown:
            // The keys are not watched until the stand-down is over, so that
            // Windows reverting the service in a loop wakes nobody. A second
            // more, so that the next look is past its end.
            policyWatch.Disarm();
            serviceWatch.Disarm();
            count = 1;
            dwWaitMs = next.seconds < kBackstopMs / 1000 ? static_cast<DWORD>(next.seconds * 1000 + 1000) : kBackstopMs;
            break;
        }
        const HANDLE handles[3] = {stopEvent, policyWatch.Event(), serviceWatch.Event()};
        const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, dwWaitMs);
        if (woken == WAIT_OBJECT_0) {
            return ERROR_SUCCESS;
        }
        if (woken == WAIT_FAILED) {
            return WaitError();
        }
        if (woken != WAIT_TIMEOUT) {
            const DWORD settled = ::WaitForSingleObject(stopEvent, kSettleMs);
            if (settled == WAIT_OBJECT_0) {
                return ERROR_SUCCESS;
            }
            if (settled == WAIT_FAILED) {
                return WaitError();
            }
        }
    }
}

}  // namespace kestrava
