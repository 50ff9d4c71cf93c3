#include "guard/keeper.h"

#include <optional>

#include "guard/key_watch.h"
#include "update/change/apply_change.h"
#include "update/change/change_event_log.h"
#include "common/civil_time.h"
#include "update/guard/guard_facts.h"
#include "update/guard/guard_facts_reader.h"
#include "update/guard/guard_rule.h"
#include "update/guard/put_back_budget.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/policy_store.h"
#include "update/service/update_service_name.h"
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
// A change the window or kestravac is making is waited for this long.
constexpr DWORD kLockWaitMs = 3000;

std::uint64_t FileTimeNow() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The error of a failed wait, never ERROR_SUCCESS, which means a stop.
DWORD WaitError() {
    const DWORD dwError = ::GetLastError();
    return dwError != ERROR_SUCCESS ? dwError : ERROR_INVALID_HANDLE;
}

class Keeper {
public:
    // Looks at the machine once and puts the service back when it must and
    // may. Returns when a put-back is next allowed, while backing off.
    std::optional<std::uint64_t> KeepOnce();

private:
    PutBackBudget m_Budget;
};

std::optional<std::uint64_t> Keeper::KeepOnce() {
    const StatusReport machine = ReadStatusReport();
    if (DecideGuardAction(machine) != GuardDecision::PutBack) {
        return std::nullopt;
    }
    const std::uint64_t now = FileTimeNow() / kFileTimeTicksPerSecond;
    const PutBackVerdict verdict = m_Budget.Ask(now);
    if (!verdict.bAllowed) {
        if (verdict.bWarn) {
            LogGuardBackOffEvent(machine, m_Budget.RecentPutBacks(now),
                                 GuardTimeText(verdict.retryAt * kFileTimeTicksPerSecond).c_str());
            m_Budget.NoteWarning(now);
        }
        return verdict.retryAt;
    }
    ChangeRequest request;
    request.kind = ChangeKind::KeepServiceDisabled;
    request.dwWaitMs = kLockWaitMs;
    const ChangeResult result = ApplyChange(request);
    if (result.bNothingToKeep || result.outcome == ChangeOutcome::Busy) {
        // Another change came first; its writes wake the guard again.
        return std::nullopt;
    }
    m_Budget.NotePutBack(now);
    if (result.outcome == ChangeOutcome::Applied) {
        RecordGuardPutBack(FileTimeNow());
    }
    return std::nullopt;
}

}  // namespace

DWORD RunGuard(HANDLE stopEvent) {
    const REGSAM policyView = Check64bitSystem() ? KEY_WOW64_64KEY : 0;
    KeyWatch policyWatch(kPolicyKeyPath, policyView, true);
    KeyWatch serviceWatch(kUpdateServiceKeyPath, 0, false);
    Keeper keeper;
    for (;;) {
        // Armed before the read, so that a change just after it is not missed.
        policyWatch.Arm();
        serviceWatch.Arm();
        const std::optional<std::uint64_t> backOffUntil = keeper.KeepOnce();

        DWORD dwWaitMs = kBackstopMs;
        DWORD count = 3;
        if (backOffUntil) {
            // Backing off: the keys are not watched until the wait is over,
            // so that Windows reverting the service in a loop wakes nobody.
            policyWatch.Disarm();
            serviceWatch.Disarm();
            const std::uint64_t now = FileTimeNow() / kFileTimeTicksPerSecond;
            const std::uint64_t seconds = *backOffUntil > now ? *backOffUntil - now : 0;
            dwWaitMs = static_cast<DWORD>(seconds < kBackstopMs / 1000 ? seconds * 1000 + 1000 : kBackstopMs);
            count = 1;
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
