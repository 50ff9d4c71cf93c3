// What Kestrava Guard decides, as plain values: whether the Windows Update
// service is to be put back to disabled, and the names it lives under. The
// guard only ever makes the service agree with a policy that turns
// Automatic Updates off; it never turns updates off on its own and never
// writes the policy. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "update/status/machine_facts.h"

namespace kestrava {

// The guard's service, and its Parameters key under HKEY_LOCAL_MACHINE,
// which holds its own small state. The key belongs to the service: only
// SYSTEM and administrators can write under Services, and it goes with the
// service when the service is removed.
// The name is spelt once; the keys are built from it.
#define KESTRAVA_GUARD_SERVICE_NAME "KestravaGuard"
#define KESTRAVA_GUARD_SERVICE_KEY_PATH "SYSTEM\\CurrentControlSet\\Services\\" KESTRAVA_GUARD_SERVICE_NAME
inline constexpr char kGuardServiceName[] = KESTRAVA_GUARD_SERVICE_NAME;
inline constexpr wchar_t kGuardServiceNameW[] = L"" KESTRAVA_GUARD_SERVICE_NAME;
inline constexpr char kGuardDisplayName[] = "Kestrava Guard";
inline constexpr char kGuardServiceKeyPath[] = KESTRAVA_GUARD_SERVICE_KEY_PATH;
inline constexpr char kGuardParametersKeyPath[] = KESTRAVA_GUARD_SERVICE_KEY_PATH "\\Parameters";
#undef KESTRAVA_GUARD_SERVICE_KEY_PATH
#undef KESTRAVA_GUARD_SERVICE_NAME
inline constexpr char kGuardPutBackCountValue[] = "PutBackCount";  // REG_DWORD
inline constexpr char kGuardLastPutBackValue[] = "LastPutBack";    // REG_QWORD, FILETIME (UTC)
inline constexpr char kGuardBudgetValue[] = "PutBackBudget";       // REG_BINARY, update/guard/budget_record.h

// The action of its events, and what the window says while it runs.
inline constexpr char kGuardActionText[] = "kept by the guard";
inline constexpr char kGuardKeepsText[] = "kept by Kestrava Guard";

// True only for "NoAutoUpdate" stored as a REG_DWORD that is not 0. An
// absent policy, a 0, or a value of another type turns nothing off.
bool PolicyTurnsUpdatesOff(const PolicyFacts& policy);

enum class GuardDecision : std::uint8_t {
    PutBack,               // policy off, service readable and not disabled
    PolicyNotOff,          // absent or on: not the guard's to change
    AlreadyDisabled,       // the service agrees with the policy
    ServiceNotKnown,       // missing, or its start type could not be read
};

GuardDecision DecideGuardAction(const StatusReport& machine);

}  // namespace kestrava
