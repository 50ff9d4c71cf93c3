// Reads the machine's record of changes from the classic event logs:
// backwards from the newest record, read-only, within the period and the
// scan limits of update/eventlog/change_history.h. A log that cannot be
// opened or read is said in the search's problem, never a failure.
#pragma once

#include <windows.h>

#include <cstdint>

#include "update/eventlog/change_history.h"

namespace kestrava {

// The event log functions the reader calls, and its clock for the time
// limit. The programs use the system's; test programs give their own to
// feed records that Wine's empty logs cannot hold, and a clock that has
// the time run out.
struct EventLogFunctions {
    HANDLE(WINAPI* open)(LPCWSTR, LPCWSTR) = &::OpenEventLogW;
    BOOL(WINAPI* read)(HANDLE, DWORD, DWORD, LPVOID, DWORD, DWORD*, DWORD*) = &::ReadEventLogW;
    BOOL(WINAPI* close)(HANDLE) = &::CloseEventLog;
    ULONGLONG(WINAPI* milliseconds)() = &::GetTickCount64;
};

// The history of the last nDays days from the System and Application
// logs, newest first, each time in local time as well. Each log's search
// ends kMaxScanMilliseconds after it began, the look-ups of its entries'
// accounts included: once the time is up, or kMaxAccountLookups SIDs have
// been looked up, an entry shows its SID.
ChangeHistory ReadChangeHistory(std::uint32_t nDays, const EventLogFunctions& api = {});

// The same of the System log and the service's start-type changes only:
// what the status needs. manager: a connection to the service manager to
// ask the service's display name over, null to connect for it.
ChangeHistory ReadServiceHistory(std::uint32_t nDays, const EventLogFunctions& api = {},
                                 SC_HANDLE manager = nullptr);

// The Windows Update service's display name as the service manager
// reports it now; empty when it cannot be asked. manager as above.
std::u16string UpdateServiceDisplayName(SC_HANDLE manager = nullptr);

}  // namespace kestrava
