// The words that tell a person what one change did, shared by kestravac
// (its output lines) and the window (its message boxes), so that both say
// the same. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "update/change/apply_sequence.h"

namespace kestrava {

// "HKLM\SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate": where the
// bounded controls live.
std::string ControlsKeyName();
// "HKLM\SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate\AU"
std::string PolicyKeyName();

// "Enable Automatic Updates", "change the update controls", ...: what a
// failure says could not be done.
const char* ChangeActionName(ChangeKind kind);

// A change that found the machine already as asked.
inline constexpr char kUnchangedText[] = "Unchanged: the machine was already in this state.";

// Another change held the lock for the whole wait; nothing was touched.
std::string BusyText(std::uint32_t nWaitSeconds);

// The policy step failed (exit 3, or 6 when putting back failed too): what
// failed, why (errorText, the system's words for result.policy.dwError),
// whether it was put back and what to check. accessDeniedAdvice follows an
// access-denied error: how to run with the rights the change needs.
std::string PolicyNotChangedText(const ChangeResult& result, const std::string& errorText,
                                 const char* accessDeniedAdvice);

// Written, then changed by another program before the change ended (exit 6).
std::string ChangedByAnotherProgramText(ChangeKind kind);

// What may keep the change from lasting or working, one sentence each: the
// other policy sources that set other values, a Home edition, the Medic
// service after a disable, and for the controls the notes on them as they
// now stand.
std::vector<std::string> ChangeWarnings(const ChangeResult& result);

// The sentence after a change of the controls that reached the machine:
// "Updates paused until 2027-01-22.", "Release pin removed.", ...
std::string ControlsResultText(ControlAction action, const ControlFacts& after);

}  // namespace kestrava
