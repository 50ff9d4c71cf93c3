// Writes the event of one change to the Application log, as the source
// "Kestrava", and, for the window and kestravac, keeps the source
// registered to a message file that formats its events.
#pragma once

#include <windows.h>

#include "update/change/apply_sequence.h"
#include "update/change/change_event.h"

namespace kestrava {

using ReportEventFunction = BOOL(WINAPI*)(HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCWSTR*, LPVOID);

// One event for the change: the type and ID of its outcome, the process
// token's user, and the insertion strings of update/change/change_event.h. First
// registers this program as the source's message file when the recorded
// one is missing or not one of ours (this needs administrator rights; a
// refusal leaves the registration as it was); not for Kestrava Guard's
// change (KeepServiceDisabled), which neither reads nor writes the source's
// registration. Returns whether the event
// was written, or the error that kept it out. report is ReportEventW
// (tests give one that fails).
StepResult LogChangeEvent(const ChangeRequest& request, const ChangeResult& result,
                          ReportEventFunction report = &::ReportEventW);

// Kestrava Guard's warning that it stands down: what it saw of the revert
// loop and when it tries again; machine is what it read just now.
StepResult LogGuardBackOffEvent(const StatusReport& machine, const GuardBackOff& backOff,
                                ReportEventFunction report = &::ReportEventW);

// Kestrava Guard's error event when it stops on its own (kind is
// kGuardLocationRefusedEvent or kGuardFailedEvent): failedStep says what it
// found or which step failed, with dwError (0 for none).
StepResult LogGuardStopEvent(const ChangeEventKind& kind, const StatusReport& machine, const char* failedStep,
                             std::uint32_t dwError, ReportEventFunction report = &::ReportEventW);

// Whether module carries our event messages (a module loaded as a data
// file will do; null is this program).
bool IsKestravaMessageFile(HMODULE module);

}  // namespace kestrava
